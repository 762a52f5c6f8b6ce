// The interactions peds start with animals, like the player patting one.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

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

}  // namespace sim
