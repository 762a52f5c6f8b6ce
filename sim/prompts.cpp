/*
 * Simulates the game's prompts. A script begins a registration, sets control, label and mode, ends
 * it, then enables and shows the prompt and asks each frame whether it was completed. The setters
 * and completion queries reach a prompt through onPrompt and the two wrappers around it, which
 * enforce that order by throwing NativeFault. Presses and holds are stored on the prompt as
 * windows of frames, and the queries compare them with world.frame. Deletion only notes the handle
 * in a set; the prompt's record stays.
 */
#include "sim/prompts.h"

#include <string>

#include "sim/natives.h"

namespace sim {

// Rounds up to whole frames: 500 ms at 16 ms a frame is 515 / 16 = 32 frames. A hold time of zero
// or less still needs one frame, and a frame length of 0 is caught before the division.
uint64_t framesToHold(int32_t holdTimeMs, uint32_t frameMs) {
  if (holdTimeMs <= 0 || frameMs == 0) {
    return 1;
  }
  return (static_cast<uint64_t>(holdTimeMs) + frameMs - 1) / frameMs;
}

// The control counts as down through the whole of each frame it is held in.
bool SimPrompt::holdCompletedAt(uint64_t frame, uint32_t frameMs) const {
  // The window test comes first because the unsigned subtraction would wrap for a frame before the
  // window. The + 1 counts the first held frame: a hold of 32 frames from frame 100 completes at
  // frame 131, and stays complete for as long as the window lasts.
  return holdWindow.contains(frame) &&
         frame - holdWindow.from + 1 >= framesToHold(holdTimeMs, frameMs);
}

// Finds deleted prompts as well, so a caller to whom that matters must look in the deleted set.
SimPrompt* PromptState::find(int32_t handle) {
  for (SimPrompt& prompt : prompts) {
    if (prompt.handle == handle) {
      return &prompt;
    }
  }
  return nullptr;
}

const SimPrompt* PromptState::find(int32_t handle) const {
  // The cast is sound because the other overload changes nothing, and the result is const again.
  return const_cast<PromptState*>(this)->find(handle);
}

// When several prompts share a label, the first in the list is returned.
SimPrompt* PromptState::withLabel(const std::string& label) {
  for (SimPrompt& prompt : prompts) {
    if (prompt.label == label) {
      return &prompt;
    }
  }
  return nullptr;
}

void PromptState::pressOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount) {
  if (SimPrompt* prompt = find(handle)) {
    // Replaces any earlier press window of this prompt. A handle without a prompt is ignored.
    prompt->pressWindow = FrameWindow{firstFrame, firstFrame + frameCount};
  }
}

void PromptState::holdOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount) {
  if (SimPrompt* prompt = find(handle)) {
    prompt->holdWindow = FrameWindow{firstFrame, firstFrame + frameCount};
  }
}

namespace {

// Runs the change on the prompt the handle names, counting handles the
// game never issued; a deleted prompt is a fault.
template <class Change>
void onPrompt(World& world, int32_t handle, Change&& change) {
  // Asked before the lookup, which would still find the record of a deleted prompt.
  if (world.prompts.deleted.count(handle) != 0) {
    throw NativeFault("prompt " + std::to_string(handle) + " was deleted");
  }
  if (SimPrompt* prompt = world.prompts.find(handle)) {
    change(*prompt);
  } else {
    // The change does not run, so a completion query about an unknown handle leaves its result at
    // 0.
    ++world.prompts.unknownHandleCalls;
  }
}

// Control, label, mode and attributes are fixed when the registration ends.
template <class Change>
void whileRegistering(World& world, int32_t handle, Change&& change) {
  onPrompt(world, handle, [&](SimPrompt& p) {
    if (p.registrationEnded) {
      throw NativeFault("prompt " + std::to_string(handle) + " has ended its registration");
    }
    change(p);
  });
}

// Showing, enabling and completion need a finished registration.
template <class Change>
void onRegistered(World& world, int32_t handle, Change&& change) {
  onPrompt(world, handle, [&](SimPrompt& p) {
    if (!p.registrationEnded) {
      throw NativeFault("prompt " + std::to_string(handle) + " has not ended its registration");
    }
    change(p);
  });
}

}  // namespace

