/*
 * Runs the companion's prompts once a tick, as the last of its guarded steps. A dog that is down
 * gets the revive prompt alone. Otherwise completed commands run first, then each prompt is shown
 * or hidden for the current situation, and then most are enabled or disabled by whether the player
 * is speaking. A dismissal cuts the pass short, because the prompts are gone with the companion.
 */
#include "interactions/prompt_handling.h"

#include "behavior/speech.h"
#include "companion/companion_manager.h"
#include "interactions/companion_commands.h"
#include "interactions/feeding.h"
#include "storage/settings.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

bool companionIsMale(const CompanionManager& manager) {
  return ask<bool, native::IS_PED_MALE>(manager.companionPed);
}

// For prompts of the built set only, as there is no null test. The attack prompt is made on demand
// and may be missing, so it is fetched with get and checked.
Prompt& promptOf(CompanionManager& manager, PromptId id) {
  return *manager.prompts.get(id);
}

// The dog is down: only the revive prompt is offered.
void updateRevivePrompt(CompanionManager& manager) {
  manager.prompts.hideAllBut(PromptId::Revive);
  Prompt& revive = promptOf(manager, PromptId::Revive);
  revive.show();
  // Within sight but too far off, the prompt is shown greyed out: at 1.9 it can be used, at
  // exactly 2.0 it cannot.
  revive.setEnabled(distanceBetween(playerPed, manager.companionPed) < kReviveReach);
  if (revive.isCompleted()) {
    invoke(native::_INCAPACITATED_REVIVE, manager.companionPed, manager.companionPed);
    // commandPraise awards Praise points of its own, so a revive earns those and the Revive
    // points.
    commandPraise(manager);
    awardBondPoints(manager, BondReason::Revive);
  }
}

// The commands read before this tick's updates act on what the previous
// tick showed.
void runShownCommands(CompanionManager& manager) {
  // The four tests are independent: if several prompts completed, their commands run in this order
  // and the last one decides the current task.
  if (promptOf(manager, PromptId::Stay).isCompleted()) {
    commandStay(manager);
  }
  if (promptOf(manager, PromptId::Follow).isCompleted()) {
    commandFollow(manager);
  }
  if (promptOf(manager, PromptId::Praise).isCompleted()) {
    commandPraise(manager);
  }
  if (promptOf(manager, PromptId::Track).isCompleted()) {
    commandTrack(manager, manager.trackableTarget);
  }
}

// False when the companion was dismissed: it is gone with all its prompts,
// so nothing else of this tick may touch them.
bool updateNearPrompts(CompanionManager& manager) {
  Prompt& dismiss = promptOf(manager, PromptId::Dismiss);
  Prompt& rename = promptOf(manager, PromptId::Rename);
  if (distanceBetween(playerPed, manager.companionPed) >= kNearReach) {
    dismiss.hide();
    promptOf(manager, PromptId::Feed).hide();
    // updateFeedPrompt, which chooses between Feed and Praise, is skipped out here, so Praise has
    // to be brought back by hand.
    promptOf(manager, PromptId::Praise).show();
    rename.hide();
    return true;
  }
  updateFeedPrompt(manager);
  rename.show();
  if (rename.isCompleted()) {
    renameCompanion(manager);
  }
  dismiss.show();
  // Tested last, since a dismissal leaves no prompts for feeding or renaming to use.
  if (dismiss.isCompleted()) {
    dismissCompanion(manager);
    return false;
  }
  return true;
}

void updateTrackPrompt(CompanionManager& manager, bool busy) {
  Prompt& track = promptOf(manager, PromptId::Track);
  const int32_t target = manager.trackableTarget;
  if (target != 0 && !manager.behavior->isInCombat() &&
      distanceBetween(target, playerPed) > kTrackMinDistance) {
    track.show();
    // A target the dog already tracks keeps its prompt in view but disabled, so the same tracking
    // cannot be started twice.
    track.setEnabled(!busy && manager.behavior->trackTarget() != target);
    return;
  }
  track.hide();
}

void updateShownPrompts(CompanionManager& manager) {
  if (ask<bool, native::IS_PED_IN_WRITHE>(manager.companionPed)) {
    updateRevivePrompt(manager);
    return;
  }
  promptOf(manager, PromptId::Revive).hide();
  runShownCommands(manager);
  if (!updateNearPrompts(manager)) {
    return;
  }

  Prompt& stay = promptOf(manager, PromptId::Stay);
  Prompt& follow = promptOf(manager, PromptId::Follow);
  // Exactly one of the two is shown: a sitting dog can be told to follow, any other to stay.
  if (manager.behavior->isSitting()) {
    follow.show();
    stay.hide();
  } else {
    follow.hide();
    stay.show();
  }

  updateAttackPrompt(manager);
  updateRetrievePrompt(manager);

  // Read after the commands above. While the player speaks, the prompts below are disabled, which
  // keeps one spoken command from running into the next.
  const bool busy = ask<bool, native::IS_ANY_SPEECH_PLAYING>(playerPed);
  promptOf(manager, PromptId::Praise).setEnabled(!busy);
  stay.setEnabled(!busy && !manager.behavior->isAlerted());
  promptOf(manager, PromptId::Dismiss).setEnabled(!busy);
  follow.setEnabled(!busy);

  updateTrackPrompt(manager, busy);

  if (Prompt* attack = manager.prompts.get(PromptId::Attack)) {
    attack->setEnabled(!busy && !manager.behavior->isInCombat());
  }
}

}  // namespace

void updatePrompts(CompanionManager& manager) {
  updateShownPrompts(manager);
  // Comes after every path through the pass, the revive and dismissal ones included, once showing
  // and hiding is done.
  manager.prompts.settleSharedControls();
}

void commandFollow(CompanionManager& manager) {
  // The task goes first, or the tick would go on driving it against the new order; commandStay
  // does the same.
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

// Leaves the current task alone, so praising a dog at work does not call it off.
void commandPraise(CompanionManager& manager) {
  manager.calmStopwatch.start();
  manager.behavior->praise(playerPed);
  awardBondPoints(manager, BondReason::Praise);
}

void commandTrack(CompanionManager& manager, int32_t target) {
  // The new task replaces any earlier one. The tick drives it from here on and awards Track points
  // when a tracking task finishes.
  manager.currentTask = manager.behavior->startTracking(target);
}

}  // namespace bm
