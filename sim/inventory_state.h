// The player's satchel as the game keeps it: inventories by identifier with
// item counts, the names the game shows for items, every removal with its
// reason, and the feed notifications the plug-in asked for, decoded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

inline constexpr int32_t kPlayerInventoryId = 1;

struct ItemRemoval {
  int32_t inventory = 0;
  uint32_t item = 0;
  int32_t quantity = 0;
  uint32_t reason = 0;
  // The three 64-bit slots as pushed (the game reads them sign-extended).
  uint64_t rawInventory = 0;
  uint64_t rawItem = 0;
  uint64_t rawQuantity = 0;
  uint64_t frame = 0;
};

struct FeedNotification {
  // Record 1.
  int32_t durationMs = 0;
  std::string soundSet;
  std::string negativeSoundSet;
  uint64_t record1Slot3 = 0;
  // Record 2.
  uint64_t record2Slot0 = 0;
  std::string itemText;
  std::string dictionary;
  uint32_t icon = 0;
  uint64_t record2Slot4 = 0;
  uint32_t colour = 0;
  uint64_t record2Slot6 = 0;
  int32_t flag = 0;
  uint64_t frame = 0;
};

struct InventoryState {
  // Peds with an inventory; the player's is there from the start.
  std::map<int32_t, int32_t> pedInventories{{0x1001, kPlayerInventoryId}};
  std::map<int32_t, std::map<uint32_t, int32_t>> items;
  // What the game calls each item (its name hash otherwise).
  std::map<uint32_t, std::string> itemNames;
  std::vector<ItemRemoval> removals;
  std::vector<FeedNotification> feedNotifications;
  int countQueries = 0;

  // Puts count of the named item into the player's satchel (and names it).
  void give(const std::string& itemName, int32_t count, int32_t inventory = kPlayerInventoryId);
  int32_t count(const std::string& itemName, int32_t inventory = kPlayerInventoryId) const;
};

}  // namespace sim
