// The plug-in's own clock of the game's time: kept from the game timer, so
// another script that resets the thread's timers changes nothing, and a
// timer that steps back or leaps adds nothing.
#include <gtest/gtest.h>

#include <ostream>

#include "sim/timers.h"
#include "tests/support/companion_test.h"
#include "world/game_clock.h"

namespace bm::testing {
namespace {

struct StepCase {
  const char* name;
  uint32_t earlier;
  uint32_t later;
  uint32_t elapsed;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class BoundedElapsedTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(BoundedElapsedTest, AStepBackOrALeapCountsAsNothing) {
  EXPECT_EQ(boundedElapsedMs(GetParam().earlier, GetParam().later), GetParam().elapsed);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BoundedElapsedTest,
    ::testing::Values(StepCase{"a_frame", 1000, 1033, 33}, StepCase{"none", 1000, 1000, 0},
                      StepCase{"a_minute", 1000, 61000, 60000},
                      StepCase{"just_over_a_minute", 1000, 61001, 0},
                      StepCase{"a_second_back", 5000, 4000, 0},
                      // The 32-bit timer wraps after 49.7 days: still a step forward.
                      StepCase{"over_the_wrap", 0xFFFFFF00u, 0x100u, 0x200u}),
    CaseName());

class GameClockTest : public CompanionTest {
 protected:
  GameClockTest() { adoptRex(); }

  // Ticks for `frames` frames, counting the danger scans and core drains.
  void countOver(int frames) {
    for (int i = 0; i < frames; ++i) {
      const uint64_t scan = manager().dangerScanFromMs;
      const uint64_t drain = manager().drainFromMs;
      tick();
      scans += manager().dangerScanFromMs != scan ? 1 : 0;
      drains += manager().drainFromMs != drain ? 1 : 0;
    }
  }
  int scans = 0;
  int drains = 0;
};

// The modders' way of timing a script with the thread's two timers resets
// them for every script the host runs; the scan (every 3 s) and the drain
// (here every second) keep their pace.
TEST_F(GameClockTest, AnotherScriptResettingTheThreadTimersStopsNeitherScanNorDrain) {
  metaChanges = {{"core_drain_rate", "1"}, {"core_drain_impact", "0.01"}};
  start();
  sim::startTimerResettingScript(session.game());
  const int frames = 10000 / static_cast<int>(session.game().frameMs());
  countOver(frames);
  EXPECT_GE(world.timers.a.resets, frames) << "the other script ran in every frame";
  EXPECT_GE(world.timers.b.resets, frames);
  EXPECT_EQ(scans, 3);
  EXPECT_GE(drains, 9);
  EXPECT_LE(drains, 10);
  EXPECT_EQ(calls(sim::thread_timer::kTimerA) + calls(sim::thread_timer::kTimerB), 0u);
  EXPECT_TRUE(session.game().fault().empty()) << session.game().fault();
}

// The game timer jumps once; the scan and the drain neither fire at once
// nor stall, and keep their pace from the new reading.
struct JumpCase {
  const char* name;
  int64_t shiftMs;
};
void PrintTo(const JumpCase& c, std::ostream* os) {
  *os << c.name;
}

class GameTimerJumpTest : public GameClockTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(GameTimerJumpTest, ScanAndDrainKeepTheirPace) {
  metaChanges = {{"core_drain_rate", "1"}, {"core_drain_impact", "0.01"}};
  start();
  tick(10);
  world.timers.gameTimerShiftMs = GetParam().shiftMs;
  countOver(1);
  EXPECT_EQ(scans + drains, 0) << "nothing due in the tick of the jump";
  const int frames = 10000 / static_cast<int>(session.game().frameMs());
  countOver(frames);
  EXPECT_GE(scans, 3);
  EXPECT_LE(scans, 4);
  EXPECT_GE(drains, 9);
  EXPECT_LE(drains, 11);
}

INSTANTIATE_TEST_SUITE_P(Jumps, GameTimerJumpTest,
                         ::testing::Values(JumpCase{"a_second_back", -1000},
                                           JumpCase{"an_hour_back", -3600000},
                                           JumpCase{"two_hours_ahead", 7200000}),
                         CaseName());

}  // namespace
}  // namespace bm::testing
