// The dog's own reactions: it joins the player's fights, waits outside when
// the player goes indoors, and at an interval looks for predators and
// snakes near the player, going for those that come close and warning of
// the others.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

void updateDangerAwareness(CompanionManager& manager);

inline constexpr int32_t kGrowlWarningMs = 10000;
inline constexpr int32_t kBarkWarningMs = 6000;

// The dog's part in a gunfight of the player's: whom it goes for, and
// whether it has joined this fight (it goes back to following at the end).
struct GunfightState {
  int32_t target = 0;
  bool joined = false;
};

}  // namespace bm
