// The plug-in's own millisecond clock, kept from the game timer. Every
// interval of the game's time (the danger scan, the core drain, the bond's
// time in range and its praise pause) is measured on it, never on the script
// thread's timers, which any other script may reset. The game timer is read
// once a tick; a step back or a jump of more than a minute between two
// readings (a save loaded, a debugger, another process's clock) adds
// nothing, and counting goes on from the new reading, so the clock never
// goes back and never leaps.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

inline constexpr uint32_t kLongestGameTimerStepMs = 60000;

// Milliseconds of the game timer from `earlier` to `later`, bounded: a step
// back or a jump of more than a minute counts as 0. The timer's wrap past
// 2^32 is a step forward like any other.
inline uint32_t boundedElapsedMs(uint32_t earlier, uint32_t later) {
  const uint32_t elapsed = later - earlier;
  return elapsed <= kLongestGameTimerStepMs ? elapsed : 0;
}

struct GameClock {
  bool started = false;
  uint32_t lastReadingMs = 0;
  // Milliseconds counted since the first reading.
  uint64_t nowMs = 0;
  // What the last reading added.
  uint32_t stepMs = 0;
};

// Takes a reading of the game timer into the clock.
inline void advanceGameClock(GameClock& clock, uint32_t readingMs) {
  clock.stepMs = clock.started ? boundedElapsedMs(clock.lastReadingMs, readingMs) : 0;
  clock.started = true;
  clock.lastReadingMs = readingMs;
  clock.nowMs += clock.stepMs;
}

inline void readGameClock(GameClock& clock) {
  advanceGameClock(clock, invoke<uint32_t>(native::GET_GAME_TIMER));
}

}  // namespace bm
