// Names a player writes in the settings and in DogMeta.dat: each that the
// plug-in does not know is logged with the known name nearest to it, and
// what is used instead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "storage/data_folder.h"
#include "storage/game_controls.h"
#include "storage/name_suggestions.h"
#include "storage/settings.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/case_name.h"
#include "world/game_names.h"

namespace bm {
namespace {

using ::testing::Contains;

// Checks how unknown or misspelt names in the settings and tuning files are reported, and the
// parts that the reports rest on. Each NamedLine is loaded through the real settings or data-file
// loader on top of the shipped data folder; the test then compares the value in use, the number of
// problems and the log. The later tests take a flood of unknown names, the distance between names,
// the choice of the nearest one and the table of game controls on their own.
struct NamedLine {
  const char* name;
  const char* file;    // "Brindlemoor.ini" or "DogMeta.dat"
  const char* lines;   // the settings file, or what is added to the shipped DogMeta.dat
  const char* logged;  // null: nothing but the loading lines
  const char* key;     // the setting or tuning key read after
  const char* used;    // its value then
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const NamedLine& c, std::ostream* os) {
  *os << c.name;
}

class NameCheckTest : public testing::StorageTest, public ::testing::WithParamInterface<NamedLine> {
 protected:
  NameCheckTest() { folder.installDataFolder(BM_DATA_DIR); }
};

TEST_P(NameCheckTest, AnUnknownNameIsLoggedWithTheNearestKnownOne) {
  const NamedLine& c = GetParam();
  int problems = 0;
  std::string used;
  if (std::string(c.file) == kSettingsFileName) {
    folder.writeFile(dataPath(kSettingsFileName), c.lines);
    problems = loadSettings(dataPath(kSettingsFileName), settingDefaults);
    used = settingText(c.key);
  } else {
    // The case's lines go after the shipped ones, so the shipped text must end with a line break
    // for the added key to start a line of its own.
    folder.writeFile(dataPath("DogMeta.dat"),
                     folder.readFile(dataPath("DogMeta.dat")) + std::string(c.lines));
    ASSERT_TRUE(loadDataFiles());
    problems = metaDataProblems;
    used = metaData->getText(c.key);
  }
  EXPECT_EQ(used, c.used);
  if (c.logged == nullptr) {
    EXPECT_EQ(problems, 0);
    // The loading lines are still logged in a case without a complaint, so the log is searched for
    // the words of a complaint instead of being expected empty.
    for (const std::string& line : log()) {
      EXPECT_EQ(line.find("is not"), std::string::npos) << line;
      EXPECT_EQ(line.find("unknown"), std::string::npos) << line;
    }
  } else {
    EXPECT_EQ(problems, 1);
    EXPECT_THAT(log(), Contains(c.logged));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTest,
    ::testing::Values(
        NamedLine{"MisspeltControl", kSettingsFileName, "StayPromptControlName=INPUT_CONTEX_X\n",
                  "Brindlemoor.ini: 'StayPromptControlName' is 'INPUT_CONTEX_X', not a game "
                  "control (did you mean 'INPUT_CONTEXT_X', key R?), the default INPUT_CONTEXT_X "
                  "is used",
                  "StayPromptControlName", "INPUT_CONTEXT_X"},
        // The game hashes a control's name in lower case.
        NamedLine{"ControlInLowerCase", kSettingsFileName, "StayPromptControlName=input_jump\n",
                  nullptr, "StayPromptControlName", "input_jump"},
        NamedLine{"ControlFarFromAnyName", kSettingsFileName, "AttackPromptControlName=JUMP\n",
                  "Brindlemoor.ini: 'AttackPromptControlName' is 'JUMP', not a game control, the "
                  "default (none) is used",
                  "AttackPromptControlName", ""},
        NamedLine{"EmptyControl", kSettingsFileName, "DismissPromptControlName=\n",
                  "Brindlemoor.ini: 'DismissPromptControlName' is '', not a game control, the "
                  "default INPUT_INTERACT_OPTION2 is used",
                  "DismissPromptControlName", "INPUT_INTERACT_OPTION2"},
        NamedLine{"MisspeltSetting", kSettingsFileName, "JoinGunfight=1\n",
                  "unknown setting 'JoinGunfight' ignored; did you mean 'JoinGunfights'?",
                  "JoinGunfights", "0"},
        NamedLine{"SettingInTheWrongCase", kSettingsFileName, "joingunfights=1\n",
                  "unknown setting 'joingunfights' ignored; did you mean 'JoinGunfights'?",
                  "JoinGunfights", "0"},
        NamedLine{"SettingFarFromAnyName", kSettingsFileName, "Loyalty=1\n",
                  "unknown setting 'Loyalty' ignored", "JoinGunfights", "0"},
        NamedLine{"SettingGivenTwice", kSettingsFileName, "; mine\nShowCores=0\n\nShowCores=1\n",
                  "Brindlemoor.ini: 'ShowCores' is given on line 2 and again on line 4; line 4 "
                  "is used",
                  "ShowCores", "1"},
        NamedLine{"TuningKeyInTheWrongCase", "DogMeta.dat", "calmtimeout=10\n",
                  "DogMeta.dat: 'calmtimeout' is not a tuning key; did you mean 'calmTimeout'?",
                  "calmTimeout", "30"},
        NamedLine{"MisspeltTuningKey", "DogMeta.dat", "unleash_rang=80\n",
                  "DogMeta.dat: 'unleash_rang' is not a tuning key; did you mean 'unleash_range'?",
                  "unleash_range", "50"},
        NamedLine{"TuningKeyFarFromAnyName", "DogMeta.dat", "loyalty=5\n",
                  "DogMeta.dat: 'loyalty' is not a tuning key, ignored", "loyalty", "5"}),
    testing::CaseName());

// A file of a hundred thousand unknown names (a tool gone wrong) gives a
// few lines of log, not a hundred thousand.
TEST_F(NameCheckTest, UnknownNamesAreReportedTwentyTimesAFileAndThenCounted) {
  std::string lines;
  for (int i = 0; i < 100000; ++i) {
    lines += "Unknown" + std::to_string(i) + "=1\n";
  }
  lines += "ShowCores=0\n";
  folder.writeFile(dataPath(kSettingsFileName), lines);
  // The result counts each unknown name, not just those that got a log line of their own.
  EXPECT_EQ(loadSettings(dataPath(kSettingsFileName), settingDefaults), 100000);
  const auto logged = log();
  // One line comes before the reports, so Unknown0 is at index 1 and Unknown19 at index 20; the
  // summary at 21 counts the other 100000 - 20 = 99980, and one more line follows it.
  ASSERT_EQ(logged.size(), 2u + kReportsPerFile + 1u);
  EXPECT_EQ(logged[1], "unknown setting 'Unknown0' ignored");
  EXPECT_EQ(logged[kReportsPerFile], "unknown setting 'Unknown19' ignored");
  EXPECT_EQ(logged[kReportsPerFile + 1], "and 99980 more unknown settings ignored");
  EXPECT_EQ(settingText("ShowCores"), "0") << "the lines after them are read";
  // Unknown names are not added to the settings, so the map keeps the size of the defaults.
  EXPECT_EQ(settings.size(), settingDefaults.size());
}

TEST(NameDistance, CountsLettersAddedRemovedOrChangedWithoutCase) {
  EXPECT_EQ(nameDistance("calmtimeout", "calmTimeout"), 0u);
  EXPECT_EQ(nameDistance("INPUT_CONTEX_X", "INPUT_CONTEXT_X"), 1u);
  // Two swapped letters count as two changes, not one: r and o each differ from the letter in
  // their place.
  EXPECT_EQ(nameDistance("ShowCroes", "ShowCores"), 2u);
  EXPECT_EQ(nameDistance("", "abc"), 3u);
  // A name longer than kMaxComparedName gets the largest possible distance instead of a real one,
  // so it cannot pass for a near name.
  EXPECT_EQ(nameDistance(std::string(kMaxComparedName + 1, 'a'), "a"),
            static_cast<std::size_t>(-1));
}

TEST(NameDistance, OnlyANearNameIsOffered) {
  NearestName nearest("Stay");
  // Each of these is one letter away from Stay (one changed, two with a letter added), so the
  // order of the calls decides.
  for (const char* name : {"Sway", "Stray", "Stays"}) {
    nearest.consider(name);
  }
  EXPECT_EQ(nearest.best(), "Sway") << "the first of the nearest";
  NearestName far("Loyalty");
  far.consider("Language");
  EXPECT_TRUE(far.best().empty());
}

// The table in the source is written from the list in the test data
// (scripts/game-controls.sh); it holds every row, in order.
TEST(GameControls, AreTheListOfTheTestData) {
  std::ifstream list(BM_TEST_DATA_DIR "/game-controls.tsv");
  ASSERT_TRUE(list.is_open());
  std::string line;
  std::getline(list, line);
  ASSERT_EQ(line, "hash\tname\tdefault_key\tnote");
  const auto controls = gameControls();
  std::size_t row = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string hash, name, key;
    std::getline(fields, hash, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, key, '\t');
    // Stops the test before the index below can run past the table when the list has more rows.
    ASSERT_LT(row, controls.size()) << name;
    const GameControl& control = controls[row++];
    EXPECT_EQ(control.hash, std::stoul(hash, nullptr, 16)) << name;
    EXPECT_EQ(control.name, name);
    EXPECT_EQ(control.key, key) << name;
    // Recomputes the hash from the name, so a wrong value that stands in both the list and the
    // table still shows.
    EXPECT_EQ(control.hash, nameHash(control.name)) << "the game's hash of " << name;
  }
  // Catches rows at the end of the table that the list does not have; the loop alone would not
  // reach them.
  EXPECT_EQ(row, controls.size());
  EXPECT_EQ(row, 803u);
}

// The control found carries the table's own spelling, whatever case was asked for; an unknown or
// empty name gives null.
TEST(GameControls, AreKnownInAnyCaseWithTheirKeys) {
  const GameControl* control = findGameControl("input_interact_option2");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->name, "INPUT_INTERACT_OPTION2");
  EXPECT_EQ(control->key, "H");
  EXPECT_EQ(findGameControl("INPUT_INTERACT_OPTION9"), nullptr);
  EXPECT_EQ(findGameControl(""), nullptr);
}

}  // namespace
}  // namespace bm
