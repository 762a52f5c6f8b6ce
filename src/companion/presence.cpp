// The companion in the world: a ped becomes the companion, the saved
// companion is brought back or spawned again, and the companion is given up.
#include <algorithm>
#include <string>

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/tutorials.h"
#include "host/messages.h"
#include "host/player_ped.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/vector_math.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

constexpr NativeHash kGroupExistsNative = 0x7C6B0C22F9F40BBE;
constexpr NativeHash kCreateGroupNative = 0x90370EBE0FEE1A3D;
constexpr NativeHash kSetGroupLeaderNative = 0x2A7819605465FBCE;
constexpr NativeHash kCompanionSetupFlagNative = 0xDC19C288082E586E;
constexpr NativeHash kSetPedOwnerNative = 0x66B57B72E0836A76;
constexpr NativeHash kPlayerRelationshipValueNative = 0x7DBDD04862D95F04;
constexpr NativeHash kSetRelationshipValueNative = 0xC80A74AC829DDD92;
constexpr NativeHash kPedConfigFlagNative = 0x1913FE4CBF41C463;
constexpr NativeHash kPedResetFlagNative = 0x9FF1E042FA597187;
constexpr NativeHash kPedLodNative = 0xFAEE099C6F890BB8;
constexpr NativeHash kBlipModifierNative = 0x662D364ABF16DE2F;
constexpr NativeHash kPedStaminaNative = 0x01B21B81865E2A1F;
constexpr NativeHash kResetScanTimerNative = 0xC1B1E9A034A63A62;
constexpr NativeHash kOutfitPresetNative = 0x77FF8D35EEC6BBC4;

constexpr uint32_t kCompanionBlipKind = 422991367;
constexpr uint32_t kCompanionBlipModifier = 194242067;
constexpr int32_t kRestoreSearchCapacity = 20;
constexpr int32_t kFirstRespawnPauseSeconds = 10;
constexpr int32_t kLongestRespawnPauseSeconds = 60;

// A failed spawn leaves the manager alone and the record untouched; the
// next try waits, longer after each failure, so a model that never loads
// does not stall every tick in the model wait.
void noteSpawnFailure(CompanionManager& manager) {
  if (!manager.respawnPending) {
    writeLog("companion could not be spawned, trying again later");
    manager.respawnPending = true;
    manager.respawnPauseSeconds = kFirstRespawnPauseSeconds;
  } else {
    manager.respawnPauseSeconds =
        std::min(manager.respawnPauseSeconds * 2, kLongestRespawnPauseSeconds);
  }
  manager.respawnStopwatch.start();
}

void restoreSavedName(CompanionManager& manager) {
  const std::string name = companionData->getText(dogkey::kName);
  if (!name.empty()) {
    manager.behavior->setName(name.c_str());
  }
}

}  // namespace

