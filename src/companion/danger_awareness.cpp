#include "companion/danger_awareness.h"

#include "companion/companion_manager.h"
#include "companion/tutorials.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

KeptNumber<int> scanSurroundingInterval{metakey::kScanSurroundingInterval};
KeptNumber<int> calmTimeout{metakey::kCalmTimeout};

float metaDistance(const char* key) {
  return static_cast<float>(metaData->getInt(key));
}

bool sitsOutFights(CompanionManager& manager) {
  return manager.behavior->isSitting() &&
         settingOn(SettingSwitch::IgnorePlayerCombatWhenSittingDown);
}

bool keptOutOfFights(int32_t ped) {
  return invoke<bool>(native::IS_PED_HOGTIED, ped) ||
         invoke<bool>(native::IS_PED_BEING_HOGTIED, ped);
}

// True when the dog was sent after the ped the player fights hand to hand.
bool joinMeleeFight(CompanionManager& manager) {
  if (!ask<bool, native::IS_PED_IN_MELEE_COMBAT>(playerPed) || sitsOutFights(manager)) {
    return false;
  }
  const int32_t enemy = invoke<int32_t>(native::GET_CURRENT_TARGET_FOR_PED, playerPed);
  if (enemy == 0 || keptOutOfFights(enemy)) {
    return false;
  }
  manager.behavior->attack(enemy);
  return true;
}

bool fightsThePlayer(int32_t ped) {
  return invoke<bool>(native::IS_PED_IN_COMBAT, ped, playerPed);
}

bool stillAGunfightTarget(int32_t ped, float radius) {
  return invoke<bool>(native::DOES_ENTITY_EXIST, ped) && !isDead(ped) && fightsThePlayer(ped) &&
         distanceBetween(ped, playerPed) <= radius;
}

