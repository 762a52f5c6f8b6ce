#include "world/inventory.h"

#include "world/game_names.h"
#include "world/player_ped.h"

namespace bm {
namespace {

constexpr uint32_t kRemoveReasonDefault = nameHash("REMOVE_REASON_DEFAULT");
constexpr uint32_t kGreyMid = nameHash("COLOR_GREYMID");

// The game reads both records by address while it shows the notification,
// so they live for the whole run; each call rewrites the slots it uses.
uint64_t feedSounds[4];
uint64_t feedItem[7];

uint64_t address(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

}  // namespace

void removeInventoryItem(int32_t ped, uint32_t item, int32_t quantity, const char* dictionary,
                         uint32_t icon, bool notify) {
  const int32_t inventory = invoke<int32_t>(native::_INVENTORY_GET_INVENTORY_ID_FROM_PED, ped);
  // The game reads these three as 64-bit signed numbers.
  invoke(native::_INVENTORY_REMOVE_INVENTORY_ITEM_WITH_ITEMID, signExtended(inventory),
         signExtended(static_cast<int32_t>(item)), signExtended(quantity), kRemoveReasonDefault);
  if (ped != playerPed || !notify) {
    return;
  }
  feedSounds[0] = static_cast<uint32_t>(kFeedNotificationMs);
  feedSounds[1] = address("Transaction_Feed_Sounds");
  feedSounds[2] = address("Transaction_Negative");
  feedSounds[3] = 0;

  feedItem[0] = 0;
  // The literal text's builder, given (0, item hash), names an item.
  feedItem[1] = invoke<GameText>(native::VAR_STRING, 0, item).value;
  feedItem[2] = address(dictionary);
  feedItem[3] = icon != 0 ? icon : item;
  feedItem[4] = 1;
  feedItem[5] = kGreyMid;
  feedItem[6] = 0;
  invoke(native::_UI_FEED_POST_SAMPLE_TOAST_RIGHT,
         gameReadsSlots(feedSounds, 4, textSlot(1) | textSlot(2)),
         gameReadsSlots(feedItem, 7, textSlot(2)), 1);
}

}  // namespace bm
