// The files a player edits, Brindlemoor.ini and DogMeta.dat, ship only as
// defaults in Brindlemoor/defaults/, so an update never overwrites them:
// start-up creates a missing one from its default, reads the player's own as
// it is, and in a folder where nothing can be created reads the defaults
// where they lie.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/entry.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/support/plugin_test.h"
#include "tests/support/unprivileged.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kIni = "Brindlemoor/Brindlemoor.ini";
constexpr const char* kMeta = "Brindlemoor/DogMeta.dat";

// The shipped data folder as the archive lays it out: no Dog.dat either.
void installAsArchived(sim::GameFolder& folder) {
  folder.installDataFolder(BM_DATA_DIR);
  folder.remove("Brindlemoor/Dog.dat");
  for (const char* name : {kSettingsFileName, kTuningFileName}) {
    const std::string file = std::string("Brindlemoor/") + name;
    folder.writeFile(std::string("Brindlemoor/defaults/") + name, folder.readFile(file));
    folder.remove(file);
  }
}

class EditableFilesTest : public testing::PluginTest {
 protected:
  EditableFilesTest() { installAsArchived(session.folder()); }

  long logCount(const std::string& line) {
    const auto log = session.logMessages();
    return std::count(log.begin(), log.end(), line);
  }
  void startAndCheck() {
    session.start();
    session.game().runFrames(5);
    EXPECT_FALSE(session.game().scriptEnded()) << "start-up failed";
    EXPECT_TRUE(world.ui.notifications.empty());
  }
};

TEST_F(EditableFilesTest, AFirstStartCreatesTheFilesFromTheDefaultsAndReadsThem) {
  startAndCheck();
  for (const char* name : {kSettingsFileName, kTuningFileName}) {
    SCOPED_TRACE(name);
    const std::string file = std::string("Brindlemoor/") + name;
    EXPECT_EQ(session.folder().readFile(file),
              session.folder().readFile(std::string("Brindlemoor/defaults/") + name));
    EXPECT_EQ(logCount(std::string(name) + " was missing: it was created from defaults/" + name),
              1);
  }
  // The shipped file's control, not the built-in empty default.
  EXPECT_EQ(settingText("AttackPromptControlName"), "INPUT_CONTEXT_Y");
  EXPECT_EQ(metaData->fileName(), kMeta);
  EXPECT_THAT(session.logMessages(),
              Contains("loading settings file: Brindlemoor/Brindlemoor.ini"));
}

TEST_F(EditableFilesTest, ThePlayersOwnFilesAreReadAndLeftAsTheyAre) {
  // An older version's files, edited, without the keys added since.
  const std::string ini = "\xEF\xBB\xBF; mine\r\nShowBlip=0\r\n";
  const std::string meta = "unleash_range=80\r\n";
  session.folder().writeFile(kIni, ini);
  session.folder().writeFile(kMeta, meta);
  startAndCheck();
  EXPECT_EQ(session.folder().readFile(kIni), ini);
  EXPECT_EQ(session.folder().readFile(kMeta), meta);
  EXPECT_THAT(session.logMessages(), Not(Contains(HasSubstr("was missing: it was created"))));
  EXPECT_EQ(settingText("ShowBlip"), "0");
  EXPECT_EQ(settingText("AttackPromptControlName"), "") << "the player's file has none";
  EXPECT_EQ(metaData->getText("unleash_range"), "80");
  EXPECT_EQ(metaData->getText("calmTimeout"), "30") << "a key the file lacks: the shipped value";
}

// A data folder the player cannot write into (a game under Program Files):
// no file can be created, and the plug-in runs on the defaults, with no
// saved companion.
TEST(ReadOnlyDataFolderWithDefaults, StartUpReadsTheDefaultsWhereTheyLie) {
  sim::PluginSession session;
  installAsArchived(session.folder());
  const fs::path root = session.folder().root();
  const std::string report = testing::runUnprivileged(root, [] {
    std::string failure;
    for (const char* folder : {"Brindlemoor", "Brindlemoor/defaults"}) {
      fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write,
                      fs::perm_options::remove);
    }
    sim::Game& game = *sim::Game::current();
    game.setFaultHandler([&failure](const std::string& m) { failure += "sim fault: " + m; });
    bm::onProcessAttach(sim::pluginModuleHandle());
    game.runFrames(20);
    if (game.scriptEnded()) {
      failure += "start-up failed; ";
    } else {
      if (settingText("AttackPromptControlName") != "INPUT_CONTEXT_Y") {
        failure += "the default settings file was not read; ";
      }
      if (metaData->fileName() != "Brindlemoor/defaults/DogMeta.dat" ||
          metaData->getText("unleash_range") != "50") {
        failure += "the default tuning file was not read; ";
      }
    }
    bm::onProcessDetach(sim::pluginModuleHandle());
    return failure;
  });
  EXPECT_EQ(report, "");
  EXPECT_FALSE(session.folder().exists(kIni));
  EXPECT_FALSE(session.folder().exists(kMeta));
  const auto log = session.logMessages();
  EXPECT_THAT(log, Contains("Brindlemoor.ini was missing and could not be created: "
                            "defaults/Brindlemoor.ini is read instead"));
  EXPECT_THAT(log, Contains("loading settings file: Brindlemoor/defaults/Brindlemoor.ini"));
  EXPECT_THAT(log, Contains("DogMeta.dat was missing and could not be created: "
                            "defaults/DogMeta.dat is read instead"));
  EXPECT_THAT(log, Contains("Dog.dat is missing and could not be created: a new companion cannot "
                            "be saved"));
  for (const char* folder : {"Brindlemoor", "Brindlemoor/defaults"}) {
    fs::permissions(root / folder, fs::perms::owner_all, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace bm
