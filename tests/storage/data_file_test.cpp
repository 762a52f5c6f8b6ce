#include "storage/data_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <sys/stat.h>

#include "storage/settings.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/file_size_limit.h"

namespace bm {
namespace {

using ::testing::ElementsAre;
using Entries = DictDataFile::Entries;

class DataFileTest : public testing::StorageTest {};

// Relative to the game folder: the object under test gets it as it stands, while direct disk
// access goes through folder.root(). The expected log lines spell the path out, so they must
// change with it.
constexpr const char* kPath = "Brindlemoor/Test.dat";

// A file saved by a Windows editor: its CR LF line ends read as plain ones,
// a trailing blank line included, so the values carry no carriage return
// (not even from a doubled CR, which a save would not give back).
TEST_F(DataFileTest, WindowsLineEndsReadLikePlainOnes) {
  for (const std::string end : {"\n", "\r\n", "\r\r\n"}) {
    bool loaded = false;
    auto file = loadFile(kPath, "name=Rex" + end + "max_health=300" + end + end, &loaded);
    ASSERT_TRUE(loaded) << "line end of " << end.size() << " characters";
    EXPECT_EQ(file->entries(), (Entries{{"max_health", "300"}, {"name", "Rex"}}));
  }
}

TEST_F(DataFileTest, LoadsLinesCountingTheEmptyOneAfterTheLastLineEndAndSavesInKeyOrder) {
  // Two line ends make three lines, the last one empty, hence the count of 3 in the log below.
  bool loaded = false;
  auto file = loadFile(kPath, "b=2\na=1\n", &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(file->entries(), (Entries{{"a", "1"}, {"b", "2"}}));
  EXPECT_FALSE(file->isDirty());
  // The save has to be forced, because a freshly loaded file is clean and an unforced save would
  // leave the disk as it is.
  ASSERT_TRUE(file->save(true));
  EXPECT_EQ(folder.readFile(kPath), "a=1\nb=2\n");
  EXPECT_THAT(log(), ElementsAre("loading data file: Brindlemoor/Test.dat",
                                 "data file found: Brindlemoor/Test.dat",
                                 "data file 'Brindlemoor/Test.dat' loaded, lines red: 3",
                                 "saving Brindlemoor/Test.dat", "file saved."));
}

// Only the file's own byte-order mark is dropped: a key that begins with one
// (after a blank first line, or behind the file's mark) is saved so that the
// next load gives it back as it was.
TEST_F(DataFileTest, AKeyBeginningWithAByteOrderMarkSurvivesASave) {
  const std::string mark = "\xEF\xBB\xBF";
  // In the first content the mark stands on the second line, so it is part of the key. In the
  // second the first mark is dropped as the file's own and the other stays with the key.
  for (const std::string& content : {"\n" + mark + "k=1\n", mark + mark + "k=1\n"}) {
    bool loaded = false;
    auto file = loadFile(kPath, content, &loaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(file->entries(), (Entries{{mark + "k", "1"}}));
    ASSERT_TRUE(file->save(true));
    // A fresh object, since loading adds to the entries already held and the old ones would hide a
    // key lost on disk.
    DictDataFile reloaded(kPath);
    ASSERT_TRUE(reloaded.load());
    // With a single entry the key would open the saved file, where its mark would be taken for the
    // file's own, unless the save puts something ahead of it.
    EXPECT_EQ(reloaded.entries(), file->entries()) << folder.readFile(kPath);
  }
}

TEST_F(DataFileTest, AMissingFileFailsToLoad) {
  DictDataFile file(kPath);
  EXPECT_FALSE(file.load());
  // The "data file found" line of a successful load must not appear here.
  EXPECT_THAT(log(), ElementsAre("loading data file: Brindlemoor/Test.dat",
                                 "unable to load from data file, please make sure it exists."));
}

struct LoadCase {
  const char* name;
  const char* content;
  Entries entries;
  // What the load logs after "data file found": a line per problem, then
  // the line count (every line, the empty one after the last line end too).
  std::vector<std::string> logged;
};

// Failed cases print their name, not their bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class DataFileLoadTest : public testing::StorageTest,
                         public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DataFileLoadTest, TakesEachKeyWithAllAfterItsFirstEqualsSignAndSkipsWhatCannotBeRead) {
  const LoadCase& c = GetParam();
  bool loaded = false;
  auto file = loadFile(kPath, c.content, &loaded);
  EXPECT_TRUE(loaded);
  const auto lines = log();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.logged);
  EXPECT_EQ(file->entries(), c.entries);
}

std::string skipped(int line, const std::string& text) {
  return "data file 'Brindlemoor/Test.dat' line " + std::to_string(line) +
         " cannot be read and is skipped: " + text;
}

std::string linesRed(int count) {
  return "data file 'Brindlemoor/Test.dat' loaded, lines red: " + std::to_string(count);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DataFileLoadTest,
    ::testing::Values(
        LoadCase{"EmptyFileIsOneEmptyLine", "", {}, {linesRed(1)}},
        LoadCase{"NoLastLineEnd", "b=2\na=1", {{"a", "1"}, {"b", "2"}}, {linesRed(2)}},
        LoadCase{"EmptyLinesAreSkippedButCounted", "\n\nk=v\n\n", {{"k", "v"}}, {linesRed(5)}},
        LoadCase{"TrailingEqualsSignsAreDropped",
                 "a=b=\nc=d==\n",
                 {{"a", "b"}, {"c", "d"}},
                 {linesRed(3)}},
        LoadCase{"LeadingEqualsGivesAnEmptyKey", "=v\n", {{"", "v"}}, {linesRed(2)}},
        // A text may hold "=": all after the first one is the value.
        LoadCase{"EqualsSignsInsideAValue",
                 "x=1\n\na=b=c\nd==e\n",
                 {{"a", "b=c"}, {"d", "=e"}, {"x", "1"}},
                 {linesRed(5)}},
        LoadCase{"RepeatedKeyIsLoggedWithBothLinesAndKeepsTheLastValue",
                 "k=1\nj=0\nk=2\nk=3\n",
                 {{"j", "0"}, {"k", "3"}},
                 {"data file 'Brindlemoor/Test.dat': 'k' is given on line 1 and again on line 3; "
                  "line 3 is used",
                  "data file 'Brindlemoor/Test.dat': 'k' is given on line 3 and again on line 4; "
                  "line 4 is used",
                  linesRed(5)}},
        // A player's edits: blanks around the "=", comments, blank lines,
        // the byte-order mark a Windows editor writes.
        LoadCase{"BlanksAroundTheEqualsSignAreDropped",
                 "  a b = 1 \nk\t=\tv\t\n",
                 {{"a b", "1"}, {"k", "v"}},
                 {linesRed(3)}},
        LoadCase{"CommentsAndBlankLinesAreSkippedButCounted",
                 "; tuning\n# k=2\n  ;indented\n \t \nk=1\n",
                 {{"k", "1"}},
                 {linesRed(6)}},
        LoadCase{
            "ByteOrderMarkBeforeTheFirstKey", "\xEF\xBB\xBFk=1\n", {{"k", "1"}}, {linesRed(2)}},
        LoadCase{
            "ByteOrderMarkOnAnEmptyFirstLine", "\xEF\xBB\xBF\nk=1\n", {{"k", "1"}}, {linesRed(3)}},
        // Nothing after the "=": the key is absent, as if the line erased it.
        LoadCase{"NothingAfterTheEqualsSign", "a=\nb= \nc==\n", {}, {linesRed(4)}},
        LoadCase{"EmptyValueErasesAnEarlierLine",
                 "x=1\nx==\ny=2\n",
                 {{"y", "2"}},
                 {"data file 'Brindlemoor/Test.dat': 'x' is given on line 1 and again on line 2; "
                  "line 2 is used",
                  linesRed(4)}},
        // A bad line costs that line, wherever it stands, and is named by
        // its number counted from 1.
        LoadCase{"BadFirstLine",
                 "unleash_range: 80\nx=1\n",
                 {{"x", "1"}},
                 {skipped(1, "unleash_range: 80"), linesRed(3)}},
        LoadCase{"BadMiddleLine",
                 "x=1\nnonsense\ny=2\n",
                 {{"x", "1"}, {"y", "2"}},
                 {skipped(2, "nonsense"), linesRed(4)}},
        LoadCase{"BadLastLineWithoutItsLineEnd",
                 "x=1\ny=2\nbroken",
                 {{"x", "1"}, {"y", "2"}},
                 {skipped(3, "broken"), linesRed(3)}},
        // A binary file's bytes are shown as "?", a long line by its start.
        LoadCase{"BinaryLinesAreShownReadable",
                 "\x01\x89zz\xC3\xBC\n",
                 {},
                 {skipped(1, "??zz\xC3\xBC"), linesRed(2)}},
        // CR LF, a CR before a last "=", a CR alone (an old Mac editor's
        // line end) all end lines, so no value keeps a CR.
        LoadCase{"CrLfAndLoneCrsEndLines",
                 "a=1\r\nb=2\rc=3\r\r\nd=4\r\r",
                 {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
                 {linesRed(6)}},
        LoadCase{"CrsAndBlanksMixedAtTheEndOfAValue", "x=1\t \t=\n", {{"x", "1"}}, {linesRed(2)}}),
    testing::CaseName());

TEST_F(DataFileTest, ALongBadLineIsShownByItsStartCutBetweenCharacters) {
  const std::string line = std::string(79, 'a') + "\xC3\xBC" + std::string(100, 'b');
  auto file = loadFile(kPath, line + "\n");
  EXPECT_THAT(log(), ::testing::Contains(skipped(1, std::string(79, 'a') + "...")));
}

// A file full of bad lines (or of repeats) logs twenty of each and counts
// the rest in one line; the load problems hold them all.
TEST_F(DataFileTest, BadLinesAndRepeatsAreLoggedTwentyAtATimeAndAllCounted) {
  std::string content;
  for (int i = 0; i < 25; ++i) {
    content += "bad line " + std::to_string(i) + "\nk=" + std::to_string(i) + "\n";
  }
  auto file = loadFile(kPath, content);
  const auto lines = log();
  const auto count = [&lines](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&part](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(count("cannot be read and is skipped"), 20);
  EXPECT_EQ(count("and again on line"), 20);
  EXPECT_THAT(lines, ::testing::Contains("data file 'Brindlemoor/Test.dat': and 5 more lines that "
                                         "cannot be read, skipped"));
  EXPECT_THAT(lines,
              ::testing::Contains("data file 'Brindlemoor/Test.dat': and 4 more keys given again"));
  EXPECT_EQ(file->loadProblems().skippedLines, 25);
  EXPECT_EQ(file->loadProblems().repeatedKeys, 24);
  EXPECT_EQ(file->loadProblems().firstBadLine, 1);
  EXPECT_EQ(file->getText("k"), "24");
  EXPECT_EQ(lines.back(), linesRed(51));
}

// A record that must be read whole (Dog.dat) stops at its first bad line,
// named by its number counted from 1.
TEST_F(DataFileTest, ALoadThatFailsOnABadLineNamesItsLine) {
  folder.writeFile(kPath, "a=1\n\na b\nc=3\n");
  DictDataFile file(kPath);
  EXPECT_FALSE(file.load(BadLine::FailLoad));
  EXPECT_THAT(log(), ElementsAre("loading data file: Brindlemoor/Test.dat",
                                 "data file found: Brindlemoor/Test.dat",
                                 "cannot parse line: a b, please make sure it is assembled of the "
                                 "correct format (<setting_name>=<settings_value>).",
                                 "data file 'Brindlemoor/Test.dat' is corruped at line: 3"));
  EXPECT_EQ(file.loadProblems().firstBadLine, 3);
}

TEST_F(DataFileTest, LoadingAgainAddsToTheEntriesAndKeepsTheDirtyFlag) {
  auto file = loadFile(kPath, "a=1\n");
  file->setInt("b", 2);
  // Changes the file on disk behind the object, which still holds a=1 and the unsaved b=2.
  folder.writeFile(kPath, "a=3\n");
  ASSERT_TRUE(file->load());
  // The key found on disk takes the new value, while b, absent from the disk, is kept. It is still
  // unsaved, which is why the flag must stay set.
  EXPECT_EQ(file->entries(), (Entries{{"a", "3"}, {"b", "2"}}));
  EXPECT_TRUE(file->isDirty());
}

TEST_F(DataFileTest, TypedGettersConvertAtEveryReadWithTheStandardConversions) {
  auto file = loadFile(kPath,
                       "int=42\nneg=-7\nlead=12abc\nblank=  5\ntext=abc\nhuge=99999999999\n"
                       "float=0.25\nexp=1e3\nfhuge=1e99\nmissing=-999\nzero=0\nminusone=-1\n");
  EXPECT_EQ(file->getInt("int"), 42);
  EXPECT_EQ(file->getInt("neg"), -7);
  // The conversion stops at the first character that is not part of a number, so "12abc" reads as
  // 12, while the stored text stays whole.
  EXPECT_EQ(file->getInt("lead"), 12);
  EXPECT_EQ(file->getInt("blank"), 5);
  // The number getters answer -999 for an absent key, so a caller cannot tell it from a stored
  // -999.
  EXPECT_EQ(file->getInt("absent"), -999);
  EXPECT_EQ(file->getText("lead"), "12abc");
  EXPECT_EQ(file->getText("absent"), "");
  EXPECT_FLOAT_EQ(file->getFloat("float"), 0.25f);
  EXPECT_FLOAT_EQ(file->getFloat("exp"), 1000.0f);
  EXPECT_FLOAT_EQ(file->getFloat("int"), 42.0f);
  EXPECT_FLOAT_EQ(file->getFloat("absent"), -999.0f);
  // A switch is on for a number other than 0 and -999, so 42 and -1 both count as on.
  EXPECT_TRUE(file->getBool("int"));
  EXPECT_TRUE(file->getBool("minusone"));
  // This key does exist and holds -999, yet it reads as off, just like an absent one.
  EXPECT_FALSE(file->getBool("missing"));
  EXPECT_FALSE(file->getBool("zero"));
  EXPECT_FALSE(file->getBool("absent"));

  // The conversion errors reach the caller untouched (the tick guard reports them).
  EXPECT_THROW(file->getInt("text"), std::invalid_argument);
  EXPECT_THROW(file->getBool("text"), std::invalid_argument);
  EXPECT_THROW(file->getFloat("text"), std::invalid_argument);
  // 99999999999 needs more than the 32 bits of an int.
  EXPECT_THROW(file->getInt("huge"), std::out_of_range);
  // 1e99 would fit a double but is far above the largest float, about 3.4e38.
  EXPECT_THROW(file->getFloat("fhuge"), std::out_of_range);
  // Described alike on every platform (MinGW's own runtime says only "stoi").
  struct ErrorCase {
    const char* key;
    char getter;  // 'i'nt, 'b'ool, 'f'loat
    const char* what;
  };
  // The switch getter is expected to report the integer conversion's messages, so its errors name
  // stoi too.
  const ErrorCase errors[] = {
      {"text", 'i', "invalid stoi argument"},      {"text", 'b', "invalid stoi argument"},
      {"huge", 'i', "stoi argument out of range"}, {"huge", 'b', "stoi argument out of range"},
      {"text", 'f', "invalid stof argument"},      {"fhuge", 'f', "stof argument out of range"}};
  for (const ErrorCase& c : errors) {
    SCOPED_TRACE(std::string(1, c.getter) + " " + c.key);
    // Caught by hand, because the text of the exception is compared and not just its type.
    try {
      if (c.getter == 'i') {
        file->getInt(c.key);
      } else if (c.getter == 'b') {
        file->getBool(c.key);
      } else {
        file->getFloat(c.key);
      }
      // Without this a getter that returned normally would pass unnoticed, since the text is
      // compared in the handler alone.
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), c.what);
    }
  }
}

TEST_F(DataFileTest, SettersMarkTheFileDirtyOnlyWhenTheyChangeSomething) {
  auto file = loadFile(kPath, "name=Rex\n");
  file->setText("absent", "");
  EXPECT_FALSE(file->isDirty()) << "erasing an absent key changes nothing";
  // Setting an empty text erases the key. Here the key existed, so this counts as a change.
  file->setText("name", "");
  EXPECT_TRUE(file->isDirty());
  EXPECT_TRUE(file->entries().empty());

  // A second file is needed because the first is already dirty and could not show what setInt does
  // to the flag.
  auto other = loadFile("Brindlemoor/Other.dat", "");
  other->setInt("core", -5);
  other->setInt("zero", 0);
  EXPECT_TRUE(other->isDirty());
  // Numbers are stored as text, and a zero is a value like others: it is kept as "0", not erased
  // as an empty text is.
  EXPECT_EQ(other->entries(), (Entries{{"core", "-5"}, {"zero", "0"}}));
}

TEST_F(DataFileTest, SettingTheValueAKeyHasLeavesTheFileClean) {
  auto file = loadFile(kPath, "flag=1\nname=Rex\n");
  file->setInt("flag", 1);
  file->setText("name", "Rex");
  file->setText("name", "Rex =");
  file->setText("absent", "");
  EXPECT_FALSE(file->isDirty());
  file->setInt("flag", 2);
  EXPECT_TRUE(file->isDirty());
  EXPECT_EQ(file->getInt("flag"), 2);
}

TEST_F(DataFileTest, SaveWritesOnlyWhenDirtyOrForced) {
  auto file = loadFile(kPath, "b=2\na=1\n");
  const auto logBefore = log().size();
  // A save with nothing to write still reports success, so false means a real failure.
  EXPECT_TRUE(file->save(false));
  EXPECT_EQ(log().size(), logBefore) << "a clean file is not written";
  // The order shows that the file was left alone: a write would have put a before b.
  EXPECT_EQ(folder.readFile(kPath), "b=2\na=1\n");

  file->setInt("c", 3);
  EXPECT_TRUE(file->save(false));
  EXPECT_FALSE(file->isDirty());
  EXPECT_EQ(folder.readFile(kPath), "a=1\nb=2\nc=3\n");
  // The new content goes to this temporary path first, and after a successful save nothing may
  // remain there.
  EXPECT_FALSE(folder.exists("Brindlemoor/Test.dat.tmp"));
}

TEST_F(DataFileTest, AValueIsStoredAsTheNextLoadReadsItBack) {
  // A value with line breaks, blanks around it and "=" signs after it must
  // not leave a file that loads back another value.
  auto file = loadFile(kPath, "");
  file->setText("name", " Rex=1\r\nMax = ");
  file->setText("only", "==\n");
  EXPECT_EQ(file->getText("name"), "Rex=1Max");
  EXPECT_EQ(file->entries().count("only"), 0u);
  ASSERT_TRUE(file->save(false));
  DictDataFile reloaded(kPath);
  ASSERT_TRUE(reloaded.load());
  EXPECT_EQ(reloaded.entries(), file->entries());
}

// What stands in the way of a save, and whether the old file is still there
// to be checked afterwards.
struct SaveFault {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture anything. They get the folder
  // and the file as arguments, and the disk limit has to live outside the test.
  void (*inject)(sim::GameFolder&, DictDataFile&);
  // False where the fault itself takes the old file away, so there is no old content to compare.
  bool oldFileRemains;
};

// The disk of the DiskFullWhileWriting case, full until the obstacle goes.
std::optional<testing::FileSizeLimit> fullDiskWhileWriting;

void PrintTo(const SaveFault& c, std::ostream* os) {
  *os << c.name;
}

class SaveFaultTest : public testing::StorageTest,
                      public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaultTest, AFailedSaveKeepsThePreviousFileAndTriesAgainLater) {
  const SaveFault& fault = GetParam();
  auto file = loadFile(kPath, "model=123\nname=Rex\n");
  file->setText("name", "Max");
  fault.inject(folder, *file);
  const auto logBefore = log().size();

  EXPECT_FALSE(file->save(false));
  EXPECT_TRUE(file->isDirty());
  const auto logged = log();
  ASSERT_GE(logged.size(), logBefore + 2);
  EXPECT_EQ(logged[logBefore], "saving Brindlemoor/Test.dat");
  EXPECT_EQ(logged.back(), "save failed in file: Brindlemoor/Test.dat");
  if (fault.oldFileRemains) {
    EXPECT_EQ(folder.readFile(kPath), "model=123\nname=Rex\n");
  }
  const std::filesystem::path temporary = folder.root() / "Brindlemoor/Test.dat.tmp";
  EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(temporary)))
      << "no half-written temporary file is left behind";

  // Once the obstacle is gone, the next save writes the changes.
  fullDiskWhileWriting.reset();
  file->setText("padding", "");
  folder.remove("Brindlemoor/Test.dat.tmp");
  if (!fault.oldFileRemains) {
    folder.remove(kPath);
  }
  EXPECT_TRUE(file->save(false));
  EXPECT_EQ(folder.readFile(kPath), "model=123\nname=Max\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(SaveFault{"TemporaryFileCannotBeCreated",
                                [](sim::GameFolder& folder, DictDataFile&) {
                                  std::filesystem::create_directory(folder.root() /
                                                                    "Brindlemoor/Test.dat.tmp");
                                },
                                true},
                      // The record outgrows what the disk still takes; the
                      // log's few lines fit.
                      SaveFault{"DiskFullWhileWriting",
                                [](sim::GameFolder&, DictDataFile& file) {
                                  file.setText("padding", std::string(64 * 1024, 'p'));
                                  fullDiskWhileWriting.emplace(32 * 1024);
                                },
                                true},
                      SaveFault{"TargetCannotBeReplaced",
                                [](sim::GameFolder& folder, DictDataFile&) {
                                  folder.remove(kPath);
                                  folder.writeFile("Brindlemoor/Test.dat/inside", "x");
                                },
                                false}),
    testing::CaseName());

