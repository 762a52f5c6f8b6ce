/*
 * Keeps a simulated record of what each ped is doing and answers the game's task, look, animation
 * and speech natives from it. An order native packs its arguments into a PedTask, which becomes
 * the ped's current order, its look, or a step of the sequence being built. Nothing here ticks:
 * the queries work out the current step, scenario, look or status from stored start times and the
 * time passed in. A script must open a sequence, add tasks to ped 0, close it and only then
 * perform it. Animation dictionaries load by frame count, while tasks run on game milliseconds.
 */
#include "sim/activity.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sim/movement.h"
#include "sim/natives.h"

namespace sim {
namespace {

// The index of the current step after elapsedMs of the sequence, or -1 when
// every step has ended.
int32_t stepIndexAt(const std::vector<PedTask>& steps, uint64_t elapsedMs) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int32_t stepMs = steps[i].stepMs;
    // A negative length holds the sequence at this step for good, and a length of 0 is passed over
    // at once. With steps of 1000, 500 and -1 ms, an elapsed time of 1200 leaves 200 after the
    // first step, which is less than 500, so the answer is 1; from 1500 on it is 2.
    if (stepMs < 0 || elapsedMs < static_cast<uint64_t>(stepMs)) {
      return static_cast<int32_t>(i);
    }
    elapsedMs -= static_cast<uint64_t>(stepMs);
  }
  return -1;
}

bool lasts(int32_t durationMs, uint64_t startMs, uint64_t nowMs) {
  // A duration of 0 has already ended at its own start time, and any negative one has no end. The
  // end is exclusive: 500 ms from 1000 still lasts at 1499 but not at 1500. The unsigned
  // subtraction needs startMs to be no later than nowMs.
  return durationMs < 0 || nowMs - startMs < static_cast<uint64_t>(durationMs);
}

}  // namespace

const PedActivity* PedActivityState::find(int32_t ped) const {
  auto it = peds.find(ped);
  return it == peds.end() ? nullptr : &it->second;
}

// Ped 0 stands for the sequence under construction, so a look given to it becomes an ordinary step
// there. For a real ped, a look is kept beside the order and both can run together.
void PedActivityState::give(int32_t ped, PedTask task, uint64_t nowMs) {
  if (ped == 0) {
    auto it = sequences.find(building);
    // A task for ped 0 with no open sequence is counted and dropped. This is also where the tasks
    // go that follow an open refused by a full pool, since building is then 0.
    if (building == 0 || it == sequences.end() || it->second.closed) {
      ++strayTasks;
      return;
    }
    it->second.steps.push_back(std::move(task));
    return;
  }
  PedActivity& activity = peds[ped];
  if (task.kind == "look") {
    activity.look = std::move(task);
    activity.lookStartMs = nowMs;
    return;
  }
  // An order and a sequence exclude each other: giving one drops the other, here and in perform.
  // The queries rely on this when they check the order first. The separate look survives both
  // changes.
  activity.order = std::move(task);
  activity.orderStartMs = nowMs;
  activity.sequence = 0;
  activity.sequenceSteps.clear();
}

void PedActivityState::perform(int32_t ped, int32_t sequence, uint64_t nowMs) {
  auto it = sequences.find(sequence);
  // A sequence that is unknown, released or still open is ignored, and the ped keeps what it was
  // doing.
  if (it == sequences.end() || !it->second.closed || ped == 0) {
    return;
  }
  ++it->second.performances;
  PedActivity& activity = peds[ped];
  activity.order.reset();
  activity.sequence = sequence;
  // The steps are copied, so the ped can go on after CLEAR_SEQUENCE_TASK erases the pool entry,
  // and changes to its own steps leave the pooled sequence as it was for the next performer.
  activity.sequenceSteps = it->second.steps;
  activity.sequenceStartMs = nowMs;
}

void PedActivityState::endTasks(int32_t ped) {
  // Indexing creates a record for a ped that had none, so even clearing an idle ped is counted.
  PedActivity& activity = peds[ped];
  activity.order.reset();
  activity.look.reset();
  activity.sequence = 0;
  activity.sequenceSteps.clear();
  ++activity.endedTasks;
}

