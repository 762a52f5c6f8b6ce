#include "companion/presence.h"

#include <algorithm>
#include <string>

#include "behavior/ped_orders.h"
#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/health_core.h"
#include "companion/tutorials.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/messages.h"
#include "world/player_ped.h"
#include "world/vector_math.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

constexpr uint32_t kCompanionBlipKind = nameHash("BLIP_STYLE_COMPANION");
constexpr uint32_t kCompanionBlipModifier = nameHash("BLIP_MODIFIER_COMPANION_DOG");
constexpr int32_t kRestoreSearchCapacity = 20;
constexpr int32_t kFirstRespawnPauseSeconds = 10;
constexpr int32_t kLongestRespawnPauseSeconds = 60;

// A failed spawn leaves the manager alone and the record untouched; the
// next try waits, longer after each failure, so a model that never loads
// does not stall every tick in the model wait.
void noteSpawnFailure(CompanionManager& manager) {
  // The first failure sets 10 seconds and later ones double it up to the limit: 10, 20, 40, then
  // 60, since 80 is cut down. Only the first is logged.
  if (!manager.respawnPending) {
    writeLog("companion could not be spawned, trying again later");
    manager.respawnPending = true;
    manager.respawnPauseSeconds = kFirstRespawnPauseSeconds;
  } else {
    manager.respawnPauseSeconds =
        std::min(manager.respawnPauseSeconds * 2, kLongestRespawnPauseSeconds);
  }
  // The pause counts from this failure, not from the first one.
  manager.respawnStopwatch.start();
}

// The marker carries the dog's own name; a record without one, the default.
void showCompanionBlip(CompanionManager& manager, const std::string& name) {
  manager.companionBlip = createEntityBlip(manager.companionPed, kCompanionBlipKind);
  setBlipName(manager.companionBlip,
              (name.empty() ? langData->getText(langkey::kDefaultBlipName) : name).c_str());
  invoke(native::BLIP_ADD_MODIFIER, manager.companionBlip, kCompanionBlipModifier);
}

// setupCompanion() makes a new behaviour without giving it the name, so this has to follow it. An
// empty name is not passed on.
void restoreSavedName(CompanionManager& manager) {
  const std::string name = companionData->getText(dogkey::kName);
  if (!name.empty()) {
    manager.behavior->setName(name.c_str());
  }
}

}  // namespace

CompanionRecord savedCompanionRecord() {
  return CompanionRecord{companionData->getInt(dogkey::kMaxHealth), savedHealthCore(),
                         companionData->getText(dogkey::kName)};
}

