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

// When a search of the peds around last ran, on the manager's game clock.
struct SearchPace {
  bool ran = false;
  uint64_t lastMs = 0;
  bool due(uint64_t nowMs, uint64_t pauseMs) const { return !ran || nowMs - lastMs >= pauseMs; }
  void mark(uint64_t nowMs) {
    ran = true;
    lastMs = nowMs;
  }
};

// The search for a ped who fights the player runs at most twice a second in
// a fight (a crowd beyond the radius is listed and measured at each search)
// and once a second while none runs.
inline constexpr uint64_t kGunfightSearchPauseMs = 500;
inline constexpr uint64_t kQuietGunfightSearchPauseMs = 1000;

// The dog's part in a gunfight of the player's: whom it goes for, whether
// it has joined this fight (it goes back to following at the end), and the
// pace of the two searches (kept from one fight to the next).
struct GunfightState {
  int32_t target = 0;
  bool joined = false;
  SearchPace inFight;
  SearchPace quiet;
};

}  // namespace bm
