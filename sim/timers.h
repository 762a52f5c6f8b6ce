// The script's two millisecond timers, TIMERA and TIMERB.
#pragma once

#include <cstdint>

namespace sim {

// One of the game's millisecond timers: game time since it was last set.
struct GameTimer {
  uint64_t setAtMs = 0;
  int32_t setTo = 0;
  int resets = 0;
  int32_t value(uint64_t nowMs) const { return setTo + static_cast<int32_t>(nowMs - setAtMs); }
};

struct TimerState {
  GameTimer a;
  GameTimer b;
};

}  // namespace sim
