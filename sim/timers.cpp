/*
 * Answers reads and sets of the two thread timers from the pair kept in the world, and supplies a
 * script that zeroes both through those same natives. Nothing ticks: a set stores the game time
 * and a start value, and a read works out the rest.
 */
#include "sim/timers.h"

#include "sim/game.h"
#include "sim/natives.h"

namespace sim {

// The handlers keep a reference to the world, so it must outlive the table. Reads use gameTimeMs
// without gameTimerShiftMs.
void registerThreadTimerNatives(NativeTable& natives, World& world) {
  natives.addUncatalogued(thread_timer::kTimerA, "TIMERA", 0,
                          [&world](const NativeArgs&, NativeResult& result) {
                            result.setInt(world.timers.a.value(world.gameTimeMs));
                          });
  natives.addUncatalogued(thread_timer::kTimerB, "TIMERB", 0,
                          [&world](const NativeArgs&, NativeResult& result) {
                            result.setInt(world.timers.b.value(world.gameTimeMs));
                          });
  natives.addUncatalogued(thread_timer::kSetTimerA, "SETTIMERA", 1,
                          [&world](const NativeArgs& args, NativeResult&) {
                            GameTimer& timer = world.timers.a;
                            // Set to 500 at 2000 ms, the timer reads 800 at 2300 ms. The whole
                            // struct is replaced, so the reset count is carried over by hand.
                            timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
                          });
  natives.addUncatalogued(thread_timer::kSetTimerB, "SETTIMERB", 1,
                          [&world](const NativeArgs& args, NativeResult&) {
                            GameTimer& timer = world.timers.b;
                            timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
                          });
}

namespace {

// Its own address names the other script's module.
char timerResettingModule;

void setThreadTimer(uint64_t hash) {
  Game& game = *Game::current();
  game.nativeInit(hash);
  game.nativePush(0);
  game.nativeCall();
}

void timerResettingMain() {
  for (;;) {
    setThreadTimer(thread_timer::kSetTimerA);
    setThreadTimer(thread_timer::kSetTimerB);
    // Yields to the host; without it this endless loop would never let the frame finish.
    Game::current()->scriptWait(0);
  }
}

}  // namespace

void startTimerResettingScript(Game& game) {
  registerThreadTimerNatives(game.natives(), game.world());
  game.registerScript(&timerResettingModule, &timerResettingMain);
}

}  // namespace sim
