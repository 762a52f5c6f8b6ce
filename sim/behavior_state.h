// World state behind the companion's orders beyond tasks: inventories and
// the feed notifications, the player's interactions with animals, and
// changes a test schedules for a given frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct World;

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

  void give(int32_t inventory, uint32_t item, int64_t count);
  int64_t count(int32_t inventory, uint32_t item) const;
};

// An interaction the player starts with an animal, like patting it.
struct Interaction {
  int32_t ped = 0;
  int32_t target = 0;
  uint32_t interaction = 0;
  int32_t arg3 = 0;
  int32_t arg4 = 0;
  uint64_t startMs = 0;
  // The game let it happen (a living animal); the feed check reads this.
  bool accepted = false;
};

struct InteractionState {
  std::vector<Interaction> started;
  // The game refuses every interaction (the animal shied away).
  bool refuseAll = false;
  // The feed check answers in the low 32 bits; the high half of its slot is
  // whatever the game left there.
  uint32_t resultHighHalf = 0xA5A5A5A5u;

  const Interaction* latestOf(int32_t ped) const;
};

// Changes to the world that a test wants at a given frame, applied at the
// start of that frame, before the script runs.
class ScheduledChanges {
 public:
  void at(uint64_t frame, std::function<void(World&)> change);
  void applyDue(World& world);
  std::size_t pending() const { return changes_.size(); }

 private:
  std::multimap<uint64_t, std::function<void(World&)>> changes_;
};

}  // namespace sim
