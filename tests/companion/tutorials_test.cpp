/*
 * Checks what showTutorial does with a hint: which text the game shows, which flag is set and
 * saved, and what is logged. The fixture starts a plugin session on a small data folder in which
 * fetch is already seen and bond_2 is not. Flag, file and log can be read straight after the call,
 * but the text waits in a slot until a frame runs, so the tests get it through shownAfterNextTick.
 */
#include "companion/tutorials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "host/native.h"
#include "storage/data_folder.h"
#include "tests/support/plugin_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::Not;

class TutorialTest : public testing::PluginTest {
 protected:
  TutorialTest() {
    // The folder is filled before start() so that the session comes up with these texts and flags.
    // bond_3 has no text in Lang.dat, which the test of two hints in one tick relies on.
    session.folder().writeFile("Brindlemoor/Dog.dat", "");
    session.folder().writeFile("Brindlemoor/DogMeta.dat", "calmTimeout=10\n");
    session.folder().writeFile("Brindlemoor/Lang.dat",
                               "tutorial.fetch=Your dog marks the game you shoot.\n"
                               "tutorial.bond_2=Hold the prompt to bond.\n");
    session.folder().writeFile("Brindlemoor/TutorialFlags.dat", "fetch=1\n");
    session.start();
    // The test calls showTutorial itself, standing in for the tick.
    session.game().acceptDirectCalls(true);
    // Drops the calls recorded during start(), so callCount() and trace().front() in the tests see
    // only what showTutorial caused.
    session.game().clearTrace();
  }

  // Help texts shown by the game once the next tick has drained the slot.
  std::vector<std::string> shownAfterNextTick() {
    session.game().runFrames(1);
    std::vector<std::string> texts;
    // helpTexts is not emptied here, so the result holds each text since the session began; the
    // forced test counts on that with sizes 1, 2 and 3.
    for (const auto& shown : world.ui.helpTexts) {
      texts.push_back(shown.text + " / " + std::to_string(shown.durationMs));
    }
    return texts;
  }
};

TEST_F(TutorialTest, AnUnseenHintShowsForEightSecondsIsLoggedAndSaved) {
  showTutorial("bond_2");
  EXPECT_EQ(session.game().callCount(native::GET_RANDOM_INT_IN_RANGE), 0u)
      << "no draw for an unseen hint";
  EXPECT_THAT(session.logMessages(), Contains("tutorial seen: bond_2"));
  EXPECT_EQ(session.folder().readFile("Brindlemoor/TutorialFlags.dat"), "bond_2=1\nfetch=1\n");
  EXPECT_EQ(shownAfterNextTick(), std::vector<std::string>{"Hold the prompt to bond. / 8000"});
}

struct RepeatCase {
  int draw;
  bool shown;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << "draw " << c.draw;
}

class TutorialRepeatTest : public TutorialTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(TutorialRepeatTest, ASeenHintComesBackOnlyOnADrawOfFour) {
  world.random.scripted.push_back(GetParam().draw);
  showTutorial("fetch");
  ASSERT_EQ(session.game().callCount(native::GET_RANDOM_INT_IN_RANGE), 1u);
  // The upper bound is exclusive: {0, 5} gives 0 to 4, the five cases below, so a seen hint
  // returns on one draw in five.
  EXPECT_EQ(session.game().trace().front().args, (std::vector<uint64_t>{0, 5}));
  const auto log = session.logMessages();
  if (GetParam().shown) {
    EXPECT_THAT(log, Contains("tutorial seen: fetch"));
    EXPECT_EQ(shownAfterNextTick().size(), 1u);
  } else {
    EXPECT_THAT(log, Not(Contains("tutorial seen: fetch")));
    EXPECT_TRUE(shownAfterNextTick().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Draws, TutorialRepeatTest,
                         ::testing::Values(RepeatCase{0, false}, RepeatCase{1, false},
                                           RepeatCase{2, false}, RepeatCase{3, false},
                                           RepeatCase{4, true}),
                         [](const ::testing::TestParamInfo<RepeatCase>& param) {
                           return "draw" + std::to_string(param.param.draw);
                         });

TEST_F(TutorialTest, AForcedHintShowsEveryTimeWithoutADraw) {
  for (int i = 0; i < 3; ++i) {
    showTutorial("fetch", true);
    EXPECT_EQ(shownAfterNextTick().size(), static_cast<std::size_t>(i + 1));
  }
  EXPECT_EQ(session.game().callCount(native::GET_RANDOM_INT_IN_RANGE), 0u);
}

TEST_F(TutorialTest, AForcedHintIsRememberedToo) {
  showTutorial("bond_2", true);
  EXPECT_EQ(session.folder().readFile("Brindlemoor/TutorialFlags.dat"), "bond_2=1\nfetch=1\n");
  EXPECT_THAT(session.logMessages(), Contains("tutorial seen: bond_2"));
  EXPECT_EQ(shownAfterNextTick(), std::vector<std::string>{"Hold the prompt to bond. / 8000"});
}

// Both calls come before a frame runs, so they compete for one slot. Flags are set at the call and
// not at display, which is why bond_3 counts as seen without a text.
TEST_F(TutorialTest, OfTwoHintsInOneTickOnlyTheLaterShowsButBothAreSeen) {
  showTutorial("bond_2");
  showTutorial("bond_3");
  EXPECT_TRUE(tutorialFlags->getBool("bond_2"));
  EXPECT_TRUE(tutorialFlags->getBool("bond_3"));
  EXPECT_TRUE(shownAfterNextTick().empty())
      << "bond_3 has no text, and its empty post replaced bond_2's";
}

// A hint asked for every frame (another script's event, say) writes the
// flags file once: the flag it sets again is the flag it already has.
TEST_F(TutorialTest, AHintShownAgainAndAgainWritesTheFlagsFileOnce) {
  for (int i = 0; i < 300; ++i) {
    showTutorial("bond_2", true);
  }
  const auto log = session.logMessages();
  EXPECT_EQ(std::count(log.begin(), log.end(), "saving Brindlemoor/TutorialFlags.dat"), 1);
  EXPECT_EQ(session.folder().readFile("Brindlemoor/TutorialFlags.dat"), "bond_2=1\nfetch=1\n");
}

TEST_F(TutorialTest, AFlagsFileThatCannotBeWrittenKeepsTheFlagInMemory) {
  session.folder().remove("Brindlemoor/TutorialFlags.dat");
  // A folder with a file in it now sits at the .tmp path, so the save cannot write its temporary
  // file there, and a plain remove of that folder would fail too.
  session.folder().writeFile("Brindlemoor/TutorialFlags.dat.tmp/blocker", "");
  showTutorial("bond_2");
  EXPECT_TRUE(tutorialFlags->getBool("bond_2"));
  EXPECT_THAT(session.logMessages(),
              Contains("save failed in file: Brindlemoor/TutorialFlags.dat"));
}

}  // namespace
}  // namespace bm
