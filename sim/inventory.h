// The game's inventories: the items each holds, their display names, the
// removals scripts ask for and the feed notifications shown for an item.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// The player's inventory, as the game numbers it.
inline constexpr int32_t kPlayerInventory = 1;

struct InventoryRemoval {
  int32_t inventory = 0;
  int64_t item = 0;
  int64_t quantity = 0;
  uint32_t reason = 0;
  bool removed = false;
  uint64_t frame = 0;
};

// The two records the game reads to show an item's feed notification.
struct FeedNotification {
  int32_t duration = 0;
  std::string soundSet;
  std::string negativeSoundSet;
  std::string itemText;
  std::string textureDictionary;
  uint32_t icon = 0;
  int32_t record2Slot4 = 0;
  uint32_t colour = 0;
  int32_t flag = 0;
  uint64_t frame = 0;
};

struct InventoryState {
  // Items by inventory, keyed as the game reads them: the 32-bit item hash
  // sign-extended to 64 bits.
  std::map<int32_t, std::map<int64_t, int64_t>> items;
  // Display names of items, by their 32-bit hash.
  std::map<uint32_t, std::string> labels;
  std::vector<InventoryRemoval> removals;
  std::vector<FeedNotification> notifications;
  // Item count queries answered.
  int countQueries = 0;

  void give(int32_t inventory, uint32_t item, int64_t count);
  int64_t count(int32_t inventory, uint32_t item) const;
  // The display name the text builder gives an item.
  const std::string& label(uint32_t item) const;
};

}  // namespace sim
