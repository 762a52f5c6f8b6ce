/*
 * Gives a companion jobs that span many ticks: tracking a target leg by leg, sitting until a ped
 * leaves an interior, and warning a target. Constructors issue the first orders;
 * driveCompanionTask then polls the task, updating it while it runs and otherwise swapping in its
 * successor or dropping it. Some of the polled checks also end the ped's tasks, so asking them
 * changes the game.
 */
#include "behavior/async_tasks.h"

#include <algorithm>

#include "behavior/ped_orders.h"
#include "behavior/speech.h"
#include "world/game_names.h"
#include "world/player_ped.h"
#include "world/vector_math.h"
#include "world/world_queries.h"

namespace bm {
namespace {

// A scent leg ends this far short of the target, and is at most this long.
constexpr float kTrackStopShort = 15.0f;
constexpr float kTrackLegMax = 32.0f;
// Within this the dog only turns to the target and watches it.
constexpr float kTrackNear = 18.0f;
constexpr float kTrackDone = 15.0f;
constexpr int32_t kSniffMs = 2000;
constexpr int32_t kTurnToWaypointMs = 1500;
constexpr float kLegRate = 1.5f;
constexpr int32_t kLegTimeLimitMs = 12000;
constexpr int32_t kTurnToTargetMs = 2000;

constexpr int32_t kWarnTurnMs = 1000;
// A warning ends once the dog is farther than this from the player.
constexpr float kWarnPlayerRange = 10.0f;

}  // namespace

TrackEntityAsyncTask::TrackEntityAsyncTask(int32_t companion, int32_t target, float leashDistance)
    : AsyncCompanionTask(companion), target_(target), leashDistance_(leashDistance) {
  planLeg();
}

// Plans one leg from the current positions. At 60 away the step is min(45, 32) = 32; from 28 the
// next is 13, ending 15 short of a target that stands still. The far branch needs more than 18, so
// the step stays above 3 and cannot point backwards.
void TrackEntityAsyncTask::planLeg() {
  const Vector3 targetPosition = entityPosition(target_);
  const Vector3 ownPosition = entityPosition(ped());
  const int32_t sequence = openTaskSequence();
  const float distance = distanceTo(targetPosition, ownPosition);
  if (distance > kTrackNear) {
    const Vector3 direction = normalize(subtract(targetPosition, ownPosition));
    const float step = std::min(distance - kTrackStopShort, kTrackLegMax);
    const Vector3 waypoint = add(ownPosition, scale(direction, step));
    playScenario(0, scenario::kSniffingGround, kSniffMs);
    turnToPoint(0, waypoint, kTurnToWaypointMs);
    goStraightTo(0, waypoint, kLegRate, kLegTimeLimitMs);
  } else {
    turnToEntity(0, target_, kTurnToTargetMs);
    lookAtEntity(0, target_, -1);
  }
  closeTaskSequence(sequence);
  performAndReleaseTaskSequence(ped(), sequence);
}

void TrackEntityAsyncTask::update() {
  // Progress -1 is taken as the sequence being over; the new leg allows for a target that has
  // moved.
  if (sequenceProgress(ped()) == -1 && !isDone()) {
    planLeg();
  }
}

bool TrackEntityAsyncTask::isDone() {
  return distanceBetween(ped(), target_) < kTrackDone;
}

// Reporting failure also clears the ped's tasks, so the dog drops its current leg. A distance
// equal to the leash already fails.
bool TrackEntityAsyncTask::hasFailed() {
  if (isDead(target_) || distanceBetween(ped(), playerPed) >= leashDistance_) {
    clearTasks(ped());
    return true;
  }
  return false;
}

WaitOutsideInteriorAsyncTask::WaitOutsideInteriorAsyncTask(int32_t companion, int32_t awaitedPed)
    : AsyncCompanionTask(companion), awaitedPed_(awaitedPed) {
  playScenario(companion, scenario::kSitting, -1);
}

bool WaitOutsideInteriorAsyncTask::isDone() {
  return !isInInterior(awaitedPed_);
}

// The null return means no successor, which leaves the driver without a task.
std::unique_ptr<AsyncCompanionTask> WaitOutsideInteriorAsyncTask::finish() {
  endTasks(ped());
  return nullptr;
}

WarnAsyncTask::WarnAsyncTask(int32_t companion, int32_t target, int32_t durationMs,
                             uint32_t scenario)
    : AsyncCompanionTask(companion), target_(target), durationMs_(durationMs) {
  // The look is ordered outside the sequence, so isDone has to clear it separately.
  lookAtEntity(companion, target, -1);
  performTaskSequence(companion, [&] {
    turnToEntity(0, target, kWarnTurnMs);
    playScenario(0, scenario, durationMs);
  });
}

// A true answer has already ended the tasks and the look, whether the sequence ran out, the target
// died or the player got too far away.
bool WarnAsyncTask::isDone() {
  if (sequenceProgress(ped()) != -1 && !isDead(target_) &&
      distanceBetween(ped(), playerPed) <= kWarnPlayerRange) {
    return false;
  }
  endTasks(ped());
  clearLookAt(ped());
  return true;
}

TaskStep driveCompanionTask(std::unique_ptr<AsyncCompanionTask>& task) {
  if (!task) {
    return TaskStep::None;
  }
  if (task->isRunning()) {
    task->update();
    return TaskStep::Running;
  }
  if (task->isDone()) {
    // The finished task is destroyed only once its successor is in hand.
    task = task->finish();
    // A successor gets its first update on the next call at the earliest.
    return TaskStep::Finished;
  }
  task.reset();
  return TaskStep::Failed;
}

}  // namespace bm
