// Stand-in for the behaviour controller until its implementation is merged:
// orders do nothing, queries answer "not doing anything".
#include "behavior/async_tasks.h"
#include "behavior/companion_behavior.h"
#include "host/native.h"

namespace bm {

// None of these orders touches trackTarget_, and neither does startTracking here, so trackTarget()
// stays at 0.
void CompanionBehavior::beg(int32_t, int32_t) {}
void CompanionBehavior::attack(int32_t) {}
void CompanionBehavior::whine() {}
bool CompanionBehavior::feedItem(uint32_t, uint32_t) {
  // False tells the caller that no item was removed.
  return false;
}
void CompanionBehavior::markAnimal(int32_t, int32_t) {}
void CompanionBehavior::followPlayer() {}
void CompanionBehavior::praise(int32_t) {}
bool CompanionBehavior::eatCarcass(int32_t) {
  return false;
}
void CompanionBehavior::stay() {}
void CompanionBehavior::setName(const char*) {}
bool CompanionBehavior::isAlerted() {
  return false;
}
bool CompanionBehavior::isBegging() {
  return false;
}
bool CompanionBehavior::isInCombat() {
  return false;
}
bool CompanionBehavior::isBusyWithTask() {
  return false;
}
bool CompanionBehavior::isSitting() {
  return false;
}
std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startTracking(int32_t) {
  // The same answer as for a refused target, which driveCompanionTask accepts as having no task.
  return nullptr;
}
std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startWaitingOutside() {
  return nullptr;
}
std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startGrowlWarning(int32_t, int32_t) {
  return nullptr;
}
std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startBarkWarning(int32_t, int32_t) {
  return nullptr;
}

float healthFraction(const CompanionBehavior& behavior) {
  // Unlike the queries above, this asks the game for real, and does so on every call with nothing
  // kept in between.
  const auto health = invoke<int32_t>(0x82368787EA73C0F7, behavior.ped());
  const auto maximum = invoke<int32_t>(0x15D757606D170C3C, behavior.ped(), 1);
  return static_cast<float>(health) / static_cast<float>(maximum);
}

bool isEdibleCarcass(int32_t) {
  return false;
}

void driveCompanionTask(std::unique_ptr<AsyncCompanionTask>& task) {
  if (task == nullptr) {
    return;
  }
  // Running is asked first, so a task is never updated on the tick it ends.
  if (task->isRunning()) {
    task->update();
  } else if (task->isDone()) {
    // A successor gets its first update on the next tick.
    task = task->finish();
  } else {
    // Neither running nor done leaves failed: the task is dropped without finish being called, so
    // nothing follows it.
    task.reset();
  }
}

}  // namespace bm
