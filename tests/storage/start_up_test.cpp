// Start-up with the settings and data files in the game folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script/entry.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"
#include "world/messages.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Runs the whole script in a simulated session and judges start-up from outside: by the log, the
// notifications, whether the script ended and how often it read the player. Each test prepares the
// folder first, then calls session.start(), because the files are read there; frames run
// afterwards show whether ticks follow. A missing Lang.dat or DogMeta.dat ends the script, while
// missing settings or a damaged TutorialFlags.dat do not.
class StartUpTest : public testing::PluginTest {
 protected:
  void installShippedFolder() { session.folder().installDataFolder(BM_DATA_DIR); }
  bool failed() {
    // The size is tested before the first element is read, so an empty list gives false. A second
    // notification also counts as a wrong result.
    return session.game().scriptEnded() && world.ui.notifications.size() == 1 &&
           world.ui.notifications[0].text == kStartUpFailedText;
  }
};

TEST_F(StartUpTest, WithoutTheDataFolderTheFailureIsShownOnceAndNoTickRuns) {
  session.start();
  session.game().runFrames(30);
  // ElementsAre fixes the complete log and its order. The line with the capital "Unable" comes
  // from the settings, whose absence does not stop start-up; the lower-case one comes from the
  // data file that does.
  EXPECT_THAT(session.logMessages(),
              ElementsAre(kBanner, "Unable to load from data file, please make sure it exists.",
                          "loading data file: Brindlemoor/Dog.dat",
                          "unable to load from data file, please make sure it exists."));
  EXPECT_TRUE(failed());
  EXPECT_EQ(session.game().callCount(native::PLAYER_PED_ID), 1u) << "only start-up read the player";
}

TEST_F(StartUpTest, WithTheShippedFolderStartUpSucceedsAndTicksRun) {
  installShippedFolder();
  session.start();
  session.game().runFrames(5);
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_TRUE(world.ui.notifications.empty());
  // Start-up alone reads the player once in the failure tests, so more than 5 calls after five
  // frames means that the frames read it as well.
  EXPECT_GT(session.game().callCount(native::PLAYER_PED_ID), 5u);
  const auto log = session.logMessages();
  EXPECT_THAT(log, Contains("settings file loaded"));
  EXPECT_THAT(log, Contains("data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"));
  // Fatal on purpose: end() - 2 on a shorter log would be undefined behaviour.
  ASSERT_GE(log.size(), 2u);
  EXPECT_THAT(
      std::vector<std::string>(log.end() - 2, log.end()),
      ElementsAre("TutorialFlags didn't load properly, continuing anyway.", "language: en"));
  EXPECT_TRUE(companionData->entries().empty());
  EXPECT_EQ(settingText("AttackPromptControlName"), "INPUT_CONTEXT_Y");
}

TEST_F(StartUpTest, AHelpTextLeftByAnEarlierRunIsNotShown) {
  installShippedFolder();
  // An earlier run of the script in this process posted it and stopped.
  postHelpText("left over", 5000);
  // The help text is already waiting when the script starts, so start-up has to drop it before the
  // first frames could show it.
  session.start();
  session.game().runFrames(5);
  EXPECT_TRUE(world.ui.helpTexts.empty());
}

TEST_F(StartUpTest, WithoutTheSettingsFileStartUpSucceedsOnTheDefaults) {
  installShippedFolder();
  session.folder().remove("Brindlemoor/Brindlemoor.ini");
  session.folder().writeFile("Brindlemoor/TutorialFlags.dat", "bond_1=1\n");
  session.start();
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_TRUE(world.ui.notifications.empty());
  EXPECT_EQ(settings.size(), settingDefaults.size());
  // The built-in default is empty; the INPUT_CONTEXT_Y seen with the shipped folder comes from the
  // settings file.
  EXPECT_EQ(settingText("AttackPromptControlName"), "");
  EXPECT_TRUE(tutorialFlags->getBool("bond_1"));
  const auto log = session.logMessages();
  ASSERT_GE(log.size(), 2u);
  // Entry 0 is the banner, so this is the first thing start-up reports.
  EXPECT_EQ(log[1], "Unable to load from data file, please make sure it exists.");
  EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
              ElementsAre("data file 'Brindlemoor/TutorialFlags.dat' loaded, lines red: 2",
                          "language: en"));
}

struct BrokenFile {
  const char* name;
  const char* file;
  const char* content;  // null: the file is missing
  const char* lastLog;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, which
// would otherwise appear as raw bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) {
  *os << c.name;
}

class BrokenDataFileTest : public StartUpTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenDataFileTest, ARequiredFileThatFailsStopsStartUpAfterItsLogLines) {
  const BrokenFile& c = GetParam();
  installShippedFolder();
  // Null removes the file, whereas an empty string would leave an empty file in place.
  if (c.content == nullptr) {
    session.folder().remove(c.file);
  } else {
    session.folder().writeFile(c.file, c.content);
  }
  session.start();
  session.game().runFrames(10);
  EXPECT_TRUE(failed());
  EXPECT_EQ(session.game().callCount(native::PLAYER_PED_ID), 1u);
  // The failure must be the last thing logged, even after ten more frames.
  EXPECT_EQ(session.logMessages().back(), c.lastLog);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDataFileTest,
    ::testing::Values(BrokenFile{"MissingLang", "Brindlemoor/Lang.dat", nullptr,
                                 "unable to load from data file, please make sure it exists."},
                      BrokenFile{"MissingDogMeta", "Brindlemoor/DogMeta.dat", nullptr,
                                 "unable to load from data file, please make sure it exists."}),
    testing::CaseName());

TEST_F(StartUpTest, ADamagedTutorialFlagsFileIsLoggedAndStartUpGoesOn) {
  installShippedFolder();
  // The line without "=" stands between two good ones, so the test can tell skipping one line from
  // giving up on the rest.
  session.folder().writeFile("Brindlemoor/TutorialFlags.dat", "bond_1=1\nfetch\nbond_2=1\n");
  session.start();
  EXPECT_FALSE(session.game().scriptEnded());
  // One notification is not a failed start by itself: here the script keeps running and the text
  // names the damaged file.
  ASSERT_EQ(world.ui.notifications.size(), 1u);
  EXPECT_EQ(world.ui.notifications[0].text,
            "Brindlemoor: 1 line in TutorialFlags.dat could not be used, see Brindlemoor.log");
  const auto log = session.logMessages();
  ASSERT_GE(log.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(log.end() - 3, log.end()),
              ElementsAre("data file 'Brindlemoor/TutorialFlags.dat' line 2 cannot be read and "
                          "is skipped: fetch",
                          "data file 'Brindlemoor/TutorialFlags.dat' loaded, lines red: 4",
                          "language: en"));
  EXPECT_TRUE(tutorialFlags->getFlag("bond_1"));
  EXPECT_TRUE(tutorialFlags->getFlag("bond_2")) << "the lines after the bad one load too";
  EXPECT_FALSE(tutorialFlags->getFlag("fetch"));
}

}  // namespace
}  // namespace bm
