// The player's README and the comments of the shipped Brindlemoor.ini name
// each prompt's control and its key on a keyboard; both must be the
// controls the plug-in ships and the keys the game gives them by default
// (tests/data/game-controls.tsv, the game's list of controls).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/support/text_lines.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

using testing::linesOf;

// Control name to its default key: the tsv's name and default_key columns.
std::map<std::string, std::string> defaultKeys() {
  std::map<std::string, std::string> keys;
  const auto lines = linesOf(fs::path(BM_TEST_DATA_DIR) / "game-controls.tsv");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    std::string hash, name, key;
    std::getline(fields, hash, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, key, '\t');
    keys[name] = key;
  }
  return keys;
}

std::string langText(const char* key) {
  const std::string prefix = std::string(key) + "=";
  for (const std::string& line : linesOf(fs::path(BM_DATA_DIR) / "Lang.dat")) {
    if (line.rfind(prefix, 0) == 0) {
      return line.substr(prefix.size());
    }
  }
  return "";
}

struct PromptControl {
  const char* labelKey;
  const char* setting;
};

constexpr PromptControl kPromptControls[] = {
    {langkey::kAccompanyPrompt, "AccompanyPromptControlName"},
    {langkey::kStayPrompt, "StayPromptControlName"},
    {langkey::kFollowPrompt, "FollowPromptControlName"},
    {langkey::kPraisePrompt, "PraisePromptControlName"},
    {langkey::kFeedPrompt, "FeedPromptControlName"},
    {langkey::kDismissPrompt, "DismissPromptControlName"},
    {langkey::kRenamePrompt, "RenamePromptControlName"},
    {langkey::kTrackPrompt, "TrackPromptControlName"},
    {langkey::kRevivePrompt, "RevivePromptControlName"},
    {langkey::kRetrieveDogPrompt, "RetrievePromptControlName"},
    {langkey::kAttackPrompt, "AttackPromptControlName"},
};

// What each prompt ships with: the settings table's default, or, for the
// attack prompt, which has none, the shipped settings file's line.
struct Shipped {
  std::string label;
  std::string setting;
  std::string control;
  std::string key;
};

std::vector<Shipped> shippedControls() {
  const auto keys = defaultKeys();
  const auto ini = linesOf(fs::path(BM_DATA_DIR) / kSettingsFileName);
  std::vector<Shipped> shipped;
  for (const PromptControl& prompt : kPromptControls) {
    std::string control;
    for (const SettingDefault& row : settingDefaults) {
      control = row.name == prompt.setting ? std::string(row.value) : control;
    }
    for (const std::string& line : ini) {
      const std::string prefix = std::string(prompt.setting) + "=";
      if (control.empty() && line.rfind(prefix, 0) == 0) {
        control = line.substr(prefix.size());
      }
    }
    const auto key = keys.find(control);
    shipped.push_back(Shipped{langText(prompt.labelKey), prompt.setting, control,
                              key == keys.end() ? "(no such control)" : key->second});
  }
  return shipped;
}

TEST(PromptKeys, TheShippedControlsAreTheGamesWithAKeyEach) {
  for (const Shipped& prompt : shippedControls()) {
    SCOPED_TRACE(prompt.setting);
    EXPECT_FALSE(prompt.label.empty());
    EXPECT_NE(prompt.key, "(no such control)") << prompt.control;
    EXPECT_FALSE(prompt.key.empty()) << prompt.control << " has no key on a keyboard";
  }
}

TEST(PromptKeys, ThePlayersReadmeGivesEachPromptsControlAndKey) {
  const fs::path readme =
      fs::path(BM_DATA_DIR).parent_path().parent_path() / "docs" / "Brindlemoor-README.txt";
  const auto lines = linesOf(readme);
  ASSERT_FALSE(lines.empty()) << readme;
  for (const Shipped& prompt : shippedControls()) {
    SCOPED_TRACE(prompt.setting);
    // The Prompts table: label, key, control.
    const std::regex tableRow("  " + prompt.label + " +(\\S+) +(INPUT_\\w+) .*");
    // The settings' table of controls: setting, control (key).
    const std::regex settingRow("  " + prompt.setting + " +(INPUT_\\w+) \\((\\S+)\\) .*");
    int tableRows = 0;
    int settingRows = 0;
    for (const std::string& line : lines) {
      std::smatch found;
      if (std::regex_match(line, found, tableRow)) {
        ++tableRows;
        EXPECT_EQ(found[1], prompt.key) << line;
        EXPECT_EQ(found[2], prompt.control) << line;
      } else if (std::regex_match(line, found, settingRow)) {
        ++settingRows;
        EXPECT_EQ(found[1], prompt.control) << line;
        EXPECT_EQ(found[2], prompt.key) << line;
      }
    }
    EXPECT_EQ(tableRows, 1) << "rows for " << prompt.label << " in the Prompts table";
    EXPECT_EQ(settingRows, 1) << "rows for " << prompt.setting << " in the settings";
  }
}

TEST(PromptKeys, TheSettingsFileSaysEachPromptsKeyAboveItsLine) {
  const auto lines = linesOf(fs::path(BM_DATA_DIR) / kSettingsFileName);
  for (const Shipped& prompt : shippedControls()) {
    SCOPED_TRACE(prompt.setting);
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(prompt.setting + "=", 0) != 0) {
      ++at;
    }
    ASSERT_LT(at, lines.size()) << "no line";
    EXPECT_EQ(lines[at], prompt.setting + "=" + prompt.control);
    // The comment lines just above: one names the prompt and its key.
    const std::regex named("; " + prompt.label + ", by default (\\S+) on a keyboard\\b.*");
    std::string key;
    for (std::size_t above = at; above > 0 && lines[above - 1].rfind(';', 0) == 0; --above) {
      std::smatch found;
      if (key.empty() && std::regex_match(lines[above - 1], found, named)) {
        key = found[1];
      }
    }
    EXPECT_EQ(key, prompt.key) << "the comment above " << prompt.setting;
  }
}

}  // namespace
}  // namespace bm