void PedActivityState::clearTasks(int32_t ped) {
  endTasks(ped);
  PedActivity& activity = peds[ped];
  // endTasks has just counted this as an ordinary end. Taking that back keeps the two counters
  // apart, so that each clear shows up in exactly one of them.
  --activity.endedTasks;
  ++activity.clearedTasks;
}

void PedActivityState::clearLook(int32_t ped) {
  PedActivity& activity = peds[ped];
  activity.look.reset();
  ++activity.clearedLooks;
}

PedActivity* PedActivityState::activityOf(int32_t ped) {
  auto it = peds.find(ped);
  return it == peds.end() ? nullptr : &it->second;
}

// Walks the steps as stepIndexAt does, but hands out the ped's own step for changing, with its
// start time if startMs is given. The pointer refers into sequenceSteps, so it must not be kept
// across a new order, a clear or another perform.
PedTask* PedActivityState::currentStep(int32_t ped, uint64_t nowMs, uint64_t* startMs) {
  PedActivity* activity = activityOf(ped);
  if (activity == nullptr || activity->sequence == 0) {
    return nullptr;
  }
  uint64_t begin = activity->sequenceStartMs;
  for (PedTask& step : activity->sequenceSteps) {
    // begin moves on only past steps that have fully elapsed, so it stays at or before nowMs and
    // the subtraction cannot wrap. With a start at 1000, steps of 300 and 500 ms and nowMs 1400,
    // the second step is current and began at 1300.
    if (step.stepMs < 0 || nowMs - begin < static_cast<uint64_t>(step.stepMs)) {
      if (startMs != nullptr) {
        *startMs = begin;
      }
      return &step;
    }
    begin += static_cast<uint64_t>(step.stepMs);
  }
  return nullptr;
}

// Ends the sequence before its time is up, leaving the look and the counters alone. Unlike
// endTasks, it creates no record for an unknown ped.
void PedActivityState::finishSequence(int32_t ped) {
  auto it = peds.find(ped);
  if (it != peds.end()) {
    it->second.sequence = 0;
    it->second.sequenceSteps.clear();
  }
}

int32_t PedActivityState::sequenceProgress(int32_t ped, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr || activity->sequence == 0) {
    // The same -1 means no sequence and a sequence whose steps have all run out; in the second
    // case the sequence handle stays set until something replaces or clears it.
    return -1;
  }
  return stepIndexAt(activity->sequenceSteps, nowMs - activity->sequenceStartMs);
}

uint32_t PedActivityState::scenarioInUse(int32_t ped, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr) {
    return 0;
  }
  // A scenario order that has run out answers 0 straight away. No sequence could be hidden behind
  // it, because giving the order cleared any that was running.
  if (activity->order && activity->order->kind == "scenario") {
    return lasts(activity->order->durationMs, activity->orderStartMs, nowMs)
               ? activity->order->scenario
               : 0;
  }
  const int32_t step = sequenceProgress(ped, nowMs);
  if (step < 0) {
    return 0;
  }
  const PedTask& task = activity->sequenceSteps[static_cast<std::size_t>(step)];
  return task.kind == "scenario" ? task.scenario : 0;
}

int32_t PedActivityState::lookTarget(int32_t ped, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr) {
    return 0;
  }
  // This looks at the handle, not at sequenceProgress, because a look may outlast the steps around
  // it. A 2000 ms look followed by a single 500 ms turn still holds at 1500 ms, when the sequence
  // itself reports -1.
  if (activity->sequence != 0) {
    // The latest look among the steps reached so far, for its duration from
    // the moment it was reached; a later look replaces an earlier one.
    const PedTask* latest = nullptr;
    uint64_t latestStartMs = 0;
    uint64_t begin = activity->sequenceStartMs;
    for (const PedTask& step : activity->sequenceSteps) {
      // Steps that begin in the future have not been reached, so their looks must not count yet.
      if (begin > nowMs) {
        break;
      }
      if (step.kind == "look") {
        latest = &step;
        latestStartMs = begin;
      }
      // Nothing after an endless step is reached by time, and adding its negative length to the
      // unsigned begin would wrap.
      if (step.stepMs < 0) {
        break;
      }
      begin += static_cast<uint64_t>(step.stepMs);
    }
    // When the sequence's latest look has run out, the ped's separate look is tried next; an
    // earlier look of the sequence is not taken up again.
    if (latest != nullptr && lasts(latest->durationMs, latestStartMs, nowMs)) {
      return latest->target;
    }
  }
  if (activity->look && lasts(activity->look->durationMs, activity->lookStartMs, nowMs)) {
    return activity->look->target;
  }
  return 0;
}

