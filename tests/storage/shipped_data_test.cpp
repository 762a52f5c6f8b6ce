// The data folder that players install: every key the plug-in reads is there
// and readable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "storage/data_folder.h"
#include "storage/language.h"
#include "storage/settings.h"
#include "tests/storage/storage_fixture.h"

namespace bm {
namespace {

// Loads the installed data folder through the plug-in's own loaders and compares the result with
// the key tables in the code, in both directions: the keys of a table must be present with usable
// values, and the entry count must equal the table's size. The constructor installs the folder;
// each test then calls a loader before it reads the shared results in langData, metaData or
// settings.
class ShippedDataTest : public testing::StorageTest {
 protected:
  ShippedDataTest() { folder.installDataFolder(BM_DATA_DIR); }
};

TEST_F(ShippedDataTest, AllFilesLoadWithoutABadLine) {
  loadSettings(dataPath(kSettingsFileName), settingDefaults);
  EXPECT_TRUE(loadDataFiles());
  EXPECT_TRUE(companionData->entries().empty()) << "a first installation has no companion";
  for (const std::string& line : log()) {
    EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("cannot parse line")));
  }
}

TEST_F(ShippedDataTest, LangHoldsAFriendlyTextForEveryKeyAndNothingElse) {
  ASSERT_TRUE(loadDataFiles());
  std::size_t expected = kLangKeys.size() + kTutorialNames.size();
  for (std::string_view key : kLangKeys) {
    EXPECT_FALSE(langData->getText(key).empty()) << key;
  }
  for (std::string_view name : kTutorialNames) {
    const std::string key = std::string(kTutorialTextPrefix) + std::string(name);
    const std::string text = langData->getText(key);
    EXPECT_FALSE(text.empty()) << key;
    // size() counts bytes, so an accented letter in UTF-8 takes two or more of the 500.
    EXPECT_LE(text.size(), 500u) << key << " is cut on screen";
  }
  EXPECT_EQ(langData->entries().size(), expected) << "a key no code reads is a misspelt one";
}

TEST_F(ShippedDataTest, DogMetaHoldsANumberForEveryTuningValueAndNothingElse) {
  ASSERT_TRUE(loadDataFiles());
  for (const MetaKey& meta : kMetaKeys) {
    SCOPED_TRACE(std::string(meta.key));
    if (meta.isFloat) {
      const float value = metaData->getFloat(meta.key);
      EXPECT_GT(value, 0.0f);
      EXPECT_LT(value, 1.0f) << "a fraction";
    } else {
      const std::string text = metaData->getText(meta.key);
      EXPECT_GT(metaData->getInt(meta.key), 0);
      // Printing the parsed number must give the text back: 30 matches "30", while a text with a
      // fraction or trailing characters would differ.
      EXPECT_EQ(std::to_string(metaData->getInt(meta.key)), text) << "a whole number";
    }
  }
  EXPECT_EQ(metaData->entries().size(), kMetaKeys.size());
}

TEST_F(ShippedDataTest, TheSettingsFileNamesEverySettingAndAFreeAttackControl) {
  // Read before loadSettings() runs, so the checks see the file as installed. The newline in front
  // lets the "\n" + name search find a setting on the first line too.
  const std::string ini = "\n" + folder.readFile(dataPath(kSettingsFileName));
  loadSettings(dataPath(kSettingsFileName), settingDefaults);
  EXPECT_EQ(loadSettings(dataPath(kSettingsFileName), settingDefaults), 0);
  for (const SettingDefault& row : settingDefaults) {
    const std::string name(row.name);
    if (row.value.empty()) {
      EXPECT_NE(ini.find("\n" + name + "="), std::string::npos) << "the file names " << name;
      continue;
    }
    // With a newline on both sides only a whole line matches, so a default of 1 is not found in
    // "=10".
    const std::string line = "\n" + name + "=" + std::string(row.value) + "\n";
    EXPECT_NE(ini.find(line), std::string::npos) << "the file states the default of " << name;
    if (row.kind == SettingKind::Switch) {
      EXPECT_NO_THROW(settingBool(name));
    }
  }
  const std::string control = settingText("AttackPromptControlName");
  EXPECT_THAT(control, ::testing::StartsWith("INPUT_"));
  for (const char* taken : {"INPUT_WHISTLE", "INPUT_CONTEXT_X", "INPUT_INTERACT_OPTION1",
                            "INPUT_INTERACT_OPTION2", "INPUT_LOOK_BEHIND"}) {
    EXPECT_NE(control, taken) << "another prompt already uses it";
  }
  EXPECT_EQ(settings.size(), settingDefaults.size());
}

}  // namespace
}  // namespace bm
