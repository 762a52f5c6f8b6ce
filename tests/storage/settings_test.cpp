#include "storage/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "storage_fixture.h"

namespace bm {
namespace {

using ::testing::ElementsAre;

constexpr const char* kPath = "Brindlemoor/Brindlemoor.ini";

class SettingsTest : public testing::StorageTest {
 protected:
  void loadFrom(const std::string& content) {
    folder.writeFile(kPath, content);
    loadSettings(kPath, settingDefaults);
  }
};

Settings defaultsOnly() {
  Settings expected;
  for (const auto& [name, value] : settingDefaults) {
    expected.emplace(name, value);
  }
  return expected;
}

TEST_F(SettingsTest, TheFileOverridesDefaultsSkipsCommentsAndLogsBadLines) {
  loadFrom(
      "; a comment=1\n"
      "[Section]\n"
      "/ slash=1\n"
      "\\ backslash=1\n"
      "\n"
      "ShowCores=0\n"
      "ShowCores = 0\n"
      "# hash comment\n"
      "#Hashed=1\n"
      "AllowEnteringInteriors=1\n"
      "AllowEnteringInteriors=2\n"
      "AttackPromptControlName=INPUT_CONTEXT_Y\n"
      "Unknown=x=y\n"
      "Unread=5");
  Settings expected = defaultsOnly();
  expected["ShowCores"] = "0";
  expected["ShowCores "] = " 0";
  expected["#Hashed"] = "1";
  expected["AllowEnteringInteriors"] = "2";
  expected["AttackPromptControlName"] = "INPUT_CONTEXT_Y";
  expected["Unread"] = "5";
  EXPECT_EQ(settings, expected);
  const auto cannotParse = [](const std::string& line) {
    return "cannot parse line: " + line +
           ", please make sure it is assembled of the correct format "
           "(<setting_name>=<settings_value>).";
  };
  EXPECT_THAT(log(), ElementsAre("loading settings file: Brindlemoor/Brindlemoor.ini",
                                 cannotParse("# hash comment"), cannotParse("Unknown=x=y"),
                                 "settings file loaded"));
}

// Players edit the file on Windows: CR LF line ends read as plain ones, so a
// blank line is skipped and a value does not end in a carriage return.
TEST_F(SettingsTest, WindowsLineEndsReadLikePlainOnes) {
  for (const std::string end : {"\n", "\r\n"}) {
    if (folder.exists(kLogFileName)) {
      folder.remove(kLogFileName);
    }
    loadFrom("; comment" + end + end + "AttackPromptControlName=INPUT_CONTEXT_Y" + end + end);
    EXPECT_EQ(settingText("AttackPromptControlName"), "INPUT_CONTEXT_Y");
    EXPECT_THAT(log(), ElementsAre("loading settings file: Brindlemoor/Brindlemoor.ini",
                                   "settings file loaded"));
  }
}

TEST_F(SettingsTest, WithoutTheFileTheDefaultsHold) {
  loadFrom("ShowCores=0\nExtra=1\n");
  folder.remove(kPath);
  loadSettings(kPath, settingDefaults);
  EXPECT_EQ(settings, defaultsOnly()) << "nothing of an earlier load is left over";
  EXPECT_EQ(log().back(), "Unable to load from data file, please make sure it exists.");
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
  const BoolCase cases[] = {{"1", true},   {"2", true},    {"-999", true}, {"0", false},
                            {"-1", false}, {"00", false},  {" 1", true},   {"1abc", true},
                            {"", false},   {"-1 x", false}};
  for (const BoolCase& c : cases) {
    settings["AllowEnteringInteriors"] = c.value;
    EXPECT_EQ(settingBool("AllowEnteringInteriors"), c.expected) << "value '" << c.value << "'";
  }
}

TEST_F(SettingsTest, ABooleanThatIsNoNumberRaisesAtEveryRead) {
  loadFrom("AllowEnteringInteriors=yes\nShowCores=99999999999\n");
  EXPECT_EQ(settingText("AllowEnteringInteriors"), "yes");
  EXPECT_THROW(settingBool("AllowEnteringInteriors"), std::invalid_argument);
  EXPECT_THROW(settingBool("AllowEnteringInteriors"), std::invalid_argument);
  EXPECT_THROW(settingBool("ShowCores"), std::out_of_range);
  for (const auto& [name, what] : {std::pair{"AllowEnteringInteriors", "invalid stoi argument"},
                                   std::pair{"ShowCores", "stoi argument out of range"}}) {
    try {
      settingBool(name);
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), what) << name;
    }
  }
}

TEST_F(SettingsTest, AViewOfASettingIsItsTextWithoutACopy) {
  loadFrom("AttackPromptControlName=INPUT_CONTEXT_Y\n");
  const std::string_view control = settingView("AttackPromptControlName");
  EXPECT_EQ(control, "INPUT_CONTEXT_Y");
  EXPECT_EQ(control.data()[control.size()], '\0') << "usable as a C text";
  EXPECT_EQ(control.data(), settingView("AttackPromptControlName").data());
  EXPECT_TRUE(settingView("absent").empty());
}

}  // namespace
}  // namespace bm
