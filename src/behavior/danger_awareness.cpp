/*
 * Decides on each update what the dog does of its own accord, and passes it on through the
 * manager's behavior. Attacks are ordered at once, while waiting and warning become the manager's
 * currentTask. The fight and interior checks run on every call; the scan is held back by the
 * game's TIMERA and by the calm stopwatch. Distances and intervals come from metaData, the
 * player's choices from the settings.
 */
#include "behavior/danger_awareness.h"

#include "companion/companion_manager.h"
#include "companion/tutorials.h"
#include "host/player_ped.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "world/world_queries.h"

namespace bm {
namespace {

float metaDistance(const char* key) {
  return static_cast<float>(metaData->getInt(key));
}

void joinPlayersFight(CompanionManager& manager) {
  if (!invoke<bool>(native::IS_PED_IN_MELEE_COMBAT, playerPed)) {
    return;
  }
  // A seated dog stays out of the fight only if the player has set it so; otherwise the attack
  // order gets it up.
  if (manager.behavior->isSitting() && settingBool("IgnorePlayerCombatWhenSittingDown")) {
    return;
  }
  const int32_t enemy = invoke<int32_t>(native::GET_CURRENT_TARGET_FOR_PED, playerPed);
  // A target that is hogtied, or just being tied, is left alone, so the dog does not maul someone
  // the player is capturing.
  if (enemy != 0 && !invoke<bool>(native::IS_PED_HOGTIED, enemy) &&
      !invoke<bool>(native::IS_PED_BEING_HOGTIED, enemy)) {
    manager.behavior->attack(enemy);
  }
}

void waitOutsideInteriors(CompanionManager& manager) {
  // The sitting test also stops the repeat: once the waiting dog is seated, no new task is made on
  // later ticks.
  if (invoke<bool>(native::GET_INTERIOR_FROM_ENTITY, playerPed) && !manager.behavior->isSitting() &&
      !settingBool("AllowEnteringInteriors")) {
    manager.currentTask = manager.behavior->startWaitingOutside();
    showTutorial(tutorial::kCompanionWaitOutside);
  }
}

// False when the snake is too far from the dog to bother with.
bool reactToSnake(CompanionManager& manager, int32_t snake, float toPlayer, float toCompanion) {
  if (toCompanion > metaDistance(metakey::kSnakesDetectionRadius)) {
    return false;
  }
  const float attackDistance = metaDistance(metakey::kAttackSnakesDistance);
  // Either distance is enough. With an attack distance of 5, a snake 4 from the player and 12 from
  // the dog is attacked; at 8 and 12 it is only barked at.
  if (toCompanion < attackDistance || toPlayer < attackDistance) {
    manager.behavior->attack(snake);
  } else if (!manager.behavior->isAlerted()) {
    manager.currentTask = manager.behavior->startBarkWarning(snake, kBarkWarningMs);
  }
  return true;
}

void reactToPredator(CompanionManager& manager, int32_t predator, float toPlayer) {
  // An attack needs both the dog's own trait and the setting. If any condition fails the dog
  // growls instead, unless it is already alerted.
  if (companionData->getBool(dogkey::kWillAttackPredators) && settingBool("AttackPredators") &&
      toPlayer <= metaDistance(metakey::kAttackPredatorsDistance) &&
      !manager.behavior->isInCombat()) {
    manager.behavior->attack(predator);
  } else if (!manager.behavior->isAlerted()) {
    manager.currentTask = manager.behavior->startGrowlWarning(predator, kGrowlWarningMs);
  }
}

void scanForDanger(CompanionManager& manager) {
  if (invoke<int32_t>(native::TIMERA) <= metaData->getInt(metakey::kScanSurroundingInterval)) {
    return;
  }
  // The timer keeps running, so the scan comes as soon as the dog is back
  // in range or out of its fight.
  if (!manager.inWhistleRange || manager.behavior->isInCombat()) {
    return;
  }
  // Reset before the calm check, so a calmed dog is looked at again one interval later and not on
  // every tick.
  invoke(native::SETTIMERA, 0);
  if (manager.calmStopwatch.isStarted() &&
      manager.calmStopwatch.elapsedSeconds() < metaData->getInt(metakey::kCalmTimeout)) {
    return;
  }
  manager.calmStopwatch.stop();

  const int32_t danger =
      nearestDanger(playerPed, metaDistance(metakey::kAmbientDangersDetectionRadius));
  if (danger == 0) {
    return;
  }
  const float toPlayer = distanceBetween(danger, playerPed);
  const float toCompanion = distanceBetween(manager.companionPed, danger);
  if (isSnake(danger)) {
    // A snake out of the dog's reach ends the scan here, before the tutorial, which would
    // otherwise explain a reaction that did not happen.
    if (!reactToSnake(manager, danger, toPlayer, toCompanion)) {
      return;
    }
  } else {
    reactToPredator(manager, danger, toPlayer);
  }
  showTutorial(tutorial::kPredatorDetection);
}

}  // namespace

void updateDangerAwareness(CompanionManager& manager) {
  joinPlayersFight(manager);
  waitOutsideInteriors(manager);
  scanForDanger(manager);
}

}  // namespace bm
