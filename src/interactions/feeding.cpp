#include "interactions/feeding.h"

#include <string>

#include "companion/companion_manager.h"
#include "companion/tutorials.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "world/game_names.h"
#include "world/inventory.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

constexpr int32_t kBegDurationMs = 12000;

bool playerCarries() {
  return ask<bool, native::IS_PED_CARRYING_SOMETHING>(playerPed);
}

struct FoundFood {
  bool available = false;
  uint32_t item = 0;
  uint32_t icon = 0;
};

FoundFood findFood() {
  FoundFood food;
  const int32_t inventory =
      invoke<int32_t>(native::_INVENTORY_GET_INVENTORY_ID_FROM_PED, playerPed);
  for (const ProvisionEntry& row : provisionTable) {
    // The count is a 32-bit integer; the upper half of the slot is not
    // part of the answer.
    if (invoke<int32_t>(native::_INVENTORY_GET_INVENTORY_ITEM_COUNT_WITH_ITEMID, inventory,
                        row.item, 0) != 0) {
      food.available = true;
      food.item = row.item;
      food.icon = row.icon;
      return food;
    }
  }
  food.available = playerCarries() && isEdibleCarcass(carriedEntity(playerPed));
  return food;
}

// The carried entity decides over the satchel: a player who carries
// something offers it, edible or not.
bool feed(CompanionManager& manager, const FoundFood& food) {
  if (playerCarries()) {
    if (!manager.behavior->eatCarcass(playerPed)) {
      return false;
    }
    writeLog("dog has been fed with hunted prey");
    return true;
  }
  Prompt& feedPrompt = *manager.prompts.get(PromptId::Feed);
  feedPrompt.setEnabled(false);
  const bool ate = manager.behavior->feedItem(food.item, food.icon);
  feedPrompt.setEnabled(true);
  if (!ate) {
    return false;
  }
  writeLog("dog has been fed with inventory item: " +
           std::to_string(static_cast<int32_t>(food.icon)));
  return true;
}

}  // namespace

void updateFeedPrompt(CompanionManager& manager) {
  Prompt& feedPrompt = *manager.prompts.get(PromptId::Feed);
  Prompt& praisePrompt = *manager.prompts.get(PromptId::Praise);
  const FoundFood food = findFood();
  if (!food.available) {
    praisePrompt.show();
    feedPrompt.hide();
    return;
  }
  if (!manager.behavior->isBegging() && playerCarries()) {
    manager.behavior->beg(kBegDurationMs, carriedEntity(playerPed));
    showTutorial(tutorial::kCompanionMeal);
  }
  feedPrompt.show();
  praisePrompt.hide();
  if (!feedPrompt.isCompleted()) {
    return;
  }
  // A meal that did not happen leaves the core as it was, so the player
  // sees the prompt again and can try once more.
  if (!feed(manager, food)) {
    writeLog("dog did not eat");
    return;
  }
  companionData->setInt(dogkey::kHealthCore, kFullHealthCore);
  companionData->save(false);
  awardBondPoints(manager, BondReason::Feed);
}

}  // namespace bm
