/*
 * Derives what a ped is doing at a given moment from stored start times and lengths, so a task
 * that has run out stays recorded until it is replaced or cleared. give, perform and the clearing
 * methods change a ped's record, while the const queries read it through find and judge time with
 * lasts and stepIndexAt. Tasks are timed in game milliseconds and dictionaries in frames. Callers
 * supply the current value of either, and for tasks it must not lie before a recorded start.
 */
#include "sim/activity_state.h"

namespace sim {
namespace {

// The index of the current step after elapsedMs of the sequence, or -1 when
// every step has ended.
int32_t stepIndexAt(const std::vector<PedTask>& steps, uint64_t elapsedMs) {
  // For steps of 300 and 700 ms, 300 ms elapsed gives index 1 with nothing yet spent in it, and
  // 1000 ms gives -1.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int32_t stepMs = steps[i].stepMs;
    if (stepMs < 0 || elapsedMs < static_cast<uint64_t>(stepMs)) {
      return static_cast<int32_t>(i);
    }
    elapsedMs -= static_cast<uint64_t>(stepMs);
  }
  return -1;
}

// A duration of 0 is over as soon as it starts, while any negative one has no end.
bool lasts(int32_t durationMs, uint64_t startMs, uint64_t nowMs) {
  return durationMs < 0 || nowMs - startMs < static_cast<uint64_t>(durationMs);
}

}  // namespace

const PedActivity* PedActivityState::find(int32_t ped) const {
  auto it = peds.find(ped);
  return it == peds.end() ? nullptr : &it->second;
}

// Files the task in one of three places: the open sequence for ped 0, the look slot, or the direct
// order.
void PedActivityState::give(int32_t ped, PedTask task, uint64_t nowMs) {
  if (ped == 0) {
    auto it = sequences.find(building);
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
  // The new order displaces both the previous order and a running sequence, so a ped has one main
  // activity at a time.
  activity.order = std::move(task);
  activity.orderStartMs = nowMs;
  activity.sequence = 0;
  activity.sequenceSteps.clear();
}

void PedActivityState::perform(int32_t ped, int32_t sequence, uint64_t nowMs) {
  auto it = sequences.find(sequence);
  // Steps can still be added until a sequence is closed, so an open one is refused.
  if (it == sequences.end() || !it->second.closed || ped == 0) {
    return;
  }
  ++it->second.performances;
  PedActivity& activity = peds[ped];
  activity.order.reset();
  activity.sequence = sequence;
  // A copy keeps the ped going after the pooled sequence is released.
  activity.sequenceSteps = it->second.steps;
  activity.sequenceStartMs = nowMs;
}

void PedActivityState::endTasks(int32_t ped) {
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
  // Offsets the increment made inside endTasks, so each call shows in one counter only.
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

PedTask* PedActivityState::currentStep(int32_t ped, uint64_t nowMs, uint64_t* startMs) {
  PedActivity* activity = activityOf(ped);
  if (activity == nullptr || activity->sequence == 0) {
    return nullptr;
  }
  uint64_t begin = activity->sequenceStartMs;
  for (PedTask& step : activity->sequenceSteps) {
    // Zero-length steps fail this test and are skipped, so a look given with stepMs 0 is not
    // returned as the current step.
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

void PedActivityState::finishSequence(int32_t ped) {
  auto it = peds.find(ped);
  if (it != peds.end()) {
    // The ped then answers as one that performs no sequence; its direct look is kept.
    it->second.sequence = 0;
    it->second.sequenceSteps.clear();
  }
}

int32_t PedActivityState::sequenceProgress(int32_t ped, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr || activity->sequence == 0) {
    return -1;
  }
  // The time is made relative to the start of the sequence, as stepIndexAt counts from 0.
  return stepIndexAt(activity->sequenceSteps, nowMs - activity->sequenceStartMs);
}

uint32_t PedActivityState::scenarioInUse(int32_t ped, uint64_t nowMs) const {
  const PedActivity* activity = find(ped);
  if (activity == nullptr) {
    return 0;
  }
  // An expired scenario order answers 0 here without going on to the sequence.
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
  if (activity->sequence != 0) {
    // The latest look among the steps reached so far, for its duration from
    // the moment it was reached; a later look replaces an earlier one.
    const PedTask* latest = nullptr;
    uint64_t latestStartMs = 0;
    uint64_t begin = activity->sequenceStartMs;
    for (const PedTask& step : activity->sequenceSteps) {
      // A step due exactly now counts as reached, so a look takes effect in the millisecond it
      // begins.
      if (begin > nowMs) {
        break;
      }
      if (step.kind == "look") {
        latest = &step;
        latestStartMs = begin;
      }
      if (step.stepMs < 0) {
        break;
      }
      begin += static_cast<uint64_t>(step.stepMs);
    }
    // When the latest look of the sequence has run out, the direct look below can still answer.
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
  // A sequence counts as performing until its last step ends; an endless step keeps it so until
  // the ped is given something else or cleared.
  if (scriptTask == kPerformSequenceTask) {
    return sequenceProgress(ped, nowMs) >= 0 ? kTaskPerforming : kTaskFinished;
  }
  if (activity->order && activity->order->scriptTask == scriptTask &&
      lasts(activity->order->durationMs, activity->orderStartMs, nowMs)) {
    return kTaskPerforming;
  }
  return kTaskFinished;
}

void AnimationState::loadsAfter(const std::string& name, int frames) {
  dictionaries[name].loadFrames = frames;
}

void AnimationState::neverLoads(const std::string& name) {
  dictionaries[name].neverLoads = true;
}

void AnimationState::alreadyLoaded(const std::string& name) {
  // An existing neverLoads mark is kept and still wins.
  StreamedDictionary& dictionary = dictionaries[name];
  dictionary.loadFrames = 0;
  dictionary.requestedFrame = 0;
}

void AnimationState::request(const std::string& name, uint64_t frame) {
  auto [it, added] = dictionaries.try_emplace(name);
  // Entries made by loadsAfter or neverLoads already exist here and keep their own frame count.
  if (added) {
    it->second.loadFrames = defaultLoadFrames;
  }
  ++it->second.requests;
  // Later requests raise the counter but do not restart the wait.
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
  // With loadFrames at 0, a dictionary is loaded in the very frame it is requested.
  return !dictionary.neverLoads && dictionary.requestedFrame &&
         frame >= *dictionary.requestedFrame + static_cast<uint64_t>(dictionary.loadFrames);
}

}  // namespace sim