void registerPromptNatives(NativeTable& natives, World& world) {
  natives.add(native::_UI_PROMPT_DELETE, [&world](const NativeArgs& args, NativeResult&) {
    const int32_t handle = args.i32(0);
    // A handle never issued fails the first test and is not inserted, so the deleted set holds
    // only handles of real prompts; livePromptCount relies on that. The insertion fails for a
    // handle already in the set, which catches a second deletion.
    if (world.prompts.find(handle) == nullptr || !world.prompts.deleted.insert(handle).second) {
      ++world.prompts.unknownDeletes;
      throw NativeFault("prompt " + std::to_string(handle) +
                        " was never issued or is deleted already");
    }
  });

  natives.add(native::_UI_PROMPT_REGISTER_BEGIN, [&world](const NativeArgs&, NativeResult& result) {
    SimPrompt prompt;
    // The counter only goes up here, so a new prompt does not get the handle of a deleted one and
    // is not mistaken for it.
    prompt.handle = world.prompts.nextHandle++;
    world.prompts.prompts.push_back(prompt);
    result.setInt(prompt.handle);
  });
  natives.add(
      native::_UI_PROMPT_SET_CONTROL_ACTION, [&world](const NativeArgs& args, NativeResult&) {
        whileRegistering(world, args.i32(0), [&](SimPrompt& p) { p.control = args.u32(1); });
      });
  natives.add(native::_UI_PROMPT_SET_TEXT, [&world](const NativeArgs& args, NativeResult&) {
    whileRegistering(world, args.i32(0),
                     [&](SimPrompt& p) { p.label = world.ui.texts.text(args.raw(1)); });
  });
  natives.add(native::_UI_PROMPT_SET_GROUP, [&world](const NativeArgs& args, NativeResult&) {
    // Unlike the label or the mode, the group may be set both before and after the registration
    // ends.
    onPrompt(world, args.i32(0), [&](SimPrompt& p) {
      p.group = args.i32(1);
      p.groupTab = args.i32(2);
    });
  });
  natives.add(
      native::_UI_PROMPT_SET_STANDARD_MODE, [&world](const NativeArgs& args, NativeResult&) {
        whileRegistering(world, args.i32(0),
                         [&](SimPrompt& p) { p.registration = PromptRegistration::Standard; });
      });
  natives.add(native::_UI_PROMPT_SET_HOLD_MODE, [&world](const NativeArgs& args, NativeResult&) {
    whileRegistering(world, args.i32(0), [&](SimPrompt& p) {
      p.registration = PromptRegistration::Hold;
      p.holdTimeMs = args.i32(1);
    });
  });
  natives.add(
      native::_UI_PROMPT_SET_MASH_MANUAL_MODE, [&world](const NativeArgs& args, NativeResult&) {
        whileRegistering(world, args.i32(0),
                         [&](SimPrompt& p) { p.registration = PromptRegistration::ModeThree; });
      });
  natives.add(native::_UI_PROMPT_SET_ATTRIBUTE, [&world](const NativeArgs& args, NativeResult&) {
    whileRegistering(world, args.i32(0),
                     [&](SimPrompt& p) { p.attributes[args.i32(1)] = args.i32(2); });
  });
  natives.add(native::_UI_PROMPT_REGISTER_END, [&world](const NativeArgs& args, NativeResult&) {
    // Ending goes through the same check as the setters, so ending a registration twice is a
    // fault.
    whileRegistering(world, args.i32(0), [&](SimPrompt& p) { p.registrationEnded = true; });
  });
  natives.add(native::_UI_PROMPT_SET_ENABLED, [&world](const NativeArgs& args, NativeResult&) {
    onRegistered(world, args.i32(0), [&](SimPrompt& p) {
      p.enabled = args.flag(1);
      // Stays true once the prompt has been enabled and visible at the same time. Hiding or
      // disabling it later does not stop a completion from being reported, but a prompt that was
      // never usable cannot complete.
      p.everUsable = p.everUsable || (p.enabled && p.visible);
      // Counts every call, also one that sets the value the prompt already has.
      ++p.statePushes;
    });
  });
  natives.add(native::_UI_PROMPT_SET_VISIBLE, [&world](const NativeArgs& args, NativeResult&) {
    onRegistered(world, args.i32(0), [&](SimPrompt& p) {
      p.visible = args.flag(1);
      p.everUsable = p.everUsable || (p.enabled && p.visible);
      ++p.statePushes;
    });
  });
  natives.add(native::_UI_PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Uses find so that asking about an entity without a group adds no entry to the
                // map.
                auto it = world.prompts.entityGroups.find(args.i32(0));
                result.setInt(it == world.prompts.entityGroups.end() ? 0 : it->second);
              });

  // A completion query answers only for the registration it belongs to; the
  // third one is also asked of hold prompts while their hold is incomplete.
  natives.add(native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED, [&world](const NativeArgs& args,
                                                                       NativeResult& result) {
    if (args.i32(1) != 0) {
      throw NativeFault("the second argument must be 0, got " + std::to_string(args.i32(1)));
    }
    onRegistered(world, args.i32(0), [&](SimPrompt& p) {
      // A press counts either through the pressed flag, whatever the frame, or through a window
      // that covers the current frame.
      result.setBool(p.everUsable && p.registration == PromptRegistration::Standard &&
                     (p.pressed || p.pressWindow.contains(world.frame)));
    });
  });
  natives.add(native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED,
              [&world](const NativeArgs& args, NativeResult& result) {
                onRegistered(world, args.i32(0), [&](SimPrompt& p) {
                  result.setBool(p.everUsable && p.registration == PromptRegistration::Hold &&
                                 p.holdCompletedAt(world.frame, world.frameMs));
                });
              });
  natives.add(native::_UI_PROMPT_HAS_MASH_MODE_COMPLETED,
              [&world](const NativeArgs& args, NativeResult& result) {
                onRegistered(world, args.i32(0), [&](SimPrompt& p) {
                  result.setBool(p.everUsable && p.modeThreeCompleted);
                });
              });
}

int livePromptCount(const World& world) {
  // Each deleted handle belongs to a prompt still in the list, so the difference cannot fall below
  // zero. Prompts still being registered are counted too.
  return static_cast<int>(world.prompts.prompts.size() - world.prompts.deleted.size());
}

}  // namespace sim