void setupCompanion(CompanionManager& manager, int32_t ped, const CompanionRecord& record) {
  const bool invincible = settingOn(SettingSwitch::InvincibleDog);
  const bool showBlip = settingOn(SettingSwitch::ShowBlip);
  auto behavior = std::make_unique<CompanionBehavior>(ped);

  int32_t group = invoke<int32_t>(native::GET_PED_GROUP_INDEX, playerPed);
  if (invoke<int32_t>(native::DOES_GROUP_EXIST, group) == 0) {
    group = invoke<int32_t>(native::CREATE_GROUP, 0);
    invoke(native::SET_PED_AS_GROUP_LEADER, playerPed, group, 1);
  }

  invoke(native::SET_ENTITY_AS_MISSION_ENTITY, ped, 1, 0);
  invoke(native::SET_PED_AS_GROUP_MEMBER, ped, group);
  invoke(native::SET_PED_CAN_BE_TARGETTED_BY_PLAYER, ped, playerIndex(), 0);
  invoke(native::SET_PED_RELATIONSHIP_GROUP_HASH, ped,
         invoke<int32_t>(native::GET_PED_RELATIONSHIP_GROUP_HASH, playerPed));
  invoke(native::DECOR_SET_INT, ped, kCompanionValue, 1);
  invoke(native::SET_PED_CONFIG_FLAG, ped, 154, 1);
  invoke(native::SET_ANIMAL_TUNING_BOOL_PARAM, ped, 44, 0);
  invoke(native::SET_ANIMAL_TUNING_BOOL_PARAM, ped, 32, 1);
  for (int32_t setting : {74, 80, 115, 117, 119}) {
    invoke(native::SET_ANIMAL_TUNING_FLOAT_PARAM, ped, setting, 1.0f);
  }
  invoke(native::SET_ANIMAL_TUNING_FLOAT_PARAM, ped, kFollowTuningSetting, kFollowTuningValue);

  invoke(native::SET_ENTITY_MAX_HEALTH, ped, record.maxHealth);
  healToFull(ped);
  invoke(native::DECOR_SET_INT, ped, kHealthCoreValue, record.healthCore);
  invoke(native::SET_ENTITY_PROOFS, ped, 8, 0);
  if (invincible) {
    invoke(native::SET_ENTITY_INVINCIBLE, ped, 1);
  }

  invoke(native::_SET_PED_SCENT, ped, 0.0f);
  // The first danger scan comes an interval after the set-up. The reading
  // also takes in the time without a companion, so none of it counts as
  // time in the whistling range.
  readGameClock(manager.clock);
  manager.dangerScanFromMs = manager.clock.nowMs;

  // Each prompt of the previous set is given back to the game as its new
  // one is made, so respawns do not pile up registered prompts.
  manager.prompts.makeCompanionSet(ped, record.name.c_str());

  // The previous ped's behaviour and task go with it.
  manager.companionPed = ped;
  manager.currentTask.reset();
  manager.behavior = std::move(behavior);
  manager.lowHealthHintShown = false;
  manager.gunfight = GunfightState{};
  manager.madeInvincible = invincible;
  manager.healthCoreOnPed = record.healthCore;
  manager.companionBlip = 0;
  if (showBlip) {
    showCompanionBlip(manager, record.name);
  }
  manager.lastHealth = static_cast<float>(invoke<int32_t>(native::GET_ENTITY_HEALTH, ped));
  manager.coreHud.setPed(ped);
}

// Returns the new ped, or 0 when none could be spawned. Only the body and its outfit are made
// here; the caller still has to run setupCompanion().
int32_t spawnSavedCompanion(CompanionManager&) {
  const Vector3 point = add(playerPosition(), entityForward(playerPed));
  Vector3 position = findPlacementNear(point);
  // No place found: in front of the player rather than at the world's origin.
  if (isZero(position)) {
    position = point;
  }
  const int32_t ped =
      spawnPed(static_cast<uint32_t>(companionData->getInt(dogkey::kModel)), position);
  if (ped == 0) {
    return 0;
  }
  invoke(native::_EQUIP_META_PED_OUTFIT_PRESET, ped, companionData->getInt(dogkey::kPresetIndex),
         0);
  return ped;
}

// Both an empty model and a model of 0 mean that no companion is saved. The text is tested first,
// so an empty one is not read as a number.
bool hasSavedCompanion() {
  return !companionData->getText(dogkey::kModel).empty() &&
         companionData->getInt(dogkey::kModel) != 0;
}

void restoreCompanion(CompanionManager& manager) {
  if (!hasSavedCompanion()) {
    return;
  }
  repairSavedCompanion(*companionData, *metaData);
  // A core beyond 0 to 100 (say 1000) is saved within it.
  if (!companionData->getText(dogkey::kHealthCore).empty()) {
    companionData->setInt(dogkey::kHealthCore, savedHealthCore());
    companionData->save(false);
  }
  const CompanionRecord record = savedCompanionRecord();
  int32_t ped = 0;
  for (int32_t candidate : pedsAround(playerPed, kRestoreSearchCapacity, kNoRadiusLimit, true)) {
    if (isDead(candidate)) {
      continue;
    }
    if (candidate != 0 && invoke<int32_t>(native::DECOR_GET_INT, candidate, kCompanionValue) == 1) {
      ped = candidate;
      break;
    }
  }
  if (ped == 0) {
    ped = spawnSavedCompanion(manager);
  }
  if (ped == 0) {
    noteSpawnFailure(manager);
    return;
  }
  setupCompanion(manager, ped, record);
  restoreSavedName(manager);
}

