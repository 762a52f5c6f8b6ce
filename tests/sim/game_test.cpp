/*
 * Runs small scripts against a simulated clock and checks when they wake, what stops them and what
 * is recorded of their native calls. A script is registered under a module address, runFrames
 * resumes it when its wait is over, and it logs the game time before it waits again. Scripts take
 * no arguments, so they share file-level variables with the tests, which have to be reset before
 * the frames run. Tests without a script call natives directly, which the game must first be told
 * to accept.
 */
#include "sim/game.h"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>
#include <vector>

#include "host/host_api.h"
#include "host/native.h"
#include "tests/support/plugin_test.h"

namespace sim {
namespace {

std::vector<uint64_t> wakeTimes;
uint32_t waitMs = 0;

// Never returns: it is left suspended in its wait when the game is destroyed. waitMs is read anew
// on each round, so it has to be set before the first frame.
void waitingScript() {
  for (;;) {
    wakeTimes.push_back(Game::current()->gameTimeMs());
    bm::host::scriptWait(waitMs);
  }
}

void unknownNativeScript() {
  bm::invoke(0xDEADBEEF00000001);
  wakeTimes.push_back(1);  // never reached: the script is not resumed after a fault
}

// Serves as an identity only, as no module is loaded there. A second script needs a different
// address to count as another module's.
void* const kModule = reinterpret_cast<void*>(0x1000);

// Both scripts write to one list, so it shows their order within a frame as well as their times.
std::vector<std::pair<char, uint64_t>> turns;

void firstScript() {
  for (;;) {
    turns.emplace_back('a', Game::current()->gameTimeMs());
    bm::host::scriptWait(0);
  }
}

void secondScript() {
  for (;;) {
    turns.emplace_back('b', Game::current()->gameTimeMs());
    bm::host::scriptWait(50);
  }
}

// A second module's script (another .asi beside the plug-in) runs on a fiber
// of its own, after the first in each frame, with its own waits.
TEST(GameTest, AnotherModulesScriptRunsBesideTheFirstWithItsOwnWaits) {
  Game game;
  turns.clear();
  void* const other = reinterpret_cast<void*>(0x2000);
  game.registerScript(kModule, &firstScript);
  game.registerScript(other, &secondScript);
  EXPECT_EQ(game.otherScripts(), 1u);
  game.runFrames(3);
  // The second script waits 50 ms from 33 and is due at 83. The frame at 66 is too early, so it
  // runs again at 99, after the first.
  const std::vector<std::pair<char, uint64_t>> expected = {
      {'a', 33}, {'b', 33}, {'a', 66}, {'a', 99}, {'b', 99}};
  EXPECT_EQ(turns, expected);
  game.unregisterScript(other);
  EXPECT_EQ(game.otherScripts(), 0u);
  EXPECT_TRUE(game.scriptRegistered()) << "the first stays";
}

struct WaitCase {
  uint32_t frameMs;
  uint32_t waitMs;
  std::vector<uint64_t> expectedWakes;
};

// Found by gtest through the namespace of WaitCase, so it must stay beside the type; otherwise a
// failure prints raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.frameMs << " ms frames, wait " << c.waitMs << " ms";
}

class ScriptWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ScriptWaitTest, ResumesOnceTheWaitHasPassed) {
  const WaitCase& c = GetParam();
  GameOptions options;
  options.frameMs = c.frameMs;
  Game game(options);
  wakeTimes.clear();
  waitMs = c.waitMs;
  game.registerScript(kModule, &waitingScript);
  game.runFrames(10);
  EXPECT_EQ(wakeTimes, c.expectedWakes);
}

// A wait ends on the first frame at or after its due time. With 33 ms frames a wait of 100 from 33
// is due at 133, so the frame at 132 is 1 ms short and 165 is the next. With 50 ms frames it is
// due at 150 and wakes exactly then.
INSTANTIATE_TEST_SUITE_P(
    Waits, ScriptWaitTest,
    ::testing::Values(WaitCase{33, 0, {33, 66, 99, 132, 165, 198, 231, 264, 297, 330}},
                      WaitCase{33, 100, {33, 165, 297}},  // 100 ms is four 33 ms frames
                      WaitCase{50, 100, {50, 150, 250, 350, 450}}, WaitCase{10, 33, {10, 50, 90}}),
    [](const ::testing::TestParamInfo<WaitCase>& param) {
      // Test names may hold only letters, digits and underscores and must differ, as in
      // frame33_wait100.
      return "frame" + std::to_string(param.param.frameMs) + "_wait" +
             std::to_string(param.param.waitMs);
    });

TEST(GameTest, TearsDownASuspendedScriptWithoutResumingIt) {
  wakeTimes.clear();
  waitMs = 0;
  {
    // The inner scope destroys the game before the last check. Had the teardown resumed the
    // script, its loop would have logged a sixth time.
    Game game;
    game.registerScript(kModule, &waitingScript);
    game.runFrames(5);
    EXPECT_EQ(game.scriptResumes(), 5);
  }
  EXPECT_EQ(wakeTimes.size(), 5u);
}

TEST(GameTest, UnknownNativeFailsNamingTheHashAndStopsTheScript) {
  Game game;
  std::vector<std::string> faults;
  game.setFaultHandler([&](const std::string& message) { faults.push_back(message); });
  wakeTimes.clear();
  game.registerScript(kModule, &unknownNativeScript);
  // Three frames but one fault: a script resumed after its fault would have reported more or
  // reached its push_back.
  game.runFrames(3);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("0xDEADBEEF00000001"), std::string::npos) << faults[0];
  EXPECT_TRUE(wakeTimes.empty());
}

TEST(GameTest, WrongArgumentCountFailsNamingTheHash) {
  Game game;
  std::vector<std::string> faults;
  game.setFaultHandler([&](const std::string& message) { faults.push_back(message); });
  game.acceptDirectCalls(true);
  // The 7 is one argument too many for a native that takes none.
  bm::invoke(native::PLAYER_PED_ID, 7);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find(hexHash(native::PLAYER_PED_ID)), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("takes 0 arguments, got 1"), std::string::npos) << faults[0];
}

TEST(GameTest, NameHashIsTheGamesOwn) {
  Game game;
  bm::testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  EXPECT_EQ(bm::invoke<uint32_t>(native::GET_HASH_KEY, "BLIP_STYLE_COMPANION"), 422991367u);
  // The same number for both spellings: the hash ignores case.
  EXPECT_EQ(bm::invoke<uint32_t>(native::GET_HASH_KEY, "blip_style_companion"), 422991367u);
}

TEST(GameTest, CalendarClockFollowsTheGameClock) {
  GameOptions options;
  options.frameMs = 250;
  Game game(options);
  const std::time_t start = game.calendarNow();
  // Three frames of 250 ms make 750 ms, still within the first second; the fourth completes it.
  game.runFrames(3);
  EXPECT_EQ(game.calendarNow(), start);
  game.runFrames(1);
  EXPECT_EQ(game.calendarNow(), start + 1);
}

TEST(GameTest, TracesEveryCall) {
  Game game;
  bm::testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  bm::invoke<int32_t>(native::PLAYER_PED_ID);
  bm::invoke<uint32_t>(native::GET_HASH_KEY, "a");
  ASSERT_EQ(game.trace().size(), 2u);
  EXPECT_EQ(game.callCount(native::PLAYER_PED_ID), 1u);
  // The trace keeps the order of the calls, so index 1 is the hash call with its single string.
  EXPECT_EQ(game.trace()[1].args.size(), 1u);
}

}  // namespace
}  // namespace sim
