// Damaged, missing and unwritable files at start-up and while running: what
// the plug-in does in each case, and that the player's saved companion in
// Dog.dat is never lost or rewritten by the damage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "companion/companion_manager.h"
#include "script/entry.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "tests/support/case_name.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/plugin_test.h"
#include "tests/support/unprivileged.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A companion as bonding saves it, standing in for the player's record: a
// husky, which the game can load.
constexpr uint32_t kSavedModel = 1495779564;
constexpr uint32_t kSavedModelType = testing::kHuskyType;
constexpr const char* kSavedRecord =
    "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=64\n"
    "max_health=300\nmodel=1495779564\nname=Brindle\npreset_index=1\n"
    "whistling_range=100\nwill_attack_predators=1\n";

constexpr const char* kDogFile = "Brindlemoor/Dog.dat";
constexpr const char* kLangFile = "Brindlemoor/Lang.dat";
constexpr const char* kMetaFile = "Brindlemoor/DogMeta.dat";
constexpr const char* kFlagsFile = "Brindlemoor/TutorialFlags.dat";
constexpr const char* kIniFile = "Brindlemoor/Brindlemoor.ini";

constexpr const char* kTutorialFlagsContent = "bond_1=1\nbond_3=1\nfetch=1\n";

enum class Damage { Missing, Empty, Malformed, Truncated, Binary, CrOnly, Huge };

constexpr std::size_t kHugeBytes = 10u * 1024u * 1024u;

std::string damaged(const std::string& good, Damage damage) {
  switch (damage) {
    case Damage::Missing:
    case Damage::Empty:
      return {};
    case Damage::Malformed:
      return good + "a line without its equals sign\n";
    case Damage::Truncated: {
      // Cut in the middle of the last line's key, as a torn write leaves it.
      const std::size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
      return good.substr(0, lastLine + 3);
    }
    case Damage::Binary: {
      // An image saved under the wrong name: its header, then noise.
      std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
      uint32_t noise = 20261218u;
      while (bytes.size() < 4096) {
        noise = noise * 1664525u + 1013904223u;
        bytes += static_cast<char>(noise >> 24);
      }
      return bytes;
    }
    case Damage::CrOnly: {
      std::string text = good;
      for (char& c : text) {
        if (c == '\n') {
          c = '\r';
        }
      }
      return text;
    }
    case Damage::Huge:
      return good + "padding=" + std::string(kHugeBytes, 'x') + "\n";
  }
  return good;
}

enum class Outcome {
  StartUpFails,  // the failure notification, once; no tick runs
  RunsOn,        // start-up succeeds and ticks run
  // Dog.dat could not be used and there is no backup: it is kept as
  // Dog.dat.damaged, Dog.dat is emptied, one notification says so, and the
  // plug-in runs on without a companion.
  RecordSetAside,
};

struct FileFault {
  const char* name;
  const char* file;
  Damage damage;
  Outcome outcome;
  const char* logged;  // a log line that says what happened (a prefix of it)
};