int32_t PedActivityState::taskStatus(int32_t ped, uint32_t scriptTask, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr) {
    return kTaskFinished;
  }
  // A running sequence is reported only under its own task hash. Asking for the hash of one of its
  // steps, such as a scenario, gives kTaskFinished, since only a direct order is compared below.
  if (scriptTask == kPerformSequenceTask) {
    return sequenceProgress(ped, nowMs) >= 0 ? kTaskPerforming : kTaskFinished;
  }
  if (activity->order && activity->order->scriptTask == scriptTask &&
      lasts(activity->order->durationMs, activity->orderStartMs, nowMs)) {
    return kTaskPerforming;
  }
  return kTaskFinished;
}

// Sets the delay before any request is made. The entry then exists already, so request keeps this
// number instead of applying defaultLoadFrames.
void AnimationState::loadsAfter(const std::string& name, int frames) {
  dictionaries[name].loadFrames = frames;
}

void AnimationState::neverLoads(const std::string& name) {
  dictionaries[name].neverLoads = true;
}

void AnimationState::alreadyLoaded(const std::string& name) {
  // A request at frame 0 with no delay satisfies loaded at every frame, unless neverLoads is also
  // set, which wins.
  StreamedDictionary& dictionary = dictionaries[name];
  dictionary.loadFrames = 0;
  dictionary.requestedFrame = 0;
}

void AnimationState::request(const std::string& name, uint64_t frame) {
  auto [it, added] = dictionaries.try_emplace(name);
  if (added) {
    it->second.loadFrames = defaultLoadFrames;
  }
  ++it->second.requests;
  // Only the first request starts the clock. A script that asks again every frame while it waits
  // would otherwise push the loading back each time and never see it finish.
  if (!it->second.requestedFrame) {
    it->second.requestedFrame = frame;
  }
}

bool AnimationState::loaded(const std::string& name, uint64_t frame) const {
  auto it = dictionaries.find(name);
  if (it == dictionaries.end()) {
    return false;
  }
  const StreamedDictionary& dictionary = it->second;
  // An entry that was only configured is not loaded until it is requested. Requested at frame 10
  // with 3 load frames, a dictionary is loaded from frame 13 on.
  return !dictionary.neverLoads && dictionary.requestedFrame &&
         frame >= *dictionary.requestedFrame + static_cast<uint64_t>(dictionary.loadFrames);
}

