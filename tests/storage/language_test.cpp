// The texts in the player's language: the shipped translations, the choice
// by setting or by the game's language, and every fall-back to English.
#include "storage/language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/data_folder.h"
#include "tests/support/companion_test.h"
#include "tests/support/translations.h"
#include "world/messages.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;
using testing::translationName;
using testing::translations;

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Key to text, line by line; a line without exactly one "=" is kept under
// the key "" so that a test sees it.
std::map<std::string, std::string> textsOf(const std::string& content) {
  std::map<std::string, std::string> texts;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.find('=', equals + 1) != std::string::npos) {
      texts[""] += line;
      continue;
    }
    texts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return texts;
}

std::map<std::string, std::string> shippedTexts(std::string_view code) {
  const fs::path data = BM_DATA_DIR;
  return textsOf(
      bytesOf(code == kEnglish ? data / "Lang.dat" : data / "Lang" / (std::string(code) + ".dat")));
}

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, nothing above U+10FFFF, no surrogate.
bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      point = (point << 6) | (next & 0x3F);
    }
    constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// What a translation must carry over unchanged: {placeholders}, printf-style
// ones and the game's ~control~ tokens.
std::multiset<std::string> tokensOf(const std::string& text) {
  static const std::regex token(R"(\{[^}]*\}|%[0-9]*[a-z]|~[^~ ]*~)");
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token);
       it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

class ShippedTranslationTest : public ::testing::TestWithParam<GameLanguage> {};

TEST_P(ShippedTranslationTest, TranslatesEveryTextKeepingItsTokens) {
  const fs::path file = fs::path(BM_DATA_DIR) / "Lang" / (std::string(GetParam().code) + ".dat");
  ASSERT_TRUE(fs::exists(file)) << file;
  const std::string content = bytesOf(file);
  EXPECT_TRUE(validUtf8(content)) << "not UTF-8";
  const auto english = shippedTexts(kEnglish);
  const auto translated = textsOf(content);
  EXPECT_EQ(translated.count(""), 0u) << "a line without one \"=\": " << translated.at("");
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key);
    const auto found = translated.find(key);
    ASSERT_NE(found, translated.end()) << "not translated";
    const std::string& mine = found->second;
    EXPECT_FALSE(mine.empty());
    EXPECT_EQ(
        std::count_if(mine.begin(), mine.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
        0)
        << "control character";
    EXPECT_EQ(tokensOf(mine), tokensOf(text));
    EXPECT_LE(mine.size(), kHelpTextCapacity) << "the game would show it cut";
  }
  for (const auto& [key, text] : translated) {
    EXPECT_EQ(english.count(key), 1u) << key << " is no text of Lang.dat";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTranslationTest, ::testing::ValuesIn(translations()),
                         translationName);

TEST(ShippedTranslations, TheLangFolderHoldsATranslationForEachGameLanguageAndNothingElse) {
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(BM_DATA_DIR) / "Lang")) {
    files.insert(entry.path().filename().string());
  }
  std::set<std::string> expected;
  for (const GameLanguage& language : translations()) {
    expected.insert(std::string(language.code) + ".dat");
  }
  EXPECT_EQ(files, expected);
}

// The plug-in started on the shipped data folder; the player pats a dog, so
// the game is handed the bond prompt's label.
class LanguageTest : public testing::CompanionTest {
 protected:
  std::string bondLabel() {
    dog = dogAhead(2.0f);
    pat(dog);
    tick();
    const Prompt* bond = manager().prompts.get(PromptId::Bond);
    const sim::SimPrompt* shown = bond == nullptr ? nullptr : world.prompts.find(bond->handle());
    return shown == nullptr ? "" : shown->label;
  }
  static constexpr const char* kBondKey = "interaction.accompany.promptLabel";
};

class GameLanguageTest : public LanguageTest, public ::testing::WithParamInterface<GameLanguage> {};