// A save creates its temporary file itself: whatever stands at that path
// (a stale file, a link planted to another file) is removed, never written
// through.
TEST_F(DataFileTest, ASaveNeverWritesThroughWhatStandsAtItsTemporaryPath) {
  namespace fs = std::filesystem;
  auto file = loadFile(kPath, "name=Rex\n");
  folder.writeFile("victim.txt", "keep me\n");
  // Opening this path for writing in the plain way would follow the link and overwrite victim.txt.
  fs::create_symlink(folder.root() / "victim.txt", folder.root() / "Brindlemoor/Test.dat.tmp");
  file->setText("name", "Max");
  ASSERT_TRUE(file->save(false));
  EXPECT_EQ(folder.readFile("victim.txt"), "keep me\n");
  EXPECT_EQ(folder.readFile(kPath), "name=Max\n");
  // Checks the data file without following links: had the planted link been moved into place, the
  // path would now lead to victim.txt.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.root() / kPath)));

  // Longer than the 8 characters of "name=Bo\n", so writing over it without cutting it first would
  // leave a tail that the comparison below catches.
  folder.writeFile("Brindlemoor/Test.dat.tmp", "stale, longer than the new content\n");
  file->setText("name", "Bo");
  ASSERT_TRUE(file->save(false));
  EXPECT_EQ(folder.readFile(kPath), "name=Bo\n");
}

