// Orders to peds: scenarios, looks, ending tasks, task sequences, the task
// status and sequence progress queries, and animation clips with their
// dictionaries.
#include <string>

#include "sim/natives.h"

namespace sim {
namespace {

// Turns script orders into task and clip records for peds and answers progress queries from those
// records. Most orders fill a PedTask, keep the raw arguments through argsOf and pass giveTask,
// which stamps them with the game time. Sequences share the building handle in world.activity: a
// script opens one, gives tasks to ped 0, closes it, has a ped perform it and then releases it.
// Handlers check orderedPed before acting on a ped, so one that is gone ignores orders and gets a
// fixed answer to queries.
std::vector<uint64_t> argsOf(const NativeArgs& args) {
  std::vector<uint64_t> all;
  for (std::size_t i = 0; i < args.count(); ++i) {
    all.push_back(args.raw(i));
  }
  return all;
}

// Ped 0 adds the task to the sequence being built; an order to a ped that is
// gone does nothing.
void giveTask(World& world, int32_t ped, PedTask task) {
  if (ped != 0 && orderedPed(world, ped) == nullptr) {
    return;
  }
  world.activity.give(ped, std::move(task), world.gameTimeMs);
}

}  // namespace

void registerTaskNatives(NativeTable& natives, World& world) {
  natives.add(native::TASK_START_SCENARIO_IN_PLACE_HASH,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "scenario";
                task.scriptTask = kScenarioInPlaceTask;
                task.scenario = args.u32(1);
                task.durationMs = args.i32(2);
                // A scenario's step lasts as long as its duration, whereas TASK_LOOK_AT_ENTITY
                // sets the step to 0 and keeps its requested time in durationMs alone.
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                giveTask(world, args.i32(0), std::move(task));
              });
  natives.add(
      native::IS_PED_USING_SCENARIO_HASH, [&world](const NativeArgs& args, NativeResult& result) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          result.setBool(false);
          return;
        }
        const uint32_t scenario = world.activity.scenarioInUse(args.i32(0), world.gameTimeMs);
        // scenarioInUse gives 0 when there is nothing to match, so a script asking about hash 0
        // must not get true from two equal zeros.
        result.setBool(scenario != 0 && scenario == args.u32(1));
      });
  natives.add(native::TASK_LOOK_AT_ENTITY, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "look";
    task.target = args.i32(1);
    task.durationMs = args.i32(2);
    task.stepMs = 0;
    task.args = argsOf(args);
    giveTask(world, args.i32(0), std::move(task));
  });
  natives.add(
      native::GET_SCRIPT_TASK_STATUS, [&world](const NativeArgs& args, NativeResult& result) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          result.setInt(0);
          return;
        }
        result.setInt(world.activity.taskStatus(args.i32(0), args.u32(1), world.gameTimeMs));
      });
  natives.add(native::CLEAR_PED_TASKS, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.endTasks(args.i32(0));
    }
  });

  natives.add(native::OPEN_SEQUENCE_TASK, [&world](const NativeArgs& args, NativeResult&) {
    PedActivityState& activity = world.activity;
    int32_t handle = 0;
    // The pool limits how many sequences exist at once, closed ones included, so a script that
    // does not release them runs out. The open then fails with handle 0 and is counted in
    // exhaustedOpens.
    if (activity.sequences.size() < PedActivityState::kSequencePoolSize) {
      handle = activity.nextSequence++;
      activity.sequences[handle] = TaskSequence{handle, {}, false, 0};
      ++activity.sequencesOpened;
    } else {
      ++activity.exhaustedOpens;
    }
    // Set after a failed open as well, so an earlier sequence does not stay marked as the one
    // being built. A successful open likewise takes over from one that was left unclosed.
    activity.building = handle;
    *args.pointer<int32_t>(0) = handle;
  });
  natives.add(native::CLOSE_SEQUENCE_TASK, [&world](const NativeArgs& args, NativeResult&) {
    PedActivityState& activity = world.activity;
    auto it = activity.sequences.find(args.i32(0));
    if (it != activity.sequences.end()) {
      it->second.closed = true;
    }
    // Closing a sequence other than the one being built leaves building alone. An unknown handle
    // changes nothing in the pool.
    if (activity.building == args.i32(0)) {
      activity.building = 0;
    }
  });
  natives.add(native::TASK_PERFORM_SEQUENCE, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.perform(args.i32(0), args.i32(1), world.gameTimeMs);
    }
  });
  // Releasing returns the sequence to the pool; a ped performing it goes on.
  natives.add(native::CLEAR_SEQUENCE_TASK, [&world](const NativeArgs& args, NativeResult&) {
    // The script passes the address of its handle, because the call also sets that variable to 0
    // at the end.
    int32_t* handle = args.pointer<int32_t>(0);
    // Only an erase that found an entry is counted, so releasing the same handle value twice adds
    // one to sequencesReleased.
    if (world.activity.sequences.erase(*handle) > 0) {
      ++world.activity.sequencesReleased;
    }
    // A sequence may be released before it is closed; without this, building would go on naming an
    // entry that no longer exists.
    if (world.activity.building == *handle) {
      world.activity.building = 0;
    }
    *handle = 0;
  });
  natives.add(native::GET_SEQUENCE_PROGRESS,
              [&world](const NativeArgs& args, NativeResult& result) {
                // A ped that is gone performs no sequence.
                result.setInt(orderedPed(world, args.i32(0)) == nullptr
                                  ? -1
                                  : world.activity.sequenceProgress(args.i32(0), world.gameTimeMs));
              });

  natives.add(native::HAS_ANIM_DICT_LOADED, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.animations.loaded(textOr(args.text(0)), world.frame));
  });
  natives.add(native::REQUEST_ANIM_DICT, [&world](const NativeArgs& args, NativeResult&) {
    world.animations.request(textOr(args.text(0)), world.frame);
  });
  natives.add(native::TASK_PLAY_ANIM, [&world](const NativeArgs& args, NativeResult&) {
    // Checked before anything is recorded, so a ped that is gone leaves neither a clip record nor
    // a task.
    if (orderedPed(world, args.i32(0)) == nullptr) {
      return;
    }
    ClipPlay play;
    play.ped = args.i32(0);
    play.dictionary = textOr(args.text(1));
    play.clip = textOr(args.text(2));
    play.blendIn = args.f32(3);
    play.blendOut = args.f32(4);
    play.durationMs = args.i32(5);
    play.flags = args.i32(6);
    // Taken at the moment of the order, since the dictionary may finish loading in a later frame.
    // The clip is recorded and the task given whether or not it was loaded.
    play.dictionaryLoaded = world.animations.loaded(play.dictionary, world.frame);
    play.frame = world.frame;
    // Copied, not moved, because the task below still reads the ped and duration from play.
    world.animations.plays.push_back(play);
    PedTask task;
    task.kind = "anim";
    task.scriptTask = kPlayAnimTask;
    task.durationMs = play.durationMs;
    task.stepMs = play.durationMs;
    task.args = argsOf(args);
    world.activity.give(play.ped, std::move(task), world.gameTimeMs);
  });
}

}  // namespace sim