TEST_P(GameLanguageTest, AutoSpeaksTheGamesLanguage) {
  world.ui.language = GetParam().id;
  start();
  EXPECT_TRUE(logged("language: " + std::string(GetParam().code)));
  EXPECT_EQ(bondLabel(), shippedTexts(GetParam().code).at(kBondKey));
  EXPECT_EQ(calls(native::GET_CURRENT_LANGUAGE), 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, GameLanguageTest, ::testing::ValuesIn(kGameLanguages),
                         translationName);

// The ids GET_CURRENT_LANGUAGE answers, in the game's order as the native's
// notes in the RedLookup native reference give it
// (https://redlookup.com/natives/GetCurrentLanguage), written out here apart
// from the plug-in's table so that a slip in the table shows.
TEST(GameLanguages, EachIdOfTheGameNamesItsLanguage) {
  const std::vector<std::pair<int32_t, std::string>> published = {
      {0, "en"},         // American English, en-US
      {1, "fr"},         // French, fr-FR
      {2, "de"},         // German, de-DE
      {3, "it"},         // Italian, it-IT
      {4, "es"},         // Spanish, es-ES
      {5, "pt"},         // Brazilian Portuguese, pt-BR
      {6, "pl"},         // Polish, pl-PL
      {7, "ru"},         // Russian, ru-RU
      {8, "ko"},         // Korean, ko-KR
      {9, "zh-hant"},    // Traditional Chinese, zh-TW
      {10, "ja"},        // Japanese, ja-JP
      {11, "es-mx"},     // Mexican Spanish, es-MX
      {12, "zh-hans"}};  // Simplified Chinese, zh-CN
  std::vector<std::pair<int32_t, std::string>> table;
  for (const GameLanguage& language : kGameLanguages) {
    table.emplace_back(language.id, language.code);
  }
  EXPECT_EQ(table, published);
}

TEST_F(LanguageTest, ACodeInTheSettingIsUsedWithoutAskingTheGame) {
  world.ui.language = 2;
  settingChanges["Language"] = "FR";
  start();
  EXPECT_TRUE(logged("language: fr"));
  EXPECT_EQ(bondLabel(), shippedTexts("fr").at(kBondKey));
  EXPECT_EQ(calls(native::GET_CURRENT_LANGUAGE), 0u);
}

// A FIFO in the translation's place is no translation: start-up goes on
// in English instead of waiting for a writer.
TEST_F(LanguageTest, AFifoInPlaceOfTheTranslationIsNotOpened) {
  settingChanges["Language"] = "de";
  std::filesystem::create_directories(session.folder().root() / "Brindlemoor/Lang");
  session.folder().remove("Brindlemoor/Lang/de.dat");
  ASSERT_EQ(mkfifo((session.folder().root() / "Brindlemoor/Lang/de.dat").c_str(), 0644), 0);
  start();
  EXPECT_TRUE(logged("Lang/de.dat not found; English is used"));
  EXPECT_EQ(bondLabel(), "Bring Along");
}

struct Fallback {
  const char* name;
  int32_t gameLanguage;
  const char* setting;              // empty: the shipped "auto"
  const char* translation;          // written to Lang/de.dat when not null
  std::vector<std::string> logged;  // in this order
};

class FallbackTest : public LanguageTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(FallbackTest, GivesEnglishWithItsLogLines) {
  const Fallback& c = GetParam();
  world.ui.language = c.gameLanguage;
  if (*c.setting != '\0') {
    settingChanges["Language"] = c.setting;
  }
  if (c.translation != nullptr) {
    session.folder().writeFile("Brindlemoor/Lang/de.dat", c.translation);
  }
  start();
  const auto lines = log();
  auto from = lines.begin();
  for (const std::string& expected : c.logged) {
    from = std::find(from, lines.end(), expected);
    ASSERT_NE(from, lines.end()) << "not logged in order: " << expected;
  }
  EXPECT_EQ(bondLabel(), "Bring Along");
  EXPECT_FALSE(session.game().scriptEnded()) << "start-up goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackTest,
    ::testing::Values(
        Fallback{"unknown_game_language",
                 13,
                 "",
                 nullptr,
                 {"unknown game language 13; English is used", "language: en"}},
        Fallback{"negative_game_language",
                 -1,
                 "",
                 nullptr,
                 {"unknown game language -1; English is used", "language: en"}},
        Fallback{"missing_translation",
                 0,
                 "xx",
                 nullptr,
                 {"language: xx", "Lang/xx.dat not found; English is used"}},
        // Its one line cannot be read: skipped, and every text stays English.
        Fallback{"translation_without_a_readable_line",
                 2,
                 "",
                 "broken line\n",
                 {"language: de",
                  "data file 'Brindlemoor/Lang/de.dat' line 1 cannot be read and is skipped: "
                  "broken line"}},
        Fallback{"code_that_is_no_file_name",
                 0,
                 "../de",
                 nullptr,
                 {"Brindlemoor.ini: 'Language' is '../de', not a language code, the default auto "
                  "is used",
                  "language: en"}}),
    testing::CaseName());

TEST_F(LanguageTest, TextsATranslationLacksStayEnglishAndAreCounted) {
  std::string german = session.folder().readFile("Brindlemoor/Lang/de.dat");
  for (const char* key : {kBondKey, "tutorial.fetch"}) {
    const std::size_t at = german.find(std::string(key) + "=");
    ASSERT_NE(at, std::string::npos);
    german.erase(at, german.find('\n', at) + 1 - at);
  }
  session.folder().writeFile("Brindlemoor/Lang/de.dat", german);
  world.ui.language = 2;
  start();
  EXPECT_TRUE(logged("Lang/de.dat lacks 2 texts; English is used for them"));
  EXPECT_EQ(bondLabel(), "Bring Along");
  EXPECT_EQ(langData->getText("tutorial.fetch"), shippedTexts(kEnglish).at("tutorial.fetch"));
  EXPECT_EQ(langData->getText(langkey::kStayPrompt), shippedTexts("de").at(langkey::kStayPrompt));
}

// Rex at the player's side, German: the commands' prompts and the rename
// keyboard are German; the keyboard suggests the dog's own name.
TEST_F(LanguageTest, TheCompanionsPromptsAndTheRenameKeyboardSpeakTheLanguage) {
  const auto german = shippedTexts("de");
  settingChanges["Language"] = "de";
  adoptRex();
  start();
  EXPECT_TRUE(shown(german.at(langkey::kStayPrompt)));
  EXPECT_NE(prompt(german.at(langkey::kRetrieveDogPrompt) + " Rex"), nullptr);
  world.keyboard.answer = sim::KeyboardAnswer{false, ""};
  complete(german.at(langkey::kRenamePrompt));
  tick(3);
  ASSERT_GE(world.keyboard.opens, 1);
  EXPECT_EQ(world.keyboard.title, german.at(langkey::kRenameKeyboardTitle));
  EXPECT_EQ(world.keyboard.description, german.at(langkey::kRenameKeyboardDescription));
  EXPECT_EQ(world.keyboard.initialText, "Rex");
}

// The name follows a label after a blank, but not after a full-width
// colon, which brings its own space.
struct NamedLabel {
  const char* name;
  const char* language;
  const char* retrieveLabel;
};

void PrintTo(const NamedLabel& c, std::ostream* os) {
  *os << c.name;
}

class NamedLabelTest : public LanguageTest, public ::testing::WithParamInterface<NamedLabel> {};

TEST_P(NamedLabelTest, TheNameFollowsTheLabelWithOneSpace) {
  settingChanges["Language"] = GetParam().language;
  adoptRex();
  start();
  EXPECT_NE(prompt(GetParam().retrieveLabel), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedLabelTest,
                         ::testing::Values(NamedLabel{"German", "de", "Zurückrufen: Rex"},
                                           NamedLabel{"Japanese", "ja", "呼び戻す：Rex"},
                                           NamedLabel{"Chinese", "zh-hant", "召回 Rex"}),
                         testing::CaseName());

// Windows editors start a UTF-8 file with a byte-order mark; it belongs to
// no key.
TEST_F(LanguageTest, AByteOrderMarkStartsNoKey) {
  const std::string bom = "\xEF\xBB\xBF";
  session.folder().writeFile("Brindlemoor/Brindlemoor.ini", bom + "Language=de\n");
  session.folder().writeFile("Brindlemoor/Lang.dat",
                             bom + session.folder().readFile("Brindlemoor/Lang.dat"));
  session.folder().writeFile("Brindlemoor/Lang/de.dat",
                             bom + session.folder().readFile("Brindlemoor/Lang/de.dat"));
  start();
  EXPECT_TRUE(logged("language: de"));
  EXPECT_THAT(log(), Not(Contains(::testing::HasSubstr("lacks"))));
  EXPECT_EQ(langData->getText(langkey::kDefaultBlipName),
            shippedTexts("de").at(langkey::kDefaultBlipName));
  for (const auto& [key, text] : langData->entries()) {
    EXPECT_NE(key.rfind(bom, 0), 0u) << key;
  }
}

}  // namespace
}  // namespace bm