// Something other than a regular file in a data file's or the settings'
// place is not read: a FIFO would block the script until some writer came,
// a device could feed it without end.
struct OddFile {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  void (*make)(const std::filesystem::path&);
};

void PrintTo(const OddFile& c, std::ostream* os) {
  *os << c.name;
}

class OddFileTest : public testing::StorageTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFileTest, IsNotReadAsADataFileNorAsTheSettings) {
  // The makers create just the last part of the path, so the folder around it must be there first.
  std::filesystem::create_directories(folder.root() / "Brindlemoor");
  GetParam().make(folder.root() / kPath);
  DictDataFile file(kPath);
  // If the path were opened and read without a check of its kind, the FIFO case would hang here
  // instead of failing.
  EXPECT_FALSE(file.load());
  EXPECT_THAT(log(), ElementsAre("loading data file: Brindlemoor/Test.dat",
                                 "unable to load from data file, please make sure it exists."));

  // The default is what the settings must fall back to when the file cannot be read.
  const SettingDefault defaults[] = {{"ShowCores", "1", SettingKind::Switch}};
  // The same odd path now goes through the settings' loader. The result is read back without an
  // object, so the loaded settings are shared state.
  loadSettings(kPath, defaults);
  EXPECT_EQ(settingText("ShowCores"), "1");
  // The settings' message begins with a capital letter, unlike the data file's, so the two are not
  // interchangeable.
  EXPECT_EQ(log().back(), "Unable to load from data file, please make sure it exists.");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddFileTest,
    ::testing::Values(
        OddFile{"Fifo",
                [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        OddFile{"EndlessDevice",
                [](const std::filesystem::path& at) {
                  // A link reaches a device without the rights needed to make one. It also means
                  // that the check must judge what the link leads to, not the link itself.
                  std::filesystem::create_symlink("/dev/zero", at);
                }},
        OddFile{"Folder",
                [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }}),
    [](const ::testing::TestParamInfo<OddFile>& param) { return std::string(param.param.name); });

TEST_F(DataFileTest, SavingIntoAMissingFolderFailsAndLogsWhy) {
  DictDataFile file("Missing/Test.dat");
  // Makes the file dirty. Without a change the unforced save would report success and never touch
  // the disk.
  file.setInt("a", 1);
  EXPECT_FALSE(file.save(false));
  // A save does not create the folder it needs. The reason is logged between the opening line and
  // the closing one.
  EXPECT_THAT(log(), ElementsAre("saving Missing/Test.dat",
                                 "unable to open file, please make sure it exists.",
                                 "save failed in file: Missing/Test.dat"));
}

}  // namespace
}  // namespace bm
