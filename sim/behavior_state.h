// World state behind the companion's orders beyond tasks: the player's
// interactions with animals, and changes a test schedules for a given frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct World;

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
