// The satchel: inventory identifiers, item counts, removal, the item's name
// as a game text, and the feed notification.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {
namespace {

// The count query answers a 32-bit integer; the upper half of its slot is
// whatever the game left there, never zero.
constexpr uint64_t kCountSlotJunk = 0xA5A5A5A500000000ull;

// An item without a recorded name gets a placeholder built from its hash, padded to eight
// upper-case digits. Item 0x1F becomes "<item 0x0000001F>", which is 17 characters and a
// terminator, so the 24-byte buffer holds any 32-bit hash.
std::string itemName(const InventoryState& inventory, uint32_t item) {
  auto it = inventory.itemNames.find(item);
  if (it != inventory.itemNames.end()) {
    return it->second;
  }
  char text[24];
  std::snprintf(text, sizeof text, "<item 0x%08" PRIX32 ">", item);
  return text;
}

// Reads a slot as the address of a terminated string and copies the text, so the record does not
// depend on the script's buffer staying alive. A null address becomes a visible marker.
std::string textAt(uint64_t slot) {
  const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
  return text == nullptr ? std::string("<null>") : std::string(text);
}

}  // namespace

// Remembers the name beside the hash so that itemName can turn the hash back into text later.
// Amounts add up from 0: giving 3 and then 2 leaves 5.
void InventoryState::give(const std::string& name, int32_t amount, int32_t inventory) {
  const uint32_t item = joaat(name);
  itemNames[item] = name;
  items[inventory][item] += amount;
}

// Looks up with find so that asking creates no entries. An unknown inventory or item counts as 0,
// and a stored amount is returned as it stands, without the clamp the count native applies.
int32_t InventoryState::count(const std::string& name, int32_t inventory) const {
  auto held = items.find(inventory);
  if (held == items.end()) {
    return 0;
  }
  auto it = held->second.find(joaat(name));
  return it == held->second.end() ? 0 : it->second;
}

// The handlers share world.inventory: give() stocks it, the count and removal natives read or
// reduce it, and removals and notifications are appended to lists. They hold world by reference,
// so it must outlive their use.
void registerInventoryNatives(NativeTable& natives, World& world) {
  natives.add(0x13D234A2A3F66E63, "INVENTORY_GET_PED_INVENTORY_ID", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                auto it = world.inventory.pedInventories.find(args.i32(0));
                result.setInt(it == world.inventory.pedInventories.end() ? 0 : it->second);
              });

  // The third argument must be 0; anything else asks about another slot.
  natives.add(0xE787F05DFC977BDE, "INVENTORY_GET_INVENTORY_ITEM_COUNT", 3,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Counted before any lookup, so queries that find nothing are included.
                ++world.inventory.countQueries;
                int32_t count = 0;
                auto held = world.inventory.items.find(args.i32(0));
                if (held != world.inventory.items.end() && args.i32(2) == 0) {
                  auto it = held->second.find(args.u32(1));
                  count = it == held->second.end() ? 0 : std::max(it->second, 0);
                }
                // A count of 3 is answered as 0xA5A5A5A500000003. A caller must take the low 32
                // bits; one that tests the whole slot sees a nonzero value even when the count is
                // 0.
                result.set64(kCountSlotJunk | static_cast<uint32_t>(count));
              });

  natives.add(0xB4158C8C9A3B5DCE, "INVENTORY_REMOVE_INVENTORY_ITEM_WITH_REASON", 4,
              [&world](const NativeArgs& args, NativeResult& result) {
                ItemRemoval removal;
                removal.inventory = args.i32(0);
                removal.item = args.u32(1);
                removal.quantity = args.i32(2);
                removal.reason = args.u32(3);
                // The raw slots are kept beside the converted values, so a record also shows what
                // the 32-bit readings leave out.
                removal.rawInventory = args.raw(0);
                removal.rawItem = args.raw(1);
                removal.rawQuantity = args.raw(2);
                removal.frame = world.frame;
                // Recorded before the stock is checked, so a refused removal is in the list too.
                world.inventory.removals.push_back(removal);
                auto held = world.inventory.items.find(removal.inventory);
                bool removed = false;
                // Removal is all or nothing: with 2 held, asking for 3 takes none and answers
                // false, while asking for 2 leaves an entry of 0 and answers true. The test for a
                // positive quantity matters because subtracting a negative one would add items.
                if (held != world.inventory.items.end() && removal.quantity > 0) {
                  auto it = held->second.find(removal.item);
                  if (it != held->second.end() && it->second >= removal.quantity) {
                    it->second -= removal.quantity;
                    removed = true;
                  }
                }
                result.setBool(removed);
              });

  // The literal-string native's other form: (0, item hash) gives the item's
  // name as a game text.
  natives.addForm(0xFA925AC00EB830B9, 2, [&world](const NativeArgs& args, NativeResult& result) {
    if (args.i32(0) != 0) {
      result.set64(0);
      return;
    }
    result.set64(world.ui.texts.add(itemName(world.inventory, args.u32(1))));
  });

  // Record 1 is four slots, record 2 seven.
  natives.add(0xB249EBCB30DD88E0, "UI_FEED_POST_SAMPLE_TOAST_RIGHT", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                // Both pointers must lead to full records, because slots 0 to 3 of the first and 0
                // to 6 of the second are read.
                const auto* first = args.pointer<const uint64_t>(0);
                const auto* second = args.pointer<const uint64_t>(1);
                FeedNotification shown;
                // Goes through the unsigned type to keep only the low half of the slot, so
                // 0x00000000FFFFFFFF is read as -1.
                shown.durationMs = static_cast<int32_t>(static_cast<uint32_t>(first[0]));
                shown.soundSet = textAt(first[1]);
                shown.negativeSoundSet = textAt(first[2]);
                shown.record1Slot3 = first[3];
                shown.record2Slot0 = second[0];
                // An unknown text value is recorded as a marker instead of stopping the call, so
                // the notification still appears in the list.
                shown.itemText = world.ui.texts.find(second[1]).value_or("<invalid text value>");
                shown.dictionary = textAt(second[2]);
                shown.icon = static_cast<uint32_t>(second[3]);
                shown.record2Slot4 = second[4];
                shown.colour = static_cast<uint32_t>(second[5]);
                shown.record2Slot6 = second[6];
                shown.flag = args.i32(2);
                shown.frame = world.frame;
                world.inventory.feedNotifications.push_back(std::move(shown));
              });
}

}  // namespace sim