namespace {

// How long the player takes to set a carried entity down.
constexpr int32_t kSetDownMs = 1200;
// The go-to-entity order never brings its ped closer than this.
constexpr float kGoToEntityMinimumRange = 0.5f;

std::vector<uint64_t> argsOf(const NativeArgs& args) {
  std::vector<uint64_t> all;
  for (std::size_t i = 0; i < args.count(); ++i) {
    all.push_back(args.raw(i));
  }
  return all;
}

// Ped 0 builds the open sequence; an order to a ped that is gone goes
// nowhere, as in the game.
void order(World& world, int32_t ped, PedTask task) {
  // Ped 0 has to skip the lookup, as it names the sequence being built and not an entity.
  if (ped != 0 && orderedPed(world, ped) == nullptr) {
    return;
  }
  world.activity.give(ped, std::move(task), world.gameTimeMs);
}

Position pointAt(const NativeArgs& args, std::size_t first) {
  return Position{args.f32(first), args.f32(first + 1), args.f32(first + 2)};
}

constexpr uint32_t kSpeechBlockMarker = 0x67F3AB43;

uint32_t low(uint64_t slot) {
  return static_cast<uint32_t>(slot);
}

// The game speaks a line only from a well-formed block whose speaker slot
// names the speaking ped and whose last slot is 0.
bool acceptedBlock(const std::array<uint64_t, 8>& block, int32_t speaker) {
  // The first and last slots are tested over all 64 bits, the others only in their low 32, so
  // leftover upper halves do not matter there. Slot 1 is not tested; it is recorded with the line.
  return block[0] != 0 && low(block[2]) == 1 && low(block[3]) == kSpeechBlockMarker &&
         static_cast<int32_t>(low(block[4])) == speaker && low(block[5]) == 1 &&
         low(block[6]) == 1 && block[7] == 0;
}

void registerOrders(NativeTable& natives, World& world) {
  natives.add(native::TASK_COMBAT_PED, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "combat";
    task.target = args.i32(1);
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  natives.add(native::TASK_FOLLOW_NAV_MESH_TO_COORD,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "goTo";
                Movement move;
                move.point = pointAt(args, 1);
                move.unitsPerSecond = unitsPerSecondAtRate(args.f32(4));
                task.move = move;
                task.point = move.point;
                // Every negative limit is folded to -1, the endless value. The step length follows
                // the limit, so inside a sequence an unlimited walk holds back the later steps as
                // far as time alone decides.
                task.durationMs = args.i32(5) < 0 ? -1 : args.i32(5);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // The offsets, the movement rate and the stopping range are floats; the
  // time limit is an integer (-1: none).
  natives.add(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "follow";
                task.target = args.i32(1);
                Movement move;
                move.toEntity = true;
                move.entity = task.target;
                move.offset = pointAt(args, 2);
                move.unitsPerSecond = unitsPerSecondAtRate(args.f32(5));
                move.stopRange = args.f32(7);
                // Reaching the entity does not complete a follow order, so the ped can set off
                // again when the entity moves away.
                move.endsOnArrival = false;
                task.move = move;
                task.durationMs = args.i32(6) < 0 ? -1 : args.i32(6);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // Read as (ped, entity, time limit, stopping range, -, -, rate, -).
  natives.add(native::TASK_GOTO_ENTITY_OFFSET_XY, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "goToEntity";
    task.target = args.i32(1);
    Movement move;
    move.toEntity = true;
    move.entity = task.target;
    move.unitsPerSecond = unitsPerSecondAtRate(args.f32(6));
    // A requested range of 0 becomes 0.5, while a range of 3 stays 3.
    move.stopRange = std::max(args.f32(3), kGoToEntityMinimumRange);
    task.move = move;
    task.durationMs = args.i32(2) < 0 ? -1 : args.i32(2);
    task.stepMs = task.durationMs;
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  natives.add(native::TASK_TURN_PED_TO_FACE_ENTITY,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "turnToEntity";
                task.target = args.i32(1);
                // The limit is stored as given; the duration checks here treat any negative number
                // as endless.
                task.durationMs = args.i32(2);
                task.stepMs = task.durationMs;
                task.effect = StepEffect::Face;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(native::TASK_TURN_PED_TO_FACE_COORD, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "turnToPoint";
    task.point = pointAt(args, 1);
    task.durationMs = args.i32(4);
    task.stepMs = task.durationMs;
    task.effect = StepEffect::Face;
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  // The carried entity is left at the point when the step ends.
  natives.add(native::TASK_PLACE_CARRIED_ENTITY_AT_COORD,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "setDown";
                task.target = args.i32(1);
                task.point = pointAt(args, 2);
                // The native passes no time limit, so the fixed time serves both as the order's
                // duration and as the step's length.
                task.durationMs = kSetDownMs;
                task.stepMs = kSetDownMs;
                task.effect = StepEffect::SetDown;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(native::CLEAR_PED_TASKS_IMMEDIATELY, [&world](const NativeArgs& args, NativeResult&) {
    // The check comes first because clearTasks would create and count a record for a ped that is
    // gone.
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.clearTasks(args.i32(0));
    }
  });
  natives.add(native::TASK_CLEAR_LOOK_AT, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.clearLook(args.i32(0));
    }
  });
}

void registerTasks(NativeTable& natives, World& world) {
  natives.add(native::TASK_START_SCENARIO_IN_PLACE_HASH,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "scenario";
                // The task hash is what lets GET_SCRIPT_TASK_STATUS recognise this order later
                // through taskStatus.
                task.scriptTask = kScenarioInPlaceTask;
                task.scenario = args.u32(1);
                task.durationMs = args.i32(2);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });
  natives.add(
      native::IS_PED_USING_SCENARIO_HASH, [&world](const NativeArgs& args, NativeResult& result) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          result.setBool(false);
          return;
        }
        const uint32_t scenario = world.activity.scenarioInUse(args.i32(0), world.gameTimeMs);
        // 0 means that no scenario is in use, so without the first test a query for hash 0 would
        // be true for an idle ped.
        result.setBool(scenario != 0 && scenario == args.u32(1));
      });
  natives.add(native::TASK_LOOK_AT_ENTITY, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "look";
    task.target = args.i32(1);
    task.durationMs = args.i32(2);
    // A look takes no time in a sequence: the next step starts at the same moment and runs while
    // the look lasts for its own durationMs.
    task.stepMs = 0;
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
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
    if (activity.sequences.size() < PedActivityState::kSequencePoolSize) {
      // Handles come from a running counter, so releasing a sequence frees its place in the pool
      // but does not bring its old handle back into use.
      handle = activity.nextSequence++;
      activity.sequences[handle] = TaskSequence{handle, {}, false, 0};
      ++activity.sequencesOpened;
    } else {
      ++activity.exhaustedOpens;
    }
    // With the pool full this stores 0, so the tasks that follow become stray and do not land in a
    // sequence opened earlier. The script receives the same 0.
    activity.building = handle;
    *args.pointer<int32_t>(0) = handle;
  });
  natives.add(native::CLOSE_SEQUENCE_TASK, [&world](const NativeArgs& args, NativeResult&) {
    PedActivityState& activity = world.activity;
    auto it = activity.sequences.find(args.i32(0));
    if (it != activity.sequences.end()) {
      it->second.closed = true;
    }
    // Closing some other sequence leaves the one under construction open for more steps.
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
    int32_t* handle = args.pointer<int32_t>(0);
    // Releasing a handle that is already gone erases nothing and is not counted, so
    // sequencesReleased matches real releases.
    if (world.activity.sequences.erase(*handle) > 0) {
      ++world.activity.sequencesReleased;
    }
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
    // Whether the dictionary was loaded is noted at the moment of the call. The play is recorded
    // and the task given either way.
    play.dictionaryLoaded = world.animations.loaded(play.dictionary, world.frame);
    play.frame = world.frame;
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

void registerSpeech(NativeTable& natives, World& world) {
  natives.add(native::PLAY_ANIMAL_VOCALIZATION, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) == nullptr) {
      return;
    }
    world.activity.sounds.push_back(VocalizedSound{args.i32(0), textOr(args.text(1)), world.frame});
  });

  natives.add(
      native::PLAY_PED_AMBIENT_SPEECH_NATIVE, [&world](const NativeArgs& args, NativeResult&) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          return;
        }
        SpokenLine spoken;
        spoken.speaker = args.i32(0);
        // Copies the eight slots at once, so the record does not depend on the script's memory
        // after the call. The pointer must therefore lead to 64 readable bytes.
        std::memcpy(spoken.block.data(), args.pointer<const uint64_t>(1), sizeof spoken.block);
        // Slot 0 holds the address of the line's text, which is read out now and stored as a
        // string for the same reason.
        spoken.line = textOr(textInSlot(spoken.block[0]));
        spoken.slot1 = spoken.block[1];
        spoken.frame = world.frame;
        (acceptedBlock(spoken.block, spoken.speaker) ? world.activity.speech
                                                     : world.activity.rejectedSpeech)
            .push_back(std::move(spoken));
      });
}

}  // namespace

// The handlers keep a reference to world, so it must outlive every call made through the table.
void registerActivityNatives(NativeTable& natives, World& world) {
  registerOrders(natives, world);
  registerTasks(natives, world);
  registerSpeech(natives, world);
}

}  // namespace sim