void PrintTo(const FileFault& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kNotFound = "unable to load from data file, please make sure it exists.";
constexpr const char* kSettingsNotFound =
    "Unable to load from data file, please make sure it exists.";
constexpr const char* kFlagsGoOn = "TutorialFlags didn't load properly, continuing anyway.";
constexpr const char* kCannotParse = "cannot parse line: ";
constexpr const char* kDamagedNotice =
    "Brindlemoor: the saved dog could not be read (kept as Dog.dat.damaged, see Brindlemoor.log); "
    "you can bond with a new dog";

// clang-format off
const FileFault kFileFaults[] = {
    // An update no longer ships Dog.dat; a missing one is a first start.
    {"DogMissing", kDogFile, Damage::Missing, Outcome::RunsOn, "Dog.dat was missing: an empty one was created"},
    {"DogEmpty", kDogFile, Damage::Empty, Outcome::RunsOn, "data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"},
    // The record is read whole or not at all; its bad line is named by its number.
    {"DogMalformed", kDogFile, Damage::Malformed, Outcome::RecordSetAside, "data file 'Brindlemoor/Dog.dat' is corruped at line: 11"},
    {"DogTruncated", kDogFile, Damage::Truncated, Outcome::RecordSetAside, "data file 'Brindlemoor/Dog.dat' is corruped at line: 10"},
    {"DogBinary", kDogFile, Damage::Binary, Outcome::RecordSetAside, "data file 'Brindlemoor/Dog.dat' is corruped at line: 1"},
    // A CR alone ends a line, as old Mac editors wrote them.
    {"DogCrOnly", kDogFile, Damage::CrOnly, Outcome::RunsOn, "data file 'Brindlemoor/Dog.dat' loaded, lines red: 11"},
    {"DogHuge", kDogFile, Damage::Huge, Outcome::RunsOn, "data file 'Brindlemoor/Dog.dat' loaded, lines red: 12"},
    {"LangMissing", kLangFile, Damage::Missing, Outcome::StartUpFails, kNotFound},
    {"LangEmpty", kLangFile, Damage::Empty, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' loaded, lines red: 1"},
    // A bad line costs that line: it is logged with its number and text.
    {"LangMalformed", kLangFile, Damage::Malformed, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' line "},
    {"LangTruncated", kLangFile, Damage::Truncated, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' line "},
    {"LangBinary", kLangFile, Damage::Binary, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' line 1 cannot be read and is skipped: ?PNG"},
    {"LangCrOnly", kLangFile, Damage::CrOnly, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' loaded, lines red: "},
    {"LangHuge", kLangFile, Damage::Huge, Outcome::RunsOn, "data file 'Brindlemoor/Lang.dat' loaded, lines red: "},
    {"DogMetaMissing", kMetaFile, Damage::Missing, Outcome::StartUpFails, kNotFound},
    // Every tuning value missing: the dog lives on and its record stays.
    {"DogMetaEmpty", kMetaFile, Damage::Empty, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' loaded, lines red: 1"},
    {"DogMetaMalformed", kMetaFile, Damage::Malformed, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' line "},
    {"DogMetaTruncated", kMetaFile, Damage::Truncated, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' line "},
    {"DogMetaBinary", kMetaFile, Damage::Binary, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' line 1 cannot be read and is skipped: ?PNG"},
    {"DogMetaCrOnly", kMetaFile, Damage::CrOnly, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' loaded, lines red: "},
    {"DogMetaHuge", kMetaFile, Damage::Huge, Outcome::RunsOn, "data file 'Brindlemoor/DogMeta.dat' loaded, lines red: "},
    {"TutorialFlagsMissing", kFlagsFile, Damage::Missing, Outcome::RunsOn, kFlagsGoOn},
    {"TutorialFlagsEmpty", kFlagsFile, Damage::Empty, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' loaded, lines red: 1"},
    {"TutorialFlagsMalformed", kFlagsFile, Damage::Malformed, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' line 4 cannot be read and is skipped: a line without its equals sign"},
    {"TutorialFlagsTruncated", kFlagsFile, Damage::Truncated, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' line 3 cannot be read and is skipped: fet"},
    {"TutorialFlagsBinary", kFlagsFile, Damage::Binary, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' line 1 cannot be read and is skipped: ?PNG"},
    {"TutorialFlagsCrOnly", kFlagsFile, Damage::CrOnly, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' loaded, lines red: 4"},
    {"TutorialFlagsHuge", kFlagsFile, Damage::Huge, Outcome::RunsOn, "data file 'Brindlemoor/TutorialFlags.dat' loaded, lines red: 5"},
    {"SettingsMissing", kIniFile, Damage::Missing, Outcome::RunsOn, kSettingsNotFound},
    {"SettingsEmpty", kIniFile, Damage::Empty, Outcome::RunsOn, "settings file loaded"},
    {"SettingsMalformed", kIniFile, Damage::Malformed, Outcome::RunsOn, "cannot parse line: a line without its equals sign"},
    {"SettingsTruncated", kIniFile, Damage::Truncated, Outcome::RunsOn, kCannotParse},
    {"SettingsBinary", kIniFile, Damage::Binary, Outcome::RunsOn, kCannotParse},
    // One line that starts as a comment: all of it is skipped, the defaults hold.
    {"SettingsCrOnly", kIniFile, Damage::CrOnly, Outcome::RunsOn, "settings file loaded"},
    {"SettingsHuge", kIniFile, Damage::Huge, Outcome::RunsOn, "settings file loaded"},
};
// clang-format on

// The number, counted from 1, of the last line of `content` that holds `text`.
int lineNumberOf(const std::string& content, const std::string& text) {
  const std::size_t at = content.rfind(text);
  return 1 + static_cast<int>(std::count(content.begin(), content.begin() + at, '\n'));
}

class FileFaultTest : public testing::PluginTest, public ::testing::WithParamInterface<FileFault> {
 protected:
  FileFaultTest() {
    session.folder().installDataFolder(BM_DATA_DIR);
    session.folder().writeFile(kDogFile, kSavedRecord);
    session.folder().writeFile(kFlagsFile, kTutorialFlagsContent);
    world.models.define(kSavedModel, sim::ModelInfo{kSavedModelType, true, false, 300});
  }

  bool companionInTheWorld() {
    return companionManager != nullptr && companionManager->companionPed != 0 &&
           world.entities.find(companionManager->companionPed) != nullptr;
  }

  bool startUpFailed() {
    return session.game().scriptEnded() && world.ui.notifications.size() == 1 &&
           world.ui.notifications[0].text == kStartUpFailedText;
  }
};

TEST_P(FileFaultTest, StartUpSaysWhatHappenedAndTheFilesOnDiskStayAsTheyWere) {
  const FileFault& c = GetParam();
  const std::string content = damaged(session.folder().readFile(c.file), c.damage);
  if (c.damage == Damage::Missing) {
    session.folder().remove(c.file);
  } else {
    session.folder().writeFile(c.file, content);
  }
  const std::string record = session.folder().readFile(kDogFile);

  session.start();
  session.game().runFrames(60);

  const auto log = session.logMessages();
  EXPECT_THAT(log, Contains(::testing::StartsWith(c.logged)));
  EXPECT_THAT(log, Not(Contains("Something wrong happened")));
  const bool isDogFile = c.file == std::string(kDogFile);
  if (!isDogFile && c.file != std::string(kIniFile) &&
      (c.damage == Damage::Malformed || c.damage == Damage::Truncated)) {
    // The bad line is named by its own number, not the one before it.
    const std::string badLine = c.damage == Damage::Malformed
                                    ? "a line without its equals sign"
                                    : content.substr(content.rfind('\n') + 1);
    EXPECT_THAT(log, Contains(HasSubstr("line " + std::to_string(lineNumberOf(content, badLine)) +
                                        " cannot be read and is skipped: " + badLine)));
  }
  if (c.outcome == Outcome::StartUpFails) {
    EXPECT_TRUE(startUpFailed());
  } else {
    EXPECT_FALSE(session.game().scriptEnded());
    if (!isDogFile) {
      // Lines of a file that could not be used are told once, in one
      // notification naming the file.
      EXPECT_LE(world.ui.notifications.size(), 1u);
      std::string file(std::string(c.file).substr(std::string("Brindlemoor/").size()));
      file.insert(file.find('.'), "\\");
      for (const auto& shown : world.ui.notifications) {
        EXPECT_THAT(shown.text,
                    ::testing::MatchesRegex("Brindlemoor: [0-9]+ lines? in " + file +
                                            " could not be used, see Brindlemoor\\.log"));
      }
    } else if (c.outcome == Outcome::RecordSetAside) {
      ASSERT_EQ(world.ui.notifications.size(), 1u);
      EXPECT_EQ(world.ui.notifications[0].text, kDamagedNotice);
    } else {
      EXPECT_THAT(world.ui.notifications, ::testing::IsEmpty());
    }
    // The saved companion is back, unless the damage emptied its record.
    EXPECT_EQ(companionInTheWorld(),
              !(isDogFile && (c.damage == Damage::Empty || c.damage == Damage::Missing ||
                              c.outcome == Outcome::RecordSetAside)));
  }
  if (c.outcome == Outcome::RecordSetAside) {
    // Nothing of the damaged record is lost: it is kept aside whole, and
    // Dog.dat starts again empty.
    EXPECT_EQ(session.folder().readFile("Brindlemoor/Dog.dat.damaged"), record);
    EXPECT_EQ(session.folder().readFile(kDogFile), "");
    EXPECT_THAT(log, Contains(::testing::StartsWith("Dog.dat cannot be used (line ")));
    return;
  }
  // The damage is not repaired behind the player's back, nor made worse.
  EXPECT_EQ(session.folder().readFile(kDogFile), record);
  EXPECT_EQ(session.folder().exists(c.file), c.damage != Damage::Missing || isDogFile);
  if (c.damage != Damage::Missing) {
    EXPECT_EQ(session.folder().readFile(c.file).size(), content.size());
  }
}

INSTANTIATE_TEST_SUITE_P(DataFilesAndSettings, FileFaultTest, ::testing::ValuesIn(kFileFaults),
                         testing::CaseName());

// Settings that a damaged file left out fall back to their defaults.
TEST_F(FileFaultTest, ACrOnlySettingsFileLeavesTheDefaultsInForce) {
  session.folder().writeFile(kIniFile, damaged("ShowCores=0\nInvincibleDog=1\n", Damage::CrOnly));
  session.start();
  EXPECT_EQ(settingText("ShowCores"), "1");
  EXPECT_EQ(settingText("InvincibleDog"), "0");
}

// The log cannot be written: the plug-in starts and runs as it would with one.
struct LogFault {
  const char* name;
  void (*inject)(sim::GameFolder&);
};

void PrintTo(const LogFault& c, std::ostream* os) {
  *os << c.name;
}

class UnwritableLogTest : public testing::PluginTest,
                          public ::testing::WithParamInterface<LogFault> {};

TEST_P(UnwritableLogTest, StartUpAndTicksGoOnWithoutALog) {
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().writeFile(kDogFile, kSavedRecord);
  GetParam().inject(session.folder());
  session.start();
  session.game().runFrames(30);
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_THAT(world.ui.notifications, ::testing::IsEmpty());
  EXPECT_EQ(companionData->getText("name"), "Brindle");
  EXPECT_EQ(session.folder().readFile(kDogFile), kSavedRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UnwritableLogTest,
    ::testing::Values(LogFault{"LogIsAFolder",
                               [](sim::GameFolder& folder) {
                                 fs::create_directory(folder.root() / kLogFileName);
                               }},
                      LogFault{"LogOnAFullDisk",
                               [](sim::GameFolder& folder) {
                                 fs::create_symlink("/dev/full", folder.root() / kLogFileName);
                               }}),
    testing::CaseName());

// A read-only data folder: everything loads, a save fails with its log
// lines, the plug-in runs on and the record on disk is the one it had.
TEST(ReadOnlyDataFolder, StartUpSucceedsSavesFailAndTheRecordStays) {
  sim::PluginSession session;
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().writeFile(kDogFile, kSavedRecord);
  const fs::path root = session.folder().root();
  const std::string report = testing::runUnprivileged(root, [] {
    std::string failure;
    fs::permissions("Brindlemoor", fs::perms::owner_write | fs::perms::group_write,
                    fs::perm_options::remove);
    {
      sim::Game& game = *sim::Game::current();
      game.setFaultHandler([&failure](const std::string& m) { failure += "sim fault: " + m; });
      bm::onProcessAttach(sim::pluginModuleHandle());
      game.runFrames(20);
      if (game.scriptEnded()) {
        return std::string("start-up failed in a read-only folder");
      }
      // A change of the record, saved as the companion code saves it.
      companionData->setInt("health_core", 63);
      if (companionData->save(false)) {
        failure += "a save into a read-only folder reported success; ";
      }
      if (!companionData->isDirty()) {
        failure += "the failed save cleared the dirty flag; ";
      }
      game.runFrames(5);
      bm::onProcessDetach(sim::pluginModuleHandle());
    }
    std::ifstream record("Brindlemoor/Dog.dat", std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(record)),
                             std::istreambuf_iterator<char>());
    if (onDisk != kSavedRecord) {
      failure += "the record on disk changed; ";
    }
    return failure;
  });
  EXPECT_EQ(report, "");
  const auto log = session.logMessages();
  EXPECT_THAT(log, Contains("unable to open file, please make sure it exists."));
  EXPECT_THAT(log, Contains("save failed in file: Brindlemoor/Dog.dat"));
  EXPECT_EQ(session.folder().readFile(kDogFile), kSavedRecord);
  fs::permissions(root / "Brindlemoor", fs::perms::owner_all, fs::perm_options::add);
}

// The disk fills while the running plug-in saves the record (the health
// core's drain step): the save is logged as failed, the plug-in runs on, the
// record on disk is the previous one, and the next save after the disk has
// room writes the change. The record carries a long value the plug-in keeps
// as it is, so that it outgrows the disk while the log still fits.
TEST_F(FileFaultTest, AFullDiskWhileSavingKeepsThePreviousRecordAndTheNextSaveWrites) {
  const std::string record = std::string(kSavedRecord) + "padding=" + std::string(512 * 1024, 'p');
  session.folder().writeFile(kDogFile, record);
  std::optional<testing::FileSizeLimit> fullDisk;
  fullDisk.emplace(256 * 1024);
  session.start();
  session.game().runFrames(30);
  ASSERT_TRUE(companionInTheWorld());
  // Past one drain interval of the shipped DogMeta.dat (120 s).
  session.game().runFrames(static_cast<int>(125000 / session.game().frameMs()));
  const auto log = session.logMessages();
  EXPECT_THAT(log, Contains("save failed in file: Brindlemoor/Dog.dat"));
  EXPECT_THAT(log, Not(Contains("Something wrong happened")));
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_EQ(session.folder().readFile(kDogFile), record);
  EXPECT_TRUE(companionData->isDirty());

  fullDisk.reset();
  session.game().runFrames(static_cast<int>(125000 / session.game().frameMs()));
  bm::DictDataFile reloaded(kDogFile);
  ASSERT_TRUE(reloaded.load());
  EXPECT_LT(reloaded.getInt("health_core"), 64) << "the drained core was written";
  EXPECT_EQ(reloaded.getText("name"), "Brindle");
}

}  // namespace
}  // namespace bm