// The nearest living ped within the radius that fights the player and may
// be gone for: a person or an animal, not the dog, the player's horse or a
// member of the player's group, and not kept out of fights.
int32_t chooseGunfightTarget(const CompanionManager& manager, float radius) {
  const NearbyPeds around = livingPedsAround(playerPed, radius);
  // The player's horse and group are asked for only once someone fights the
  // player: a look that finds nobody costs the list alone.
  bool playerAsked = false;
  int32_t horse = 0;
  int32_t group = 0;
  int32_t nearest = 0;
  float nearestDistance = 0.0f;
  for (int32_t i = 0; i < around.count; ++i) {
    const int32_t ped = around.handles[static_cast<std::size_t>(i)];
    if (ped == manager.companionPed || ped == playerPed || !fightsThePlayer(ped)) {
      continue;
    }
    if (!playerAsked) {
      horse = playerLinkedEntity();
      group = invoke<int32_t>(native::GET_PED_GROUP_INDEX, playerPed);
      playerAsked = true;
    }
    if (ped == horse) {
      continue;
    }
    if (!invoke<bool>(native::IS_PED_HUMAN, ped) && !invoke<bool>(native::GET_IS_ANIMAL, ped)) {
      continue;
    }
    if (invoke<bool>(native::IS_PED_GROUP_MEMBER, ped, group, 0) || keptOutOfFights(ped)) {
      continue;
    }
    const float distance = distanceBetween(ped, playerPed);
    if (nearest == 0 || distance < nearestDistance) {
      nearest = ped;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// The fight is over for the dog: its combat ends and it follows the player
// again from within the player's group. The pause between searches goes on.
void leaveGunfight(CompanionManager& manager) {
  GunfightState& fight = manager.gunfight;
  const bool joined = fight.joined;
  fight.target = 0;
  fight.joined = false;
  if (!joined) {
    return;
  }
  const int32_t group = invoke<int32_t>(native::GET_PED_GROUP_INDEX, playerPed);
  if (!invoke<bool>(native::IS_PED_GROUP_MEMBER, manager.companionPed, group, 0)) {
    invoke(native::SET_PED_AS_GROUP_MEMBER, manager.companionPed, group);
  }
  manager.behavior->followPlayer();
}

// A gunfight is seen from the fighters: the player's own ped runs no combat
// task and may never be said to be in combat, so besides that quicker
// trigger the peds around are asked whether they fight the player.
void joinGunfight(CompanionManager& manager) {
  GunfightState& fight = manager.gunfight;
  const uint64_t now = manager.clock.nowMs;
  const bool inAFight = invoke<bool>(native::IS_PED_IN_COMBAT, playerPed, 0) || fight.joined;
  if (!inAFight && !fight.quiet.due(now, kQuietGunfightSearchPauseMs)) {
    return;
  }
  if (sitsOutFights(manager)) {
    return;
  }
  const float radius = metaDistance(metakey::kGunfightJoinRadius);
  // A target is kept while it fights on, so two bandits do not take turns.
  if (fight.target != 0 && !stillAGunfightTarget(fight.target, radius)) {
    fight.target = 0;
  }
  if (fight.target == 0) {
    SearchPace& pace = inAFight ? fight.inFight : fight.quiet;
    if (!pace.due(now, inAFight ? kGunfightSearchPauseMs : kQuietGunfightSearchPauseMs)) {
      return;
    }
    pace.mark(now);
    fight.target = chooseGunfightTarget(manager, radius);
  }
  if (fight.target == 0) {
    leaveGunfight(manager);
    return;
  }
  if (!fight.joined) {
    writeLog("joining the player's gunfight");
    fight.joined = true;
  }
  manager.behavior->attack(fight.target);
}

void joinPlayersFight(CompanionManager& manager) {
  if (joinMeleeFight(manager) || !settingOn(SettingSwitch::JoinGunfights)) {
    return;
  }
  joinGunfight(manager);
}

void waitOutsideInteriors(CompanionManager& manager) {
  if (ask<bool, native::GET_INTERIOR_FROM_ENTITY>(playerPed) && !manager.behavior->isSitting() &&
      !settingOn(SettingSwitch::AllowEnteringInteriors)) {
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
  if (toCompanion < attackDistance || toPlayer < attackDistance) {
    manager.behavior->attack(snake);
  } else if (!manager.behavior->isAlerted()) {
    manager.currentTask = manager.behavior->startBarkWarning(snake, kBarkWarningMs);
  }
  return true;
}

void reactToPredator(CompanionManager& manager, int32_t predator, float toPlayer) {
  if (companionData->getBool(dogkey::kWillAttackPredators) &&
      settingOn(SettingSwitch::AttackPredators) &&
      toPlayer <= metaDistance(metakey::kAttackPredatorsDistance) &&
      !manager.behavior->isInCombat()) {
    manager.behavior->attack(predator);
  } else if (!manager.behavior->isAlerted()) {
    manager.currentTask = manager.behavior->startGrowlWarning(predator, kGrowlWarningMs);
  }
}

void scanForDanger(CompanionManager& manager) {
  const int64_t interval = scanSurroundingInterval.of(*metaData);
  if (manager.clock.nowMs - manager.dangerScanFromMs <= static_cast<uint64_t>(interval)) {
    return;
  }
  // The count goes on, so the scan comes as soon as the dog is back in
  // range or out of its fight.
  if (!manager.inWhistleRange || manager.behavior->isInCombat()) {
    return;
  }
  manager.dangerScanFromMs = manager.clock.nowMs;
  if (manager.calmStopwatch.isStarted() &&
      manager.calmStopwatch.elapsedSeconds() < calmTimeout.of(*metaData)) {
    return;
  }
  manager.calmStopwatch.stop();

  // The companion itself may be of a dangerous kind: it is no danger to
  // warn of or go for.
  const int32_t danger = nearestDanger(
      playerPed, metaDistance(metakey::kAmbientDangersDetectionRadius), manager.companionPed);
  if (danger == 0) {
    return;
  }
  const float toPlayer = distanceBetween(danger, playerPed);
  const float toCompanion = distanceBetween(manager.companionPed, danger);
  if (isSnake(danger)) {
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
