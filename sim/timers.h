// The game's clocks beside the frame clock: the shift a test gives the game
// timer (GET_GAME_TIMER stepping back or jumping, as after a save is
// loaded), and the running script thread's two millisecond timers, TIMERA
// and TIMERB. The plug-in calls neither thread timer: every script the host
// runs reads and resets the same pair, so another script may reset them at
// any time. Their natives are answered only once a test starts such a script.
#pragma once

#include <cstdint>

namespace sim {

class Game;
class NativeTable;
struct World;

// One of the thread's millisecond timers: game time since it was last set.
struct GameTimer {
  uint64_t setAtMs = 0;
  int32_t setTo = 0;
  int resets = 0;
  int32_t value(uint64_t nowMs) const { return setTo + static_cast<int32_t>(nowMs - setAtMs); }
};

struct TimerState {
  GameTimer a;
  GameTimer b;
  // Added to the game clock in GET_GAME_TIMER's answers.
  int64_t gameTimerShiftMs = 0;
};

// The thread timers' natives (not in the plug-in's catalogue).
namespace thread_timer {
inline constexpr uint64_t kTimerA = 0x83666F9FB8FEBD4B;
inline constexpr uint64_t kTimerB = 0xC9D9444186B5A374;
inline constexpr uint64_t kSetTimerA = 0xC1B1E9A034A63A62;
inline constexpr uint64_t kSetTimerB = 0x5AE11BC36633DE4E;
}  // namespace thread_timer

void registerThreadTimerNatives(NativeTable& natives, World& world);

// Another script beside the plug-in, on a fiber of its own, that sets both
// thread timers to 0 in every frame, as a script timing itself with them
// would; registers the timers' natives.
void startTimerResettingScript(Game& game);

}  // namespace sim
