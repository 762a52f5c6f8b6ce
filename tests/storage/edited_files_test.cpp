// Data files as a player edits them by hand: a line that cannot be read
// costs that line alone, wherever it stands; a text may hold "="; a key
// given twice is named with both lines; a Windows editor's byte-order mark
// and CR LF line ends are read as the plug-in writes them. Each case says
// what is logged and what the plug-in then uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "storage/data_folder.h"
#include "storage/language.h"
#include "tests/support/case_name.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::Not;

struct EditedFile {
  const char* name;
  const char* file;  // in the data folder, written whole
  const char* content;
  std::vector<std::string> logged;
  // Key and the value the plug-in uses; a tutorial flag reads "seen" or
  // "unseen".
  std::vector<std::pair<const char*, const char*>> used;
  int skippedLines;
  int repeatedKeys;
};

void PrintTo(const EditedFile& c, std::ostream* os) {
  *os << c.name;
}

std::string skipped(const char* file, int line, const char* text) {
  return std::string("data file 'Brindlemoor/") + file + "' line " + std::to_string(line) +
         " cannot be read and is skipped: " + text;
}

class EditedFileTest : public testing::CompanionTest,
                       public ::testing::WithParamInterface<EditedFile> {
 protected:
  std::string used(const std::string& file, const char* key) {
    if (file == "TutorialFlags.dat") {
      return tutorialFlags->getFlag(key) ? "seen" : "unseen";
    }
    return file == "DogMeta.dat" ? metaData->getText(key) : langData->getText(key);
  }
};

TEST_P(EditedFileTest, ABadLineCostsThatLineAndTheRestIsUsed) {
  const EditedFile& c = GetParam();
  const std::string file = c.file;
  if (file == "TutorialFlags.dat") {
    seenTutorials(c.content);
  } else {
    session.folder().writeFile("Brindlemoor/" + file, c.content);
  }
  if (file.rfind("Lang/", 0) == 0) {
    settingChanges["Language"] = file.substr(5, file.size() - 9);
  }
  adoptRex();
  start();
  ASSERT_NE(manager().companionPed, 0);
  for (const auto& [key, value] : c.used) {
    EXPECT_EQ(used(file.rfind("Lang/", 0) == 0 ? "Lang.dat" : file, key), value) << key;
  }
  // A predator near: the danger scan and its hint read the files too.
  addPredator(0.0f, 10.0f);
  tick(200);

  const auto lines = log();
  for (const std::string& line : c.logged) {
    EXPECT_THAT(lines, Contains(line));
  }
  EXPECT_THAT(lines, Not(Contains("Something wrong happened")));
  const LoadProblems problems =
      file.rfind("Lang/", 0) == 0 ? translationProblems() : dataFileProblems();
  EXPECT_EQ(problems.skippedLines, c.skippedLines);
  EXPECT_EQ(problems.repeatedKeys, c.repeatedKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditedFileTest,
    ::testing::Values(
        // A tuning key whose line cannot be read takes its shipped value.
        EditedFile{"DogMetaBadFirstLine",
                   "DogMeta.dat",
                   "unleash_range: 80\ncalmTimeout=10\n",
                   {skipped("DogMeta.dat", 1, "unleash_range: 80"),
                    "DogMeta.dat: 'unleash_range' is missing, the shipped value 50 is used"},
                   {{"unleash_range", "50"}, {"calmTimeout", "10"}},
                   1,
                   0},
        EditedFile{
            "DogMetaBadMiddleLine",
            "DogMeta.dat",
            "calmTimeout=10\nunleash_range: 80\nscan_surrounding_interval=2000\n",
            {skipped("DogMeta.dat", 2, "unleash_range: 80")},
            {{"calmTimeout", "10"}, {"unleash_range", "50"}, {"scan_surrounding_interval", "2000"}},
            1,
            0},
        EditedFile{"DogMetaBadLastLineWithoutItsLineEnd",
                   "DogMeta.dat",
                   "calmTimeout=10\nunleash_range: 80",
                   {skipped("DogMeta.dat", 2, "unleash_range: 80"),
                    "data file 'Brindlemoor/DogMeta.dat' loaded, lines red: 2"},
                   {{"calmTimeout", "10"}, {"unleash_range", "50"}},
                   1,
                   0},
        EditedFile{"DogMetaWithABomAndCrLf",
                   "DogMeta.dat",
                   "\xEF\xBB\xBF"
                   "calmTimeout=10\r\nunleash_range: 80\r\nunleash_range=70\r\n",
                   {skipped("DogMeta.dat", 2, "unleash_range: 80")},
                   {{"calmTimeout", "10"}, {"unleash_range", "70"}},
                   1,
                   0},
        // All after the first "=" is the text; a "=" at its very end goes.
        EditedFile{"LangEqualsInATextAndARepeatedKey",
                   "Lang.dat",
                   "interaction.stay.promptLabel=Stay = sit\n"
                   "interaction.follow.promptLabel=Come\n"
                   "interaction.follow.promptLabel=Heel=\n",
                   {"data file 'Brindlemoor/Lang.dat': 'interaction.follow.promptLabel' is given "
                    "on line 2 and again on line 3; line 3 is used"},
                   {{"interaction.stay.promptLabel", "Stay = sit"},
                    {"interaction.follow.promptLabel", "Heel"}},
                   0,
                   1},
        // Anything but 1 is a hint not seen yet, and never a failure.
        EditedFile{"TutorialFlagsWithABomAndCrLf",
                   "TutorialFlags.dat",
                   "\xEF\xBB\xBF"
                   "bond_1=1\r\npredator_detection=seen\r\nfetch\r\nbond_2=2\r\n",
                   {skipped("TutorialFlags.dat", 3, "fetch")},
                   {{"bond_1", "seen"},
                    {"predator_detection", "unseen"},
                    {"fetch", "unseen"},
                    {"bond_2", "unseen"}},
                   1,
                   0},
        EditedFile{"TranslationWithABadLineAndEqualsInAText",
                   "Lang/de.dat",
                   "\xEF\xBB\xBF"
                   "interaction.stay.promptLabel=Bleib = Sitz\r\nkaputt\r\n",
                   {skipped("Lang/de.dat", 2, "kaputt")},
                   {{"interaction.stay.promptLabel", "Bleib = Sitz"}},
                   1,
                   0}),
    testing::CaseName());

}  // namespace
}  // namespace bm