void setupCompanion(CompanionManager& manager, int32_t ped) {
  int32_t group = invoke<int32_t>(kPlayerGroupNative, playerPed);
  if (invoke<int32_t>(kGroupExistsNative, group) == 0) {
    group = invoke<int32_t>(kCreateGroupNative, 0);
    invoke(kSetGroupLeaderNative, playerPed, group, 1);
  }

  manager.companionPed = ped;
  // The previous ped's behaviour and task go with it.
  manager.currentTask.reset();
  manager.behavior = std::make_unique<CompanionBehavior>(ped);
  manager.lowHealthHintShown = false;
  // Time without a companion is no time in its whistling range.
  manager.bond.sampled = false;

  invoke(kCompanionSetupFlagNative, ped, 1, 0);
  invoke(kJoinGroupNative, ped, group);
  invoke(kSetPedOwnerNative, ped, playerIndex(), 0);
  invoke(kSetRelationshipValueNative, ped,
         invoke<int32_t>(kPlayerRelationshipValueNative, playerPed));
  invoke(kSetEntityValueNative, ped, kCompanionValue, 1);
  invoke(kPedConfigFlagNative, ped, 154, 1);
  invoke(kPedResetFlagNative, ped, 44, 0);
  invoke(kPedResetFlagNative, ped, 32, 1);
  for (int32_t setting : {74, 80, 115, 117, 119}) {
    invoke(kPedFloatSettingNative, ped, setting, 1.0f);
  }
  invoke(kPedFloatSettingNative, ped, 165, 5.0f);

  invoke(kSetMaxHealthNative, ped, companionData->getInt(dogkey::kMaxHealth));
  invoke(kSetHealthNative, ped, invoke<int32_t>(kMaxHealthNative, ped, 0), 0);
  invoke(kSetEntityValueNative, manager.companionPed, kHealthCoreValue,
         companionData->getInt(dogkey::kHealthCore));
  invoke(kPedLodNative, ped, 8, 0);
  if (settingBool("InvincibleDog")) {
    invoke(kInvincibleNative, ped, 1);
  }

  manager.companionBlip = 0;
  if (settingBool("ShowBlip")) {
    manager.companionBlip = createEntityBlip(ped, kCompanionBlipKind);
    setBlipName(manager.companionBlip, langData->getText(langkey::kDefaultBlipName).c_str());
    invoke(kBlipModifierNative, manager.companionBlip, kCompanionBlipModifier);
  }

  invoke(kPedStaminaNative, ped, 0.0f);
  invoke(kResetScanTimerNative, 0);

  // Each prompt of the previous set is given back to the game as its new
  // one is made, so respawns do not pile up registered prompts.
  manager.prompts.makeCompanionSet(ped, companionData->getText(dogkey::kName).c_str());

  manager.lastHealth = static_cast<float>(invoke<int32_t>(kHealthNative, manager.companionPed));
  manager.coreHud.setPed(ped);
}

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
  invoke(kOutfitPresetNative, ped, companionData->getInt(dogkey::kPresetIndex), 0);
  return ped;
}

void restoreCompanion(CompanionManager& manager) {
  if (companionData->getText(dogkey::kModel).empty()) {
    return;
  }
  repairSavedCompanion(*companionData, *metaData);
  int32_t ped = 0;
  for (int32_t candidate : pedsAround(playerPed, kRestoreSearchCapacity, kNoRadiusLimit, true)) {
    if (invoke<bool>(kEntityDeadNative, candidate)) {
      continue;
    }
    if (candidate != 0 && invoke<int32_t>(kGetEntityValueNative, candidate, kCompanionValue) == 1) {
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
  setupCompanion(manager, ped);
  restoreSavedName(manager);
}

void retrySavedCompanion(CompanionManager& manager) {
  if (!manager.respawnPending) {
    return;
  }
  if (companionData->getText(dogkey::kModel).empty()) {
    manager.respawnPending = false;
    return;
  }
  if (manager.respawnStopwatch.elapsedSeconds() < manager.respawnPauseSeconds) {
    return;
  }
  const int32_t ped = spawnSavedCompanion(manager);
  if (ped == 0) {
    noteSpawnFailure(manager);
    return;
  }
  manager.respawnPending = false;
  setupCompanion(manager, ped);
  restoreSavedName(manager);
}

void respawnVanishedCompanion(CompanionManager& manager) {
  removeBlip(manager.companionBlip);
  const int32_t ped = spawnSavedCompanion(manager);
  if (ped == 0) {
    manager.companionPed = 0;
    noteSpawnFailure(manager);
    return;
  }
  setupCompanion(manager, ped);
  // A fresh ped knows nothing of a rename; without this the dog would come
  // back nameless until the next start-up.
  restoreSavedName(manager);
}

void onCompanionDied(CompanionManager& manager) {
  postHint(langData->getText(langkey::kCompanionDied), 5000);
  writeLog("companion died");
  clearCompanion(manager);
}

void clearCompanion(CompanionManager& manager) {
  invoke(kSetEntityValueNative, manager.companionPed, kCompanionValue, 0);
  if (settingBool("InvincibleDog")) {
    invoke(kInvincibleNative, manager.companionPed, 0);
  }
  manager.companionPed = 0;
  manager.respawnPending = false;
  removeBlip(manager.companionBlip);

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
