#include "companion/bonding.h"

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/game_events.h"
#include "companion/presence.h"
#include "companion/tutorials.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

KeptNumber<bool> firstBondHintSeen{tutorial::kBond1};

}  // namespace

void onAnimalInteraction(CompanionManager& manager, int32_t index) {
  if (invoke<int32_t>(native::IS_PED_ON_MOUNT, playerPed) != 0 || manager.companionPed != 0) {
    return;
  }
  uint64_t slots[3] = {};
  if (!readEventData(0, index, slots, 3)) {
    writeLog("WARN: animalInteraction event has no data");
    return;
  }
  const int32_t actor = static_cast<int32_t>(slots[0]);
  const int32_t animal = static_cast<int32_t>(slots[1]);
  const uint32_t interaction = static_cast<uint32_t>(slots[2]);
  if (actor != playerPed || interaction != kDogPatting || !isDog(animal)) {
    return;
  }
  manager.bondingDog = animal;
  // The earlier dog's prompt is given back to the game, not left registered.
  manager.prompts.make(PromptId::Bond, manager.bondingDog).setEnabled(true);
  showTutorial(tutorial::kBond2);
  writeLog("bonding prompt available");
}

void completeBonding(CompanionManager& manager) {
  Prompt* bond = manager.prompts.get(PromptId::Bond);
  if (manager.bondingDog == 0 || bond == nullptr || !bond->isCompleted()) {
    return;
  }
  // A dog that vanished in the frame the bond completed has no model to
  // save: a record of model 0 could never be spawned again.
  const uint32_t model = invoke<bool>(native::DOES_ENTITY_EXIST, manager.bondingDog)
                             ? invoke<uint32_t>(native::GET_ENTITY_MODEL, manager.bondingDog)
                             : 0;
  if (model == 0) {
    writeLog("WARN: the bonded dog is gone");
    manager.prompts.release(PromptId::Bond);
    manager.bondingDog = 0;
    return;
  }
  // The new companion is set up before its record is written: a set-up that
  // fails leaves the record (and a saved companion still to spawn) as it was.
  const CompanionRecord bonded{metaData->getInt(metakey::kBondingMaxHealth), kFullHealthCore,
                               langData->getText(langkey::kDefaultBlipName)};
  const int32_t whistlingRange = metaData->getInt(metakey::kBondingWhistlingRange);
  setupCompanion(manager, manager.bondingDog, bonded);
  writeLog("animal bonded");
  bond->hide();
  manager.bondingDog = 0;
  // A new bond replaces a saved companion that was still waiting to spawn.
  manager.respawnPending = false;
  manager.bond = BondClock{};

  DictDataFile& record = *companionData;
  record.setInt(dogkey::kPresetIndex, kBondingPresetIndex);
  record.setInt(dogkey::kBondingLevel, kFirstBondLevel);
  record.setInt(dogkey::kBondingPoints, 0);
  record.setInt(dogkey::kMaxHealth, bonded.maxHealth);
  record.setInt(dogkey::kWillAttackPredators, 1);
  record.setText(dogkey::kName, bonded.name);
  record.setInt(dogkey::kWhistlingRange, whistlingRange);
  record.setInt(dogkey::kFetchRangeMin, kBondingFetchRangeMin);
  record.setInt(dogkey::kFetchRangeMax, kBondingFetchRangeMax);
  record.setInt(dogkey::kHealthCore, bonded.healthCore);
  record.setInt(dogkey::kModel, static_cast<int32_t>(model));
  record.save(false);
  showTutorial(tutorial::kBond3);
}

void offerFirstBondHint(CompanionManager&) {
  if (firstBondHintSeen.of(*tutorialFlags)) {
    return;
  }
  // 0 is no entity: the player targets nothing.
  const int32_t target = playerTargetEntity();
  if (target != 0 && isDog(target)) {
    showTutorial(tutorial::kBond1);
  }
}

}  // namespace bm
