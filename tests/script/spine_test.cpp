/*
 * Drives the plug-in through a simulated game session and checks its life from attaching to
 * detaching: the start-up wait, the tick guard, the counting of repeated failures, help texts and
 * log stamps. The fixtures install the data folder first, because start-up loads its files. A test
 * then replaces natives or files, starts the session, runs frames and compares the log and the
 * notifications with what is expected. Replacements that are meant to affect start-up have to be
 * in place before the session starts, and resetLog() removes the start-up lines where a test
 * matches the whole log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <stdexcept>

#include "brindlemoor_api.h"
#include "host/host_api.h"
#include "script/entry.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"
#include "world/messages.h"

namespace bm {
namespace {

using ::testing::ElementsAre;

// Start-up needs the data folder to get past loading its data files.
class SpineTest : public testing::PluginTest {
 protected:
  // Done in the constructor and not in SetUp(), because a derived fixture starts the session in
  // its own constructor and base constructors run first.
  SpineTest() { session.folder().installDataFolder(BM_DATA_DIR); }
};

TEST_F(SpineTest, AttachRegistersScriptAndKeyboardHandlerAndDetachUnregistersBoth) {
  session.attach();
  EXPECT_TRUE(session.game().scriptRegistered());
  EXPECT_TRUE(session.game().keyboardHandlerRegistered());
  session.detach();
  EXPECT_FALSE(session.game().scriptRegistered());
  EXPECT_FALSE(session.game().keyboardHandlerRegistered());
}

TEST_F(SpineTest, StartUpWaitsHalfASecondThenWritesTheBannerAndRegistersValueNames) {
  session.folder().writeFile("Brindlemoor.log", "left over from the last run\n");
  session.attach();
  // The wait starts at 33 ms and lasts 500 ms, so it is over at 533 ms. Frame 16 falls at 528 ms,
  // just short of that, and frame 17 at 561 ms is the first one past it.
  session.game().runFrames(16);  // 528 ms: the wait began on the first frame, at 33 ms
  EXPECT_EQ(session.game().callCount(native::PLAYER_PED_ID), 0u);
  session.game().runFrames(1);
  const auto log = session.logMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), kBanner);
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("left over from the last run")));
  EXPECT_EQ(session.folder().readFile("Brindlemoor.previous.log"), "left over from the last run\n")
      << "the last session's log is kept";
  ASSERT_EQ(world.entityValues.names.size(), 2u);
  EXPECT_EQ(world.entityValues.names[0].name, BRINDLEMOOR_COMPANION_VALUE);
  EXPECT_EQ(world.entityValues.names[0].type, BRINDLEMOOR_VALUE_TYPE);
  EXPECT_EQ(world.entityValues.names[1].name, BRINDLEMOOR_HEALTH_CORE_VALUE);
  EXPECT_TRUE(world.ui.notifications.empty());
}

TEST_F(SpineTest, EveryTickRefreshesThePlayerPed) {
  session.start();
  EXPECT_EQ(playerPed, world.player.ped);
  // The handle changes in mid-session, so a value read once at start-up would now be stale; one
  // frame is enough for the global to follow.
  world.player.ped = 0x2002;
  session.game().runFrames(1);
  EXPECT_EQ(playerPed, 0x2002);
  const auto before = session.game().callCount(native::PLAYER_PED_ID);
  session.game().runFrames(4);
  // Four frames add exactly four calls, so the ped is asked for once a tick and the rest of the
  // tick uses the stored handle.
  EXPECT_EQ(session.game().callCount(native::PLAYER_PED_ID), before + 4);
}

TEST_F(SpineTest, AnExceptionLeavingStartUpIsReportedAndStopsThePlugin) {
  // The throwing handler replaces the native before start(), so the failure happens while start-up
  // registers its value names. The banner is already in the log by then.
  session.game().natives().add(native::DECOR_REGISTER,
                               [](const sim::NativeArgs&, sim::NativeResult&) {
                                 throw std::runtime_error("value names are full");
                               });
  session.start();
  const std::string fatal =
      "[Brindlemoor] Fatal: value names are full, check the logs for more info.";
  EXPECT_THAT(session.logMessages(), ElementsAre(kBanner, "Something wrong happened", fatal));
  // A failed start-up gives two notifications, the guard's report and then the start-up text. A
  // failure caught in a tick gives the first one only.
  ASSERT_EQ(world.ui.notifications.size(), 2u);
  EXPECT_EQ(world.ui.notifications[0].text, fatal);
  EXPECT_EQ(world.ui.notifications[1].text, kStartUpFailedText);
  EXPECT_TRUE(session.game().scriptEnded());
}

TEST_F(SpineTest, TheTickGuardReportsWhatItCaught) {
  session.start();
  // runGuarded() is called here from the test itself, outside a frame, and its report goes to the
  // game through natives, so the game has to accept calls made from there.
  session.game().acceptDirectCalls(true);
  resetLog();
  runGuarded([] { throw std::invalid_argument("invalid stoi argument"); });
  // An int is not a std::exception and has no description. It is logged as "No exception
  // captured." and shows no notification, which is why two failures leave only one notification.
  runGuarded([] { throw 42; });
  const std::string fatal =
      "[Brindlemoor] Fatal: invalid stoi argument, check the logs for more info.";
  EXPECT_THAT(session.logMessages(),
              ElementsAre("Something wrong happened", fatal, "Something wrong happened",
                          "No exception captured."));
  ASSERT_EQ(world.ui.notifications.size(), 1u);
  EXPECT_EQ(world.ui.notifications[0].text, fatal);
}

// A failure that comes back every tick: the event count asked first in the
// companion's update raises while `failing` holds a description.
class RepeatedFailureTest : public SpineTest {
 protected:
  RepeatedFailureTest() {
    // The handler holds a pointer to the fixture and looks at failing on each call, so a test
    // turns the failure on, changes its text or ends it by assigning the string between frames.
    session.game().natives().add(native::GET_NUMBER_OF_EVENTS,
                                 [this](const sim::NativeArgs&, sim::NativeResult& result) {
                                   if (!failing.empty()) {
                                     throw std::runtime_error(failing);
                                   }
                                   result.setInt(0);
                                 });
    // The session starts while failing is still empty, so start-up is undisturbed. Clearing the
    // log afterwards lets the tests list its whole content.
    session.start();
    resetLog();
  }
  std::vector<std::string> fullReports() {
    std::vector<std::string> reports;
    for (const std::string& line : session.logMessages()) {
      if (line.rfind("[Brindlemoor] Fatal: ", 0) == 0) {
        reports.push_back(line);
      }
    }
    return reports;
  }
  static std::string fatal(const std::string& description) {
    return "[Brindlemoor] Fatal: " + description + ", check the logs for more info.";
  }
  // One frame more than fits in a minute: at 33 ms, 60000 / 33 gives 1818 and the extra frame
  // makes 1819, or 60027 ms. Without it the division, which rounds down, would stop short of the
  // minute.
  int framesPerMinute() { return static_cast<int>(60000 / session.game().frameMs()) + 1; }

  std::string failing;
};

TEST_F(RepeatedFailureTest, IsReportedOnceAndItsRepeatsCountedWithinAMinuteAfterItStops) {
  failing = "value names are full";
  // 91 failing frames are one full report and 90 repeats. The count is written only after a
  // further minute, so the session has to go on running without failures.
  session.game().runFrames(91);
  failing.clear();
  session.game().runFrames(framesPerMinute());
  EXPECT_THAT(session.logMessages(),
              ElementsAre("Something wrong happened", fatal("value names are full"),
                          "the last failure repeated 90 times"));
  ASSERT_EQ(world.ui.notifications.size(), 1u);
  EXPECT_EQ(world.ui.notifications[0].text, fatal("value names are full"));
}

TEST_F(RepeatedFailureTest, GoingOnItIsCountedOnceAMinute) {
  failing = "value names are full";
  // 3 times 1819 frames are just over three minutes of unbroken failure: one full report at the
  // start, then a count for each minute.
  session.game().runFrames(3 * framesPerMinute());
  const auto log = session.logMessages();
  const auto counted = std::count_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("the last failure repeated ", 0) == 0;
  });
  EXPECT_EQ(counted, 3) << ::testing::PrintToString(log);
  EXPECT_EQ(fullReports().size(), 1u);
  EXPECT_EQ(world.ui.notifications.size(), 1u);
}

// A kind is reported in full once in a session, whatever came between;
// each kind's repeats are counted apart.
TEST_F(RepeatedFailureTest, EachKindIsReportedInFullOnceASession) {
  failing = "first";
  session.game().runFrames(10);
  failing = "second";
  session.game().runFrames(10);
  // The first kind now has 1 report and 9 + 1 = 10 repeats, the second 1 report and 9 repeats.
  // "The last failure" in the log means the kind last reported in full, the second, although the
  // first was the last to occur; the other kind is named by its text.
  failing = "first";
  session.game().runFrames(1);
  failing.clear();
  session.game().runFrames(framesPerMinute());
  EXPECT_THAT(session.logMessages(),
              ElementsAre("Something wrong happened", fatal("first"), "Something wrong happened",
                          fatal("second"), "the failure \"first\" repeated 10 times",
                          "the last failure repeated 9 times"));
  EXPECT_EQ(world.ui.notifications.size(), 2u);
}

// Clean ticks between the failures (a step that reads the value every few
// seconds) neither end the count nor bring the full report back.
TEST_F(RepeatedFailureTest, CleanTicksBetweenRepeatsDoNotBringTheReportBack) {
  // Each round is 91 frames, or 3003 ms, so the 20th failure comes about 57 s after the first.
  // That is within one minute, hence a single count of 19.
  for (int i = 0; i < 20; ++i) {
    failing = "value names are full";
    session.game().runFrames(1);
    failing.clear();
    session.game().runFrames(90);  // 3 s
  }
  session.game().runFrames(framesPerMinute());
  EXPECT_THAT(session.logMessages(),
              ElementsAre("Something wrong happened", fatal("value names are full"),
                          "the last failure repeated 19 times"));
  EXPECT_EQ(world.ui.notifications.size(), 1u);
}

TEST_F(SpineTest, TheKeyboardHandlerCallsNoNative) {
  session.start();
  const std::size_t calls = session.game().trace().size();
  // As the host calls it, between two frames, off the script fiber.
  session.game().keyboardHandler()('A', 1, 0, 0, 0, 0, 0);
  session.game().keyboardHandler()('A', 1, 0, 0, 0, 1, 1);
  EXPECT_EQ(session.game().trace().size(), calls);
  // Further frames show that the script still runs after the key events.
  session.game().runFrames(2);
  EXPECT_FALSE(session.game().scriptEnded());
}

// A bad number in a data file, read by a real getter on the script fiber,
// reaches the tick guard with the standard library's description, after a
// line that names the file, the key and the value.
struct BadValueCase {
  const char* name;
  const char* file;
  const char* content;
  // A plain function pointer, which a lambda without captures converts to. Integer and flag
  // getters are wrapped to return float so that one type serves all cases; the value is never
  // looked at, since the read is expected to throw.
  float (*read)();
  const char* description;
  const char* where;
};

// A script entry point takes no arguments, so the current case reaches the script through this
// pointer. It has to be set before the script first runs.
const BadValueCase* badValue = nullptr;

void readBadValueScript() {
  // No record holds a model, so start-up restores nothing and checks none
  // of the values: the script's read is the first.
  bool started = false;
  // Start-up and the read are guarded apart. If start-up throws, started stays false and the read
  // is skipped, so the report in the log belongs to one failure only.
  runGuarded([&started] { started = startUp(); });
  if (started) {
    runGuarded([] { badValue->read(); });
  }
  // The script stays alive and yields each frame without doing more, so the failure's lines remain
  // the last in the log.
  for (;;) {
    host::scriptWait(0);
  }
}

void PrintTo(const BadValueCase& c, std::ostream* os) {
  *os << c.name;
}

class BadValueTest : public SpineTest, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValueTest, IsReportedByTheTickGuardWithTheStandardText) {
  badValue = &GetParam();
  session.folder().writeFile(std::string("Brindlemoor/") + GetParam().file, GetParam().content);
  session.game().registerScript(sim::pluginModuleHandle(), &readBadValueScript);
  // This script calls startUp() itself, and two frames are enough for start-up and the read.
  session.game().runFrames(2);
  const std::string fatal = std::string("[Brindlemoor] Fatal: ") + GetParam().description +
                            ", check the logs for more info.";
  const auto log = session.logMessages();
  // Must come before the indexing below: size() is unsigned, so with fewer than three lines size()
  // - 3 would wrap to a huge index.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], GetParam().where);
  EXPECT_EQ(log[log.size() - 2], "Something wrong happened");
  EXPECT_EQ(log.back(), fatal);
  ASSERT_EQ(world.ui.notifications.size(), 1u);
  for (const auto& notification : world.ui.notifications) {
    EXPECT_EQ(notification.text, fatal);
  }
}

// The cases cover both ways a number can fail, text that is no number and a number too large:
// 99999999999 exceeds the 2147483647 of a 32-bit int, and 1e999 exceeds the largest float, about
// 3.4e38. A flag is read as an integer too, so "yes" fails with the integer's message.
INSTANTIATE_TEST_SUITE_P(
    Values, BadValueTest,
    ::testing::Values(
        BadValueCase{"IntegerThatIsNoNumber", "Dog.dat", "preset_index=abc\n",
                     [] { return static_cast<float>(companionData->getInt("preset_index")); },
                     "invalid stoi argument", "Dog.dat: 'preset_index' is 'abc', not a number"},
        BadValueCase{"IntegerOutOfRange", "Dog.dat", "preset_index=99999999999\n",
                     [] { return static_cast<float>(companionData->getInt("preset_index")); },
                     "stoi argument out of range",
                     "Dog.dat: 'preset_index' is '99999999999', out of range"},
        BadValueCase{"FlagThatIsNoNumber", "Dog.dat", "will_attack_predators=yes\n",
                     [] { return companionData->getBool("will_attack_predators") ? 1.0f : 0.0f; },
                     "invalid stoi argument",
                     "Dog.dat: 'will_attack_predators' is 'yes', not a number"},
        // Tuning values are checked at start-up; a float read elsewhere still
        // raises the standard errors.
        BadValueCase{"FloatThatIsNoNumber", "Dog.dat", "whistling_range=far\n",
                     [] { return companionData->getFloat("whistling_range"); },
                     "invalid stof argument", "Dog.dat: 'whistling_range' is 'far', not a number"},
        BadValueCase{"FloatOutOfRange", "Dog.dat", "whistling_range=1e999\n",
                     [] { return companionData->getFloat("whistling_range"); },
                     "stof argument out of range",
                     "Dog.dat: 'whistling_range' is '1e999', out of range"}),
    testing::CaseName());

class HelpTextTest : public testing::PluginTest {
 protected:
  HelpTextTest() {
    session.folder().installDataFolder(BM_DATA_DIR);
    session.start();
  }
  void drain() { session.game().runFrames(1); }
};

TEST_F(HelpTextTest, APostedTextIsShownOnTheNextTickForItsDuration) {
  // Posting only fills a slot. No native is called until the script's next tick empties it, so the
  // list of shown texts is still empty right after the post.
  postHelpText("Whistle to call your dog.", 8000);
  EXPECT_TRUE(world.ui.helpTexts.empty());
  drain();
  ASSERT_EQ(world.ui.helpTexts.size(), 1u);
  EXPECT_EQ(world.ui.helpTexts[0].text, "Whistle to call your dog.");
  EXPECT_EQ(world.ui.helpTexts[0].durationMs, 8000);
  drain();
  EXPECT_EQ(world.ui.helpTexts.size(), 1u) << "the slot is emptied once shown";
}

// Three posts give two texts, since the second post replaces the first within the same tick,
// duration included. The texts get shorter each time, so leftover characters of a longer one would
// show up at the end.
TEST_F(HelpTextTest, OnlyTheLastPostOfATickIsShownWithNothingOfAnEarlierText) {
  postHelpText("A much longer first text that must not leak", 5000);
  postHelpText("Short", 10000);
  drain();
  postHelpText("Tiny", 5000);
  drain();
  ASSERT_EQ(world.ui.helpTexts.size(), 2u);
  EXPECT_EQ(world.ui.helpTexts[0].text, "Short");
  EXPECT_EQ(world.ui.helpTexts[0].durationMs, 10000);
  EXPECT_EQ(world.ui.helpTexts[1].text, "Tiny");
}

TEST_F(HelpTextTest, ALongTextIsCutToFiveHundredCharacters) {
  std::string text(600, 'x');
  // Index 499 is the 500th character. The marker must survive as the last one, which catches a cut
  // that is one too short as well as one too long.
  text[499] = 'y';
  postHelpText(text, 5000);
  drain();
  ASSERT_EQ(world.ui.helpTexts.size(), 1u);
  EXPECT_EQ(world.ui.helpTexts[0].text, std::string(499, 'x') + "y");
}

// A translated text whose 500th byte falls inside a character loses the
// whole character, never half of it.
TEST_F(HelpTextTest, TheCutNeverSplitsAUtf8Character) {
  // The first three-byte character takes bytes 498 to 500. A cut after 500 bytes would keep two of
  // its three bytes, so the text has to end at 498.
  std::string text(498, 'x');
  for (int i = 0; i < 10; ++i) {
    text += "\xE7\x8B\x97";  // a three-byte character
  }
  postHelpText(text, 5000);
  drain();
  ASSERT_EQ(world.ui.helpTexts.size(), 1u);
  EXPECT_EQ(world.ui.helpTexts[0].text, std::string(498, 'x'));
}

TEST_F(HelpTextTest, WithoutAPostDrainingCallsNoNative) {
  // Posting an empty text counts as no post, so the next tick finds nothing to show.
  postHelpText("", 5000);
  session.game().clearTrace();
  drain();
  // The tick goes on to the companion's update; the drain itself calls nothing.
  EXPECT_EQ(session.game().callCount(native::_UI_FEED_POST_HELP_TEXT), 0u);
  EXPECT_EQ(session.game().callCount(native::VAR_STRING), 0u);
  EXPECT_TRUE(world.ui.helpTexts.empty());
}

// Neither day, month, hour, minute nor second gets a leading zero, as 9:7:3 shows. The expected
// values are in UTC and hold because main() pins the time zone.
TEST(LogTimeStamp, UsesDayMonthYearAndUnpaddedTime) {
  EXPECT_EQ(logTimeStamp(1709629623), "[5/3/2024 9:7:3] ");  // 2024-03-05 09:07:03 UTC
  EXPECT_EQ(logTimeStamp(1734567890), "[19/12/2024 0:24:50] ");
}

TEST_F(SpineTest, AnEmptyLogTextGivesTheStampAlone) {
  resetLog();
  writeLog("");
  // The space after the stamp and the line break are written even without a text. The stamp is the
  // same on each run, so the test's clock must be a fixed one.
  EXPECT_EQ(session.folder().readFile("Brindlemoor.log"), "[5/3/2024 9:7:3] \n");
}

}  // namespace
}  // namespace bm
