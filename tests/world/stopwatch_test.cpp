#include "world/stopwatch.h"

#include <gtest/gtest.h>

#include "sim/game.h"

namespace bm {
namespace {

class StopwatchTest : public ::testing::Test {
 protected:
  StopwatchTest() : game(options()) {}
  static sim::GameOptions options() {
    sim::GameOptions o;
    o.frameMs = 100;
    return o;
  }
  sim::Game game;
  Stopwatch stopwatch;
};

TEST_F(StopwatchTest, IsStoppedUntilStarted) {
  EXPECT_FALSE(stopwatch.isStarted());
  EXPECT_EQ(stopwatch.elapsedSeconds(), -1.0);
}

TEST_F(StopwatchTest, CountsWholeSecondsOfTheClock) {
  game.runFrames(9);  // 0.9 s into the calendar second
  stopwatch.start();
  EXPECT_EQ(stopwatch.elapsedSeconds(), 0.0);
  game.runFrames(1);
  EXPECT_EQ(stopwatch.elapsedSeconds(), 1.0) << "a tenth of a second crosses a whole second";
  game.runFrames(9);
  EXPECT_EQ(stopwatch.elapsedSeconds(), 1.0);
}

TEST_F(StopwatchTest, StopAndRestart) {
  stopwatch.start();
  game.runFrames(30);
  EXPECT_EQ(stopwatch.elapsedSeconds(), 3.0);
  stopwatch.start();
  EXPECT_EQ(stopwatch.elapsedSeconds(), 0.0) << "restarting resets the count";
  stopwatch.stop();
  EXPECT_EQ(stopwatch.elapsedSeconds(), -1.0);
  game.runFrames(10);
  stopwatch.start();
  EXPECT_EQ(stopwatch.elapsedSeconds(), 0.0);
}

// The player sets the calendar clock back an hour (or on a day) while a
// stopwatch runs: it counts on as if nothing had happened.
TEST_F(StopwatchTest, ACalendarClockSetBackOrForwardChangesNothing) {
  for (const std::time_t shift : {-3600, 86400}) {
    stopwatch.start();
    game.runFrames(20);
    game.setCalendar(game.calendarNow() + shift);
    game.runFrames(10);
    EXPECT_EQ(stopwatch.elapsedSeconds(), 3.0) << "calendar moved by " << shift << " s";
  }
}

}  // namespace
}  // namespace bm
