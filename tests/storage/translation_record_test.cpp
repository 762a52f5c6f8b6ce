// Each shipped translation has a record, data/translated-from/<code>.dat,
// of the English text each of its texts was translated from (the Lang.dat
// line as it stood). When an English text changes and its translations do
// not, the record no longer matches Lang.dat, and the check names the key in
// every translation made from the old text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "storage/language.h"
#include "tests/support/case_name.h"
#include "tests/support/translations.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::translationName;
using testing::translations;

using Texts = std::map<std::string, std::string>;

// Key to text: the text is everything after the first "="; blank lines and
// comments are passed over, as the plug-in's loader does.
Texts loadedTextsOf(const std::string& content) {
  Texts texts;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '#' || equals == std::string::npos) {
      continue;
    }
    texts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return texts;
}

Texts textsIn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return loadedTextsOf(content.str());
}

// What keeps a translation from being up to date with the English, one
// line per key.
std::vector<std::string> staleTexts(const Texts& english, const Texts& translation,
                                    const Texts& record) {
  std::vector<std::string> stale;
  for (const auto& [key, text] : translation) {
    const auto from = record.find(key);
    const auto now = english.find(key);
    if (from == record.end()) {
      stale.push_back(key + ": no record of the English it was translated from");
    } else if (now != english.end() && from->second != now->second) {
      stale.push_back(key + ": translated from \"" + from->second + "\", Lang.dat now says \"" +
                      now->second + "\"");
    }
  }
  for (const auto& [key, text] : record) {
    if (translation.count(key) == 0) {
      stale.push_back(key + ": recorded, but the translation has no such text");
    }
  }
  return stale;
}

struct RecordCase {
  const char* name;
  const char* english;
  const char* translation;
  const char* record;
  std::vector<std::string> stale;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class TranslationRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TranslationRecordTest, NamesEachTextTheEnglishLeftBehind) {
  const RecordCase& c = GetParam();
  EXPECT_THAT(
      staleTexts(loadedTextsOf(c.english), loadedTextsOf(c.translation), loadedTextsOf(c.record)),
      ElementsAreArray(c.stale));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationRecordTest,
    ::testing::Values(
        RecordCase{"UpToDate",
                   "a=Stay\nb=Call back\n",
                   "a=Bleib\nb=Zurückrufen\n",
                   "a=Stay\nb=Call back\n",
                   {}},
        RecordCase{"EnglishChanged",
                   "a=Stay\nb=Go closer and whistle again.\n",
                   "a=Bleib\nb=Halte Zurückrufen gedrückt.\n",
                   "a=Stay\nb=Hold Call back.\n",
                   {"b: translated from \"Hold Call back.\", Lang.dat now says \"Go closer and "
                    "whistle again.\""}},
        RecordCase{"NotRecorded",
                   "a=Stay\nb=Feed\n",
                   "a=Bleib\nb=Füttern\n",
                   "a=Stay\n",
                   {"b: no record of the English it was translated from"}},
        RecordCase{"RecordedButNotTranslated",
                   "a=Stay\nb=Feed\n",
                   "a=Bleib\n",
                   "a=Stay\nb=Feed\n",
                   {"b: recorded, but the translation has no such text"}},
        // The text is all after the first "=", as the loader reads it.
        RecordCase{"TextWithEquals",
                   "a=2+2=4\n",
                   "a=2+2=4\n",
                   "a=2+2=5\n",
                   {"a: translated from \"2+2=5\", Lang.dat now says \"2+2=4\""}}),
    testing::CaseName());

class ShippedTranslationRecordTest : public ::testing::TestWithParam<GameLanguage> {};

TEST_P(ShippedTranslationRecordTest, WasMadeFromTheEnglishOfLangDat) {
  const fs::path data = BM_DATA_DIR;
  const std::string file = std::string(GetParam().code) + ".dat";
  const fs::path record = data.parent_path() / "translated-from" / file;
  ASSERT_TRUE(fs::exists(record)) << record;
  EXPECT_THAT(
      staleTexts(textsIn(data / "Lang.dat"), textsIn(data / "Lang" / file), textsIn(record)),
      IsEmpty())
      << "Translate these texts of Lang/" << file << " again from Lang.dat and copy their "
      << "English lines into data/translated-from/" << file << " (see its README.md)";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTranslationRecordTest,
                         ::testing::ValuesIn(translations()), translationName);

}  // namespace
}  // namespace bm