void applyReloadedSettings(CompanionManager& manager) {
  if (manager.companionPed == 0 || manager.behavior == nullptr) {
    return;
  }
  manager.prompts.makeCompanionSet(manager.companionPed,
                                   companionData->getText(dogkey::kName).c_str());
  const bool wanted = settingOn(SettingSwitch::ShowBlip);
  if (wanted && manager.companionBlip == 0) {
    showCompanionBlip(manager, companionData->getText(dogkey::kName));
  } else if (!wanted && manager.companionBlip != 0) {
    removeBlip(manager.companionBlip);
    manager.companionBlip = 0;
  }
}

void retrySavedCompanion(CompanionManager& manager) {
  if (!manager.respawnPending) {
    return;
  }
  // The record may have been emptied during the pause; then there is nothing left to try for.
  if (!hasSavedCompanion()) {
    manager.respawnPending = false;
    return;
  }
  if (manager.respawnStopwatch.elapsedSeconds() < manager.respawnPauseSeconds) {
    return;
  }
  CompanionRecord record;
  try {
    record = savedCompanionRecord();
  } catch (...) {
    // Every further try would fail in the same way.
    manager.respawnPending = false;
    throw;
  }
  const int32_t ped = spawnSavedCompanion(manager);
  if (ped == 0) {
    noteSpawnFailure(manager);
    return;
  }
  // Ends the series of failures, so a later one starts again at 10 seconds.
  manager.respawnPending = false;
  setupCompanion(manager, ped, record);
  restoreSavedName(manager);
}

// Replaces a dog whose ped no longer exists with a new one from the record. If the spawn fails,
// the manager is left with no ped and retrySavedCompanion() takes over.
void respawnVanishedCompanion(CompanionManager& manager) {
  removeBlip(manager.companionBlip);
  // The ped is gone whatever comes next.
  manager.companionPed = 0;
  const CompanionRecord record = savedCompanionRecord();
  const int32_t ped = spawnSavedCompanion(manager);
  if (ped == 0) {
    noteSpawnFailure(manager);
    return;
  }
  setupCompanion(manager, ped, record);
  // A fresh ped knows nothing of a rename; without this the dog would come
  // back nameless until the next start-up.
  restoreSavedName(manager);
}

// Death is final: clearing the record here means that no respawn follows.
void onCompanionDied(CompanionManager& manager) {
  postHint(langData->getText(langkey::kCompanionDied), 5000);
  writeLog("companion died");
  clearCompanion(manager);
}

void clearCompanion(CompanionManager& manager) {
  // The calls on the ped come before companionPed is set to 0, as they need its number. Taking the
  // mark off keeps restoreCompanion() from claiming this dog again.
  invoke(native::DECOR_SET_INT, manager.companionPed, kCompanionValue, 0);
  // Only invincibility given by setupCompanion() is taken back. The flag is used because the
  // setting may have changed since.
  if (manager.madeInvincible) {
    invoke(native::SET_ENTITY_INVINCIBLE, manager.companionPed, 0);
  }
  manager.madeInvincible = false;
  manager.companionPed = 0;
  manager.respawnPending = false;
  removeBlip(manager.companionBlip);

  // The empty model is what makes hasSavedCompanion() false from now on, and saving carries that
  // over to the next start.
  companionData->setText(dogkey::kModel, "");
  companionData->setText(dogkey::kName, "");
  companionData->setText(dogkey::kBondingLevel, "");
  companionData->setText(dogkey::kMaxHealth, "");
  companionData->setText(dogkey::kBondingPoints, "");
  companionData->save(false);

  manager.prompts.releaseAll();
  writeLog("companion has been cleared");
}

}  // namespace bm
