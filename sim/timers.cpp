/*
 * Puts the script's timer natives straight onto the two records in the world; nothing ticks them,
 * as each read works the value out from the current game time.
 */
#include "sim/timers.h"

#include "sim/natives.h"

namespace sim {

void registerTimerNatives(NativeTable& natives, World& world) {
  natives.add(native::TIMERB, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.timers.b.value(world.gameTimeMs));
  });
  natives.add(native::SETTIMERB, [&world](const NativeArgs& args, NativeResult&) {
    GameTimer& timer = world.timers.b;
    // A timer set to 500 at 1000 ms reads 533 at 1033 ms; resets carries on from the old record.
    timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
  });
  natives.add(native::TIMERA, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.timers.a.value(world.gameTimeMs));
  });
  natives.add(native::SETTIMERA, [&world](const NativeArgs& args, NativeResult&) {
    GameTimer& timer = world.timers.a;
    timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
  });
}

}  // namespace sim
