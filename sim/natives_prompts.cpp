// Interaction prompts: registration, state pushed by the plug-in, prompt
// groups of entities and the completion queries.
#include "sim/natives.h"

namespace sim {
namespace {

// Runs the change on the prompt the handle names, counting handles the
// game never issued.
template <class Change>
void onPrompt(World& world, int32_t handle, Change&& change) {
  // For an unknown handle the change does not run at all, so a query made through here leaves its
  // result unset.
  if (SimPrompt* prompt = world.prompts.find(handle)) {
    change(*prompt);
  } else {
    ++world.prompts.unknownHandleCalls;
  }
}

// Control, label, mode and attributes are fixed when the registration ends.
template <class Change>
void whileRegistering(World& world, int32_t handle, Change&& change) {
  // Going through onPrompt means that an unknown handle is only counted; the fault is kept for a
  // known prompt used too late. It is thrown before the change, so the prompt stays as it was.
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
  // The mirror of whileRegistering: a known prompt that is still being registered faults before
  // the change can touch it.
  onPrompt(world, handle, [&](SimPrompt& p) {
    if (!p.registrationEnded) {
      throw NativeFault("prompt " + std::to_string(handle) + " has not ended its registration");
    }
    change(p);
  });
}

}  // namespace

// A prompt passes through two phases split by registrationEnded. A script calls
// PROMPT_REGISTER_BEGIN, sets control, text, mode and attributes on the returned handle, then
// calls PROMPT_REGISTER_END; only after that may it enable, show or query the prompt. The wrappers
// above enforce this order, so a new native should pick the one that fits its phase.
void registerPromptNatives(NativeTable& natives, World& world) {
  natives.add(0x04F97DE45A519419, "PROMPT_REGISTER_BEGIN", 0,
              [&world](const NativeArgs&, NativeResult& result) {
                SimPrompt prompt;
                // The counter moves on with each registration and these natives never lower it, so
                // a handle is not given out twice.
                prompt.handle = world.prompts.nextHandle++;
                world.prompts.prompts.push_back(prompt);
                result.setInt(prompt.handle);
              });
  natives.add(0xB5352B7494A08258, "PROMPT_SET_CONTROL_ACTION", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                whileRegistering(world, args.i32(0),
                                 [&](SimPrompt& p) { p.control = args.u32(1); });
              });
  natives.add(0x5DD02A8318420DD7, "PROMPT_SET_TEXT", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                // The text value is resolved here and the prompt keeps the resulting text. It is
                // read raw because text values fill a whole 64-bit slot, as CREATE_VAR_STRING
                // returns them.
                whileRegistering(world, args.i32(0),
                                 [&](SimPrompt& p) { p.label = world.ui.texts.text(args.raw(1)); });
              });
  natives.add(0x2F11D3A254169EA4, "PROMPT_SET_GROUP", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                // Uses onPrompt directly, so a prompt can be moved to another group both during
                // and after its registration.
                onPrompt(world, args.i32(0), [&](SimPrompt& p) {
                  p.group = args.i32(1);
                  p.groupTab = args.i32(2);
                });
              });
  natives.add(0xCC6656799977741B, "PROMPT_SET_STANDARD_MODE", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                // The mode natives overwrite the same field, so the last one called before the
                // registration ends decides which completion queries can answer true.
                whileRegistering(world, args.i32(0), [&](SimPrompt& p) {
                  p.registration = PromptRegistration::Standard;
                });
              });
  natives.add(0x94073D5CA3F16B7B, "PROMPT_SET_HOLD_MODE", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                whileRegistering(world, args.i32(0), [&](SimPrompt& p) {
                  p.registration = PromptRegistration::Hold;
                  // The hold time stays on the prompt even if a later call picks another mode.
                  p.holdTimeMs = args.i32(1);
                });
              });
  natives.add(0x32DF729D8BD3C1C6, "PROMPT_SET_MODE_THREE", 5,
              [&world](const NativeArgs& args, NativeResult&) {
                whileRegistering(world, args.i32(0), [&](SimPrompt& p) {
                  p.registration = PromptRegistration::ModeThree;
                });
              });
  natives.add(0x560E76D5E2E1803F, "PROMPT_SET_ATTRIBUTE", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                // Attributes are stored by the number in the second argument, so setting the same
                // one again replaces its value.
                whileRegistering(world, args.i32(0),
                                 [&](SimPrompt& p) { p.attributes[args.i32(1)] = args.i32(2); });
              });
  natives.add(0xF7AA2696A22AD8B9, "PROMPT_REGISTER_END", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                // Ending passes through whileRegistering as well, so ending the same prompt twice
                // is a fault.
                whileRegistering(world, args.i32(0),
                                 [&](SimPrompt& p) { p.registrationEnded = true; });
              });
  natives.add(0x8A0FB4D03A630D21, "PROMPT_SET_ENABLED", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                onRegistered(world, args.i32(0), [&](SimPrompt& p) {
                  p.enabled = args.flag(1);
                  // Counts every call, even one that repeats the current value, so a script that
                  // pushes unchanged state each frame shows up in the total. PROMPT_SET_VISIBLE
                  // adds to the same counter.
                  ++p.statePushes;
                });
              });
  natives.add(0x71215ACCFDE075EE, "PROMPT_SET_VISIBLE", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                onRegistered(world, args.i32(0), [&](SimPrompt& p) {
                  p.visible = args.flag(1);
                  ++p.statePushes;
                });
              });
  natives.add(0xB796970BD125FCE8, "PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // An entity without a group answers 0, and find keeps the query from adding an
                // entry for it.
                auto it = world.prompts.entityGroups.find(args.i32(0));
                result.setInt(it == world.prompts.entityGroups.end() ? 0 : it->second);
              });

  // A completion query answers only for the registration it belongs to; the
  // third one is also asked of hold prompts while their hold is incomplete.
  natives.add(
      0xC92AC953F0A982AE, "PROMPT_HAS_STANDARD_MODE_COMPLETED", 2,
      [&world](const NativeArgs& args, NativeResult& result) {
        // Checked before the handle is looked up, so a wrong second argument faults even when the
        // handle is unknown.
        if (args.i32(1) != 0) {
          throw NativeFault("the second argument must be 0, got " + std::to_string(args.i32(1)));
        }
        onRegistered(world, args.i32(0), [&](SimPrompt& p) {
          // A press counts either through the pressed flag or because the current frame lies
          // inside pressWindow. A prompt registered in another mode answers false in both cases.
          result.setBool(p.registration == PromptRegistration::Standard &&
                         (p.pressed || p.pressWindow.contains(world.frame)));
        });
      });
  natives.add(0xE0F65F0640EF0617, "PROMPT_HAS_HOLD_MODE_COMPLETED", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                onRegistered(world, args.i32(0), [&](SimPrompt& p) {
                  // Completion is worked out from the current frame and the frame length, so the
                  // answer can change between frames without another call on the prompt.
                  result.setBool(p.registration == PromptRegistration::Hold &&
                                 p.holdCompletedAt(world.frame, world.frameMs));
                });
              });
  natives.add(0x845CE958416DC473, "PROMPT_HAS_MODE_THREE_COMPLETED", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Reads the flag without comparing the registration mode, since hold prompts may
                // be asked this too.
                onRegistered(world, args.i32(0),
                             [&](SimPrompt& p) { result.setBool(p.modeThreeCompleted); });
              });
}

}  // namespace sim
