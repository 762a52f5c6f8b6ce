// The log: lines of one kind held to a few a minute and then counted, long
// lines cut, and a log removed while the game runs made again.
#include "storage/log.h"
#include "brindlemoor_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/storage/storage_fixture.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::ElementsAre;

class LogTest : public testing::StorageTest {
 protected:
  LogTest() { resetLog(); }
  void wait(int64_t ms) { game.runFrames(static_cast<int>(ms / game.frameMs()) + 1); }
};

// The kind is the text without its digits: the same line with another number
// is held back with it, another line is not.
TEST_F(LogTest, LinesOfOneKindAreHeldToFiveAMinuteAndTheirCountToldAfter) {
  for (int i = 1; i <= 12; ++i) {
    writeLog("model did not load in time: " + std::to_string(i));
    if (i == 7) {
      writeLog("companion dismissed");
    }
  }
  writeHeldBackLogCounts();
  EXPECT_EQ(log().size(), 6u) << "nothing is told before the minute is over";
  wait(kLogKindWindowMs);
  writeHeldBackLogCounts();
  writeHeldBackLogCounts();
  EXPECT_THAT(log(), ElementsAre("model did not load in time: 1", "model did not load in time: 2",
                                 "model did not load in time: 3", "model did not load in time: 4",
                                 "model did not load in time: 5", "companion dismissed",
                                 "\"model did not load in time: 12\" repeated 7 more times"));
  writeLog("model did not load in time: 13");
  EXPECT_EQ(log().back(), "model did not load in time: 13") << "a new minute, new lines";
}

TEST_F(LogTest, ALineOfTheKindAfterItsMinuteTellsTheCountFirst) {
  for (int i = 0; i < 8; ++i) {
    writeLog("saving Brindlemoor/Dog.dat");
  }
  wait(kLogKindWindowMs);
  writeLog("saving Brindlemoor/Dog.dat");
  const auto lines = log();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "\"saving Brindlemoor/Dog.dat\" repeated 3 more times");
  EXPECT_EQ(lines[6], "saving Brindlemoor/Dog.dat");
}

TEST_F(LogTest, LinesOfReportsWithCapsOfTheirOwnAreAllWritten) {
  {
    const UnlimitedLogLines capped;
    for (int i = 0; i < 20; ++i) {
      writeLog("unknown setting 'Name" + std::to_string(i) + "' ignored");
    }
  }
  EXPECT_EQ(log().size(), 20u);
}

TEST_F(LogTest, ALongLineIsCutBetweenCharacters) {
  std::string text(kLogLineMaxBytes - 1, 'x');
  text += "\xC2\xB0 and more";  // a two-byte character across the limit
  writeLog(text);
  EXPECT_THAT(log(), ElementsAre(std::string(kLogLineMaxBytes - 1, 'x') + " [...]"));
}

TEST_F(LogTest, ALogRemovedWhileTheGameRunsIsMadeAgainByTheNextLine) {
  writeLog("first");
  folder.remove(kLogFileName);
  writeLog("second");
  EXPECT_THAT(log(), ElementsAre("second"));
}

// Another script names a target beyond 150 units every frame for a minute:
// today 3,600 lines, two a frame.
class LogFloodTest : public testing::CompanionTest {};

TEST_F(LogFloodTest, ATargetNamedEveryFrameLeavesAFewLinesAndTheirCounts) {
  adoptRex();
  start();
  const int32_t buck = addAnimal(testing::kDeerModel, testing::kDeerType, 0.0f, 400.0f);
  const std::size_t before = log().size();
  const int frames = static_cast<int>(59000 / session.game().frameMs());
  for (int i = 0; i < frames; ++i) {
    scriptTarget(buck);
    tick();
  }
  tick(static_cast<int>(5000 / session.game().frameMs()));
  const auto lines = log();
  const auto count = [&lines](const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  EXPECT_EQ(count("received event: " BRINDLEMOOR_TRACKING_EVENT_NAME), kLogLinesPerKindPerMinute);
  EXPECT_EQ(count("trackable target is either dead or too far, skipping"),
            kLogLinesPerKindPerMinute);
  const std::string heldBack = std::to_string(frames - kLogLinesPerKindPerMinute);
  EXPECT_EQ(count("\"received event: " BRINDLEMOOR_TRACKING_EVENT_NAME "\" repeated " + heldBack +
                  " more times"),
            1);
  EXPECT_EQ(count("\"trackable target is either dead or too far, skipping\" repeated " + heldBack +
                  " more times"),
            1);
  EXPECT_LE(lines.size() - before, 2u * kLogLinesPerKindPerMinute + 2u);
}

}  // namespace
}  // namespace bm
