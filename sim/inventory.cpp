/*
 * Keeps item counts per inventory and answers the natives that look up, count and remove items or
 * post a feed notification. Items are keyed by their hash sign-extended to 64 bits, so each path
 * to the map must form the key the same way. Removals and notifications are also logged with their
 * frame for later inspection.
 */
#include "sim/inventory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/natives.h"

namespace sim {
namespace {

// Fills the upper half of a count result, so a script that reads all 64 bits gets a wrong number
// instead of passing by luck.
constexpr uint64_t kSlotJunk = 0xA5A5A5A500000000ull;

}  // namespace

void InventoryState::give(int32_t inventory, uint32_t item, int64_t count) {
  // The cast to a signed type makes the key sign-extend: 0x80000001 is stored under
  // 0xFFFFFFFF80000001. Missing inventories and items are created at zero before the count is
  // added.
  items[inventory][static_cast<int32_t>(item)] += count;
}

// Looks up with find, so asking about an unknown inventory or item gives 0 without creating an
// entry.
int64_t InventoryState::count(int32_t inventory, uint32_t item) const {
  auto held = items.find(inventory);
  if (held == items.end()) {
    return 0;
  }
  auto it = held->second.find(static_cast<int32_t>(item));
  return it == held->second.end() ? 0 : it->second;
}

const std::string& InventoryState::label(uint32_t item) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string unnamed = "<unnamed item>";
  auto it = labels.find(item);
  return it != labels.end() ? it->second : unnamed;
}

void registerInventoryNatives(NativeTable& natives, World& world) {
  natives.add(native::_INVENTORY_GET_INVENTORY_ID_FROM_PED,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->inventory : 0);
              });

  // The game reads the inventory, the item and the quantity as 64-bit
  // signed values: a 32-bit item hash with its top bit set must come
  // sign-extended to name the item.
  natives.add(native::_INVENTORY_REMOVE_INVENTORY_ITEM_WITH_ITEMID,
              [&world](const NativeArgs& args, NativeResult&) {
                InventoryRemoval removal;
                removal.inventory = static_cast<int32_t>(static_cast<int64_t>(args.raw(0)));
                removal.item = static_cast<int64_t>(args.raw(1));
                removal.quantity = static_cast<int64_t>(args.raw(2));
                removal.reason = args.u32(3);
                removal.frame = world.frame;
                auto held = world.inventories.items.find(removal.inventory);
                // Compares the full slot with its narrowed copy: 0x100000001 narrows to 1 but does
                // not equal it, so nothing is taken from inventory 1. Zero and negative quantities
                // are turned away too.
                if (static_cast<int64_t>(args.raw(0)) == removal.inventory &&
                    held != world.inventories.items.end() && removal.quantity > 0) {
                  auto item = held->second.find(removal.item);
                  // Removal is all or nothing: asking for 5 when 3 are held leaves 3. An item that
                  // reaches zero keeps its entry.
                  if (item != held->second.end() && item->second >= removal.quantity) {
                    item->second -= removal.quantity;
                    removal.removed = true;
                  }
                }
                // Refused requests are logged as well, with removed left false.
                world.inventories.removals.push_back(removal);
              });

  natives.add(native::_UI_FEED_POST_SAMPLE_TOAST_RIGHT,
              [&world](const NativeArgs& args, NativeResult&) {
                // The caller's two records must be readable for 32 and 56 bytes. They are copied
                // at once, so the log keeps no pointer into the script's memory.
                uint64_t first[4];
                uint64_t second[7];
                std::memcpy(first, args.pointer<const void>(0), sizeof first);
                std::memcpy(second, args.pointer<const void>(1), sizeof second);
                const auto text = [](uint64_t slot) { return textOr(textInSlot(slot)); };
                FeedNotification shown;
                // Only the low 32 bits count, read as signed: a slot of 0x00000000FFFFFFFF gives
                // -1.
                shown.duration = static_cast<int32_t>(static_cast<uint32_t>(first[0]));
                shown.soundSet = text(first[1]);
                shown.negativeSoundSet = text(first[2]);
                // This slot is a key into the world's text table, not a string slot like its
                // neighbours; an unknown key shows up as the placeholder.
                shown.itemText = world.ui.texts.find(second[1]).value_or("<invalid text value>");
                shown.textureDictionary = text(second[2]);
                shown.icon = static_cast<uint32_t>(second[3]);
                shown.record2Slot4 = static_cast<int32_t>(static_cast<uint32_t>(second[4]));
                shown.colour = static_cast<uint32_t>(second[5]);
                shown.flag = args.i32(2);
                shown.frame = world.frame;
                world.inventories.notifications.push_back(std::move(shown));
              });

  // The count is a 32-bit integer; the upper half of the slot is whatever
  // the game left there, never zero. The third argument must be 0.
  natives.add(native::_INVENTORY_GET_INVENTORY_ITEM_COUNT_WITH_ITEMID,
              [&world](const NativeArgs& args, NativeResult& result) {
                ++world.inventories.countQueries;
                const int64_t count =
                    args.i32(2) == 0 ? world.inventories.count(args.i32(0), args.u32(1)) : 0;
                // The clamp stops a negative count from appearing as a huge unsigned one. A count
                // of 5 comes back as 0xA5A5A5A500000005.
                result.set64(kSlotJunk | static_cast<uint32_t>(std::max<int64_t>(count, 0)));
              });
}

}  // namespace sim
