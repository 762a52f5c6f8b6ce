/*
 * Checks how the lines of a settings file become entries of the shared settings table, and how
 * those are read back as text, as a switch or as a view. Most tests write a small file, load it
 * over the defaults, and compare the table, the number of problems and the log. Others assign to
 * the table in place, which goes round the check made at loading and shows what a read does by
 * itself. The log grows from load to load, so a test that compares all of it after a second load
 * must remove it first. Key names and the summary of problems are tested without a file.
 */
#include "storage/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/conversions.h"
#include "storage/load_problems.h"

#include "tests/storage/storage_fixture.h"

namespace bm {
namespace {

using ::testing::ElementsAre;

constexpr const char* kSettingsFile = "Brindlemoor/Brindlemoor.ini";

class SettingsTest : public testing::StorageTest {
 protected:
  // Returns how many settings could not be read.
  int loadFrom(const std::string& content) {
    folder.writeFile(kSettingsFile, content);
    // The defaults passed are the shipped ones, so the expected values below follow that table and
    // change with it.
    return loadSettings(kSettingsFile, settingDefaults);
  }
};

// Builds the table that a load with nothing to override should leave. Comparing whole tables also
// finds entries that should not be there, such as an unknown name that was stored.
Settings defaultsOnly() {
  Settings expected;
  for (const SettingDefault& row : settingDefaults) {
    expected.emplace(row.name, row.value);
  }
  return expected;
}

TEST_F(SettingsTest, TheFileOverridesDefaultsSkipsCommentsAndLogsBadLines) {
  const int problems = loadFrom(
      "; a comment=1\n"
      "[Section]\n"
      "/ slash=1\n"
      "\\ backslash=1\n"
      "\n"
      "   \n"
      "ShowCores=1\n"
      "ShowCores = 0\n"
      "# hash comment\n"
      "#Hashed=1\n"
      "  ; indented comment\n"
      "AllowEnteringInteriors=1\n"
      "AllowEnteringInteriors=2\n"
      "AttackPromptControlName=INPUT_CONTEXT_Y\n"
      "Unknown=x=y\n"
      "Unread=5");
  Settings expected = defaultsOnly();
  // The later of two lines wins, and the blanks around its equals sign do not become part of the
  // name or the value.
  expected["ShowCores"] = "0";
  expected["AllowEnteringInteriors"] = "2";
  expected["AttackPromptControlName"] = "INPUT_CONTEXT_Y";
  EXPECT_EQ(settings, expected);
  const auto cannotParse = [](const std::string& line) {
    return "cannot parse line: " + line +
           ", please make sure it is assembled of the correct format "
           "(<setting_name>=<settings_value>).";
  };
  // What reading found, in the order of the lines; then the values.
  EXPECT_THAT(log(),
              ElementsAre("loading settings file: Brindlemoor/Brindlemoor.ini",
                          "Brindlemoor.ini: 'ShowCores' is given on line 7 and again on line 8; "
                          "line 8 is used",
                          "Brindlemoor.ini: 'AllowEnteringInteriors' is given on line 12 and again "
                          "on line 13; line 13 is used",
                          cannotParse("Unknown=x=y"), "unknown setting 'Unread' ignored",
                          "settings file loaded"));
  // Two repeated names, one line with two equals signs and one unknown name. A repeated setting
  // counts as a problem although its last value is used.
  EXPECT_EQ(problems, 4);
}

// One line each; what the setting holds after loading and what was logged.
struct SettingLine {
  const char* name;
  const char* line;
  // The name to ask for afterwards, which may differ from the one in the line: "showcores=0" is
  // checked by asking for ShowCores, which must still have its default.
  const char* setting;
  // The text as stored, not as written: "true" is kept as "1" and "2.0" as "2".
  const char* value;
  const char* logged;  // empty: nothing but the loading lines
};

void PrintTo(const SettingLine& c, std::ostream* os) {
  *os << c.name;
}

class SettingLineTest : public SettingsTest, public ::testing::WithParamInterface<SettingLine> {};

TEST_P(SettingLineTest, IsCheckedWhenLoaded) {
  const SettingLine& c = GetParam();
  const int problems = loadFrom(std::string(c.line) + "\n");
  EXPECT_EQ(settingText(c.setting), c.value);
  std::vector<std::string> expected = {"loading settings file: Brindlemoor/Brindlemoor.ini",
                                       "settings file loaded"};
  // An unknown name is found while reading; a bad value after.
  const bool whileReading = std::string(c.logged).rfind("unknown setting", 0) == 0;
  if (*c.logged != '\0') {
    // An unknown name is logged between the two loading lines, a bad value after "settings file
    // loaded". So the expected line goes to index 1 or to the end.
    expected.insert(whileReading ? expected.begin() + 1 : expected.end(), c.logged);
  }
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(problems, *c.logged != '\0' ? 1 : 0);
  // What passed the check reads without an error at every read.
  for (const SettingSwitch which : {SettingSwitch::ShowCores, SettingSwitch::InvincibleDog}) {
    // Both switches are read for each row, whichever setting the row is about. A refused value was
    // replaced by its default, so no text that cannot be converted should be left.
    EXPECT_NO_THROW(settingOn(which));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingLineTest,
    ::testing::Values(
        SettingLine{"BlanksAroundTheEquals", "  InvincibleDog \t=  1 ", "InvincibleDog", "1", ""},
        SettingLine{"ByteOrderMark", "\xEF\xBB\xBFShowCores=0", "ShowCores", "0", ""},
        SettingLine{"WordTrue", "InvincibleDog=true", "InvincibleDog", "1", ""},
        SettingLine{"WordYes", "InvincibleDog=Yes", "InvincibleDog", "1", ""},
        SettingLine{"WordOn", "InvincibleDog=ON", "InvincibleDog", "1", ""},
        SettingLine{"WordFalse", "ShowCores=false", "ShowCores", "0", ""},
        SettingLine{"WordNo", "ShowCores=no", "ShowCores", "0", ""},
        SettingLine{"WordOff", "ShowCores=off", "ShowCores", "0", ""},
        SettingLine{"MinusOneIsOff", "ShowCores=-1", "ShowCores", "-1", ""},
        // Read at load as the number 0, and so at every read after.
        SettingLine{"SwitchWrittenAsAFraction", "ShowCores=.0", "ShowCores", "0", ""},
        SettingLine{"WholeNumberWithAPoint", "InvincibleDog=2.0", "InvincibleDog", "2", ""},
        SettingLine{"NotANumber", "InvincibleDog=maybe", "InvincibleDog", "0",
                    "Brindlemoor.ini: 'InvincibleDog' is 'maybe', not a number, the default 0 is "
                    "used"},
        SettingLine{"TrailingText", "ShowCores=1abc", "ShowCores", "1",
                    "Brindlemoor.ini: 'ShowCores' is '1abc', not a number, the default 1 is used"},
        SettingLine{"BeyondAnInteger", "ShowCores=99999999999", "ShowCores", "1",
                    "Brindlemoor.ini: 'ShowCores' is '99999999999', out of range, the default 1 "
                    "is used"},
        SettingLine{"EmptySwitch", "ShowCores=", "ShowCores", "1",
                    "Brindlemoor.ini: 'ShowCores' is '', not a number, the default 1 is used"},
        SettingLine{"MeterOffTheScreen", "CoreMeterX=1.5", "CoreMeterX", "0.139",
                    "Brindlemoor.ini: 'CoreMeterX' is '1.5', out of range (0 to 1), the default "
                    "0.139 is used"},
        SettingLine{"MeterScaleWord", "CoreMeterScale=big", "CoreMeterScale", "1",
                    "Brindlemoor.ini: 'CoreMeterScale' is 'big', not a number, the default 1 is "
                    "used"},
        SettingLine{"MeterPlace", "CoreMeterY=0.5", "CoreMeterY", "0.5", ""},
        SettingLine{"ReloadKey", "ReloadSettingsKey=f9", "ReloadSettingsKey", "f9", ""},
        SettingLine{"NoReloadKey", "ReloadSettingsKey=", "ReloadSettingsKey", "", ""},
        SettingLine{"UnknownKeyName", "ReloadSettingsKey=F99", "ReloadSettingsKey", "",
                    "Brindlemoor.ini: 'ReloadSettingsKey' is 'F99', not a key name, the default "
                    "(none) is used"},
        SettingLine{"UnknownName", "ShowCore=0", "ShowCore", "",
                    "unknown setting 'ShowCore' ignored; did you mean 'ShowCores'?"},
        SettingLine{"NameInTheWrongCase", "showcores=0", "ShowCores", "1",
                    "unknown setting 'showcores' ignored; did you mean 'ShowCores'?"},
        SettingLine{"TextIsTakenAsItIs", "AttackPromptControlName=INPUT_JUMP",
                    "AttackPromptControlName", "INPUT_JUMP", ""}),
    [](const ::testing::TestParamInfo<SettingLine>& param) {
      // Becomes part of the test's name, so GoogleTest needs it to be unique among the rows and
      // made of letters, digits and underscores.
      return std::string(param.param.name);
    });

// The function keys run on from F1 at 0x70, so F9 is 0x70 + 8 = 0x78 and F24 is 0x70 + 23 = 0x87.
// Letters and digits have the code of the capital letter or the digit itself. Case does not
// matter.
TEST(KeyNames, AreTheVirtualKeyCodes) {
  EXPECT_EQ(keyCodeOf("F1"), 0x70u);
  EXPECT_EQ(keyCodeOf("f9"), 0x78u);
  EXPECT_EQ(keyCodeOf("F24"), 0x87u);
  EXPECT_EQ(keyCodeOf("r"), 0x52u);
  EXPECT_EQ(keyCodeOf("7"), 0x37u);
  EXPECT_EQ(keyCodeOf("NumPad5"), 0x65u);
  EXPECT_EQ(keyCodeOf("Insert"), 0x2Du);
  for (const char* unknown : {"", "F0", "F25", "F1x", "?", "NUMPAD", "Enter key"}) {
    // 0 stands for no key. F0 and F25 lie just outside the range, and "F1x" must not pass as F1.
    EXPECT_EQ(keyCodeOf(unknown), 0u) << unknown;
  }
}

TEST(LoadProblemsText, SumsWhatEachFileCouldNotUse) {
  const FileProblems settingsOnly[] = {{"Brindlemoor.ini", 1}, {"DogMeta.dat", 0}};
  // A file with a count of 0 is left out, and with one file remaining the text has no sum in
  // brackets.
  EXPECT_EQ(loadProblemsText(settingsOnly),
            "Brindlemoor: 1 line in Brindlemoor.ini could not be used, see Brindlemoor.log");
  const FileProblems both[] = {{"Brindlemoor.ini", 2}, {"DogMeta.dat", 1}};
  EXPECT_EQ(loadProblemsText(both),
            "Brindlemoor: 3 lines could not be used (2 in Brindlemoor.ini, "
            "1 in DogMeta.dat), see Brindlemoor.log");
  const FileProblems none[] = {{"Brindlemoor.ini", 0}, {"DogMeta.dat", 0}};
  // An empty text means that there is nothing to tell.
  EXPECT_EQ(loadProblemsText(none), "");
}

// Players edit the file on Windows: CR LF line ends read as plain ones, so a
// blank line is skipped and a value does not end in a carriage return.
TEST_F(SettingsTest, WindowsLineEndsReadLikePlainOnes) {
  for (const std::string end : {"\n", "\r\n"}) {
    // The log still holds the first round's lines in the second round, and ElementsAre would count
    // them. In the first round there may be no log to remove yet.
    if (folder.exists(kLogFileName)) {
      folder.remove(kLogFileName);
    }
    // With CR LF the blank line consists of a lone CR, which must not be logged as a line that
    // cannot be parsed.
    loadFrom("; comment" + end + end + "AttackPromptControlName=INPUT_CONTEXT_Y" + end + end);
    EXPECT_EQ(settingText("AttackPromptControlName"), "INPUT_CONTEXT_Y");
    EXPECT_THAT(log(), ElementsAre("loading settings file: Brindlemoor/Brindlemoor.ini",
                                   "settings file loaded"));
  }
}

TEST_F(SettingsTest, WithoutTheFileTheDefaultsHold) {
  // Leaves a changed value in the table first, so that the next load has something to clear away.
  loadFrom("ShowCores=0\nExtra=1\n");
  folder.remove(kSettingsFile);
  loadSettings(kSettingsFile, settingDefaults);
  EXPECT_EQ(settings, defaultsOnly()) << "nothing of an earlier load is left over";
  EXPECT_EQ(log().back(), "Unable to load from data file, please make sure it exists.");
  // A name with no default and no line reads as empty text and as false; it does not throw.
  EXPECT_EQ(settingText("AttackPromptControlName"), "");
  EXPECT_FALSE(settingBool("AttackPromptControlName"));
  EXPECT_TRUE(settingBool("ShowCores"));
  EXPECT_FALSE(settingBool("InvincibleDog"));
}

struct BoolCase {
  const char* value;
  bool expected;
};

TEST_F(SettingsTest, BooleansAreFalseForZeroAndMinusOne) {
  // Of the numbers, just 0 and -1 are off, so "-999" is on. The number decides and not its
  // spelling: "00" and ".0" are zero as well. A blank in front is allowed, words work in any case,
  // and empty text is off.
  const BoolCase cases[] = {{"1", true},   {"2", true},   {"-999", true}, {"0", false},
                            {"-1", false}, {"00", false}, {" 1", true},   {".0", false},
                            {"", false},   {"yes", true}, {"OFF", false}};
  for (const BoolCase& c : cases) {
    settings["AllowEnteringInteriors"] = c.value;
    EXPECT_EQ(settingBool("AllowEnteringInteriors"), c.expected) << "value '" << c.value << "'";
  }
}

// The read converts as the file's check does: text after the number is no
// number either.
TEST_F(SettingsTest, ABooleanAssignedInPlaceThatIsNoNumberRaisesAtEveryReadNamingIt) {
  loadFrom("");
  // "1abc" and "-1 x" begin with a valid number, so a conversion that stops at the first odd
  // character would accept them.
  for (const char* value : {"yes?", "1abc", "-1 x"}) {
    settings["AllowEnteringInteriors"] = value;
    EXPECT_THROW(settingBool("AllowEnteringInteriors"), std::invalid_argument) << value;
  }
  settings["AllowEnteringInteriors"] = "yes?";
  try {
    settingBool("AllowEnteringInteriors");
    // Without this the test would pass if the read returned normally.
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "invalid stoi argument");
    // The thrown object is both an invalid_argument and a ValueOrigin. Catching it by reference
    // keeps its full type, so the cast can reach the second part, which names the file and the
    // setting while what() keeps its general text.
    const auto* origin = dynamic_cast<const ValueOrigin*>(&error);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->where(), "Brindlemoor.ini: 'AllowEnteringInteriors' is 'yes?', not a number");
  }
}

TEST_F(SettingsTest, AViewOfASettingIsItsTextWithoutACopy) {
  loadFrom("AttackPromptControlName=INPUT_CONTEXT_Y\n");
  const std::string_view control = settingView("AttackPromptControlName");
  EXPECT_EQ(control, "INPUT_CONTEXT_Y");
  // A string_view does not promise a terminator, so the character just past its end is read
  // through data(). Callers that need a C text rely on it.
  EXPECT_EQ(control.data()[control.size()], '\0') << "usable as a C text";
  // The same address from two calls shows that both views look at the stored text and not at a
  // copy of it.
  EXPECT_EQ(control.data(), settingView("AttackPromptControlName").data());
  EXPECT_TRUE(settingView("absent").empty());
}

}  // namespace
}  // namespace bm
