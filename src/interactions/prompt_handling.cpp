#include "interactions/prompt_handling.h"

#include "behavior/speech.h"
#include "companion/companion_manager.h"
#include "host/entry.h"
#include "interactions/companion_commands.h"
#include "interactions/feeding.h"
#include "storage/settings.h"
#include "world/world_queries.h"

namespace bm {
namespace {

constexpr NativeHash kReviveNative = 0xF6262491C7704A63;
constexpr NativeHash kPedBusyNative = 0x729072355FA39EC9;

bool companionIsMale(const CompanionManager& manager) {
  return invoke<bool>(kIsMaleNative, manager.companionPed);
}

// The dog is down: only the revive prompt is offered.
void updateRevivePrompt(CompanionManager& manager) {
  manager.feedPrompt->hide();
  manager.praisePrompt->hide();
  manager.followPrompt->hide();
  manager.stayPrompt->hide();
  manager.renamePrompt->hide();
  manager.dismissPrompt->hide();
  manager.trackPrompt->hide();
  if (manager.attackPrompt) {
    manager.attackPrompt->hide();
  }
  manager.revivePrompt->show();
  manager.revivePrompt->setEnabled(distanceBetween(playerPed, manager.companionPed) < kReviveReach);
  if (manager.revivePrompt->isCompleted()) {
    invoke(kReviveNative, manager.companionPed, manager.companionPed);
    commandPraise(manager);
  }
}

// The commands read before this tick's updates act on what the previous
// tick showed.
void runShownCommands(CompanionManager& manager) {
  if (manager.stayPrompt->isCompleted()) {
    commandStay(manager);
  }
  if (manager.followPrompt->isCompleted()) {
    commandFollow(manager);
  }
  if (manager.praisePrompt->isCompleted()) {
    commandPraise(manager);
  }
  if (manager.trackPrompt->isCompleted()) {
    commandTrack(manager, manager.trackableTarget);
  }
}

// False when the companion was dismissed: it is gone, so nothing else of
// this tick may show a prompt on the dog just released, and the track
// prompt, which the clearing leaves, is taken off it too (no later tick
// would hide it).
bool updateNearPrompts(CompanionManager& manager) {
  if (distanceBetween(playerPed, manager.companionPed) >= kNearReach) {
    manager.dismissPrompt->hide();
    manager.feedPrompt->hide();
    manager.praisePrompt->show();
    manager.renamePrompt->hide();
    return true;
  }
  updateFeedPrompt(manager);
  manager.renamePrompt->show();
  if (manager.renamePrompt->isCompleted()) {
    renameCompanion(manager);
  }
  manager.dismissPrompt->show();
  if (manager.dismissPrompt->isCompleted()) {
    dismissCompanion(manager);
    manager.trackPrompt->hide();
    return false;
  }
  return true;
}

void updateTrackPrompt(CompanionManager& manager, bool busy) {
  const int32_t target = manager.trackableTarget;
  if (target != 0 && !manager.behavior->isInCombat() &&
      distanceBetween(target, playerPed) > kTrackMinDistance) {
    manager.trackPrompt->show();
    manager.trackPrompt->setEnabled(!busy && manager.behavior->trackTarget() != target);
    return;
  }
  manager.trackPrompt->hide();
}

}  // namespace

void updatePrompts(CompanionManager& manager) {
  if (invoke<bool>(kDownNative, manager.companionPed)) {
    updateRevivePrompt(manager);
    return;
  }
  manager.revivePrompt->hide();
  runShownCommands(manager);
  if (!updateNearPrompts(manager)) {
    return;
  }

  if (manager.behavior->isSitting()) {
    manager.followPrompt->show();
    manager.stayPrompt->hide();
  } else {
    manager.followPrompt->hide();
    manager.stayPrompt->show();
  }

  updateAttackPrompt(manager);
  updateRetrievePrompt(manager);

  const bool busy = invoke<bool>(kPedBusyNative, playerPed);
  manager.praisePrompt->setEnabled(!busy);
  manager.stayPrompt->setEnabled(!busy && !manager.behavior->isAlerted());
  manager.dismissPrompt->setEnabled(!busy);
  manager.followPrompt->setEnabled(!busy);

  updateTrackPrompt(manager, busy);

  if (manager.attackPrompt) {
    manager.attackPrompt->setEnabled(!busy && !manager.behavior->isInCombat());
  }
}

void commandFollow(CompanionManager& manager) {
  manager.currentTask.reset();
  manager.behavior->followPlayer();
  playSpeechLine(playerPed,
                 companionIsMale(manager) ? "HORSE_FOLLOW_ME_MALE" : "HORSE_FOLLOW_ME_FEMALE", 0);
}

void commandStay(CompanionManager& manager) {
  manager.currentTask.reset();
  manager.behavior->stay();
  playSpeechLine(playerPed,
                 companionIsMale(manager) ? "HORSE_STAY_HERE_MALE" : "HORSE_STAY_HERE_FEMALE", 0);
}

void commandPraise(CompanionManager& manager) {
  manager.calmStopwatch.start();
  manager.behavior->praise(playerPed);
}

void commandTrack(CompanionManager& manager, int32_t target) {
  manager.currentTask = manager.behavior->startTracking(target);
}

}  // namespace bm
