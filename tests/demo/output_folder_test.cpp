// The demo's output folder: it writes only where it cannot destroy what it
// did not make, removes on a rerun only what it wrote, and keeps the data
// folder's translations as a folder.
#include "sim/demo/output_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/demo/record.h"
#include "sim/demo/runner.h"
#include "sim/demo/script.h"
#include "tests/support/case_name.h"

namespace sim::demo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A missing file reads as an empty string, just as an empty one does, so comparing with non-empty
// text also shows that the file exists.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Parent folders are made first because ofstream does not create them. The stream is a temporary
// that closes at the end of its statement, so the content is written out before the caller goes
// on.
void writeBytes(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// A scratch folder with a data folder "data" in it.
class OutputFolderTest : public ::testing::Test {
 protected:
  OutputFolderTest() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name has a slash before its case, as in
    // WritesOnlyWhereNothingOfAnotherIsLost/AFile; left in, it would nest the scratch folder one
    // level deeper, and the destructor would leave the outer folder behind.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test processes that run at the same time apart; an old folder of the
    // same name is cleared so that a test starts with the data folder alone.
    root = fs::temp_directory_path() / ("bm-demo-output-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(root);
    writeBytes(root / "data" / "Lang.dat", "a=b\n");
  }
  ~OutputFolderTest() override { fs::remove_all(root); }

  fs::path root;
};

struct Refusal {
  const char* name;
  const char* out;  // relative to the scratch folder
  // Gets the full path, not the relative one above; null leaves the path as it is.
  void (*prepare)(const fs::path& out);
  const char* refused;  // a part of the reason, or "" when the demo may write
};

void PrintTo(const Refusal& c, std::ostream* os) {
  *os << c.name;
}

class OutputRefusalTest : public OutputFolderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OutputRefusalTest, WritesOnlyWhereNothingOfAnotherIsLost) {
  const Refusal& c = GetParam();
  // The path is joined but not normalised: out/../data/. reaches outputRefusal as written, while
  // no folder out exists to walk through.
  const fs::path out = root / c.out;
  if (c.prepare != nullptr) {
    c.prepare(out);
  }
  const std::string reason = outputRefusal(out, root / "data");
  if (*c.refused == '\0') {
    EXPECT_EQ(reason, "");
  } else {
    EXPECT_THAT(reason, HasSubstr(c.refused));
  }
  // Holds for each case: asking must not touch the data folder, whatever the answer.
  EXPECT_EQ(bytesOf(root / "data" / "Lang.dat"), "a=b\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputRefusalTest,
    ::testing::Values(Refusal{"ANewFolder", "out", nullptr, ""},
                      Refusal{"AnEmptyFolder", "out",
                              [](const fs::path& out) { fs::create_directories(out); }, ""},
                      Refusal{"ItsOwnFolder", "out",
                              [](const fs::path& out) {
                                writeBytes(out / kOutputMarker, "timeline.txt\n");
                                writeBytes(out / "timeline.txt", "");
                              },
                              ""},
                      // Written by the demo before it left a marker.
                      Refusal{"AnEarlierOutput", "out",
                              [](const fs::path& out) {
                                for (const char* name :
                                     {"timeline.txt", "map.svg", "hud.svg", "Brindlemoor.log",
                                      "Brindlemoor/Dog.dat"}) {
                                  writeBytes(out / name, "");
                                }
                              },
                              ""},
                      Refusal{"AFolderOfAnother", "out",
                              [](const fs::path& out) {
                                // timeline.txt is a name the demo writes, but without a marker the
                                // stranger notes.txt is enough to refuse the folder.
                                writeBytes(out / "timeline.txt", "");
                                writeBytes(out / "notes.txt", "mine");
                              },
                              "exists and was not made by the demo"},
                      Refusal{"AFile", "out", [](const fs::path& out) { writeBytes(out, "mine"); },
                              "exists and is no folder"},
                      Refusal{"TheDataFolder", "data", nullptr, "is the data folder"},
                      Refusal{"TheDataFolderByAnotherPath", "out/../data/.", nullptr,
                              "is the data folder"},
                      Refusal{"InsideTheDataFolder", "data/out", nullptr, "is the data folder"}),
    bm::testing::CaseName());

// The first write leaves a marker, which tells the second what to remove: de.dat goes, and Lang
// with it because nothing is left inside, while Brindlemoor stays for mine.dat.
TEST_F(OutputFolderTest, ARerunRemovesWhatTheDemoWroteAndNothingElse) {
  const fs::path out = root / "out";
  writeOutput(out, {{"timeline.txt", "first"}, {"Brindlemoor/Lang/de.dat", "x=y\n"}});
  writeBytes(out / "notes.txt", "mine");
  writeBytes(out / "Brindlemoor" / "mine.dat", "mine");
  // notes.txt is no obstacle here, unlike in a folder without a marker.
  ASSERT_EQ(outputRefusal(out, root / "data"), "");
  writeOutput(out, {{"timeline.txt", "second"}});
  EXPECT_EQ(bytesOf(out / "timeline.txt"), "second");
  EXPECT_FALSE(fs::exists(out / "Brindlemoor" / "Lang")) << "left empty by what the demo wrote";
  EXPECT_EQ(bytesOf(out / "notes.txt"), "mine");
  EXPECT_EQ(bytesOf(out / "Brindlemoor" / "mine.dat"), "mine");
}

TEST_F(OutputFolderTest, AMarkerLineThatLeavesTheFolderRemovesNothing) {
  const fs::path out = root / "out";
  writeBytes(root / "kept.txt", "mine");
  // One line climbs out with .., the other is absolute. Joining an absolute path to out with /
  // drops out altogether and gives kept.txt itself, so a removal by plain joining would reach it
  // both ways.
  writeBytes(out / kOutputMarker, "../kept.txt\n" + (root / "kept.txt").string() + "\n");
  writeOutput(out, {{"timeline.txt", "t"}});
  EXPECT_EQ(bytesOf(root / "kept.txt"), "mine");
}

// A session with a restart, in German: the data folder's translations go
// through the restart and into the output as the folder Lang.
TEST_F(OutputFolderTest, TheDataFoldersTranslationsStayAFolder) {
  const fs::path data = root / "game-data";
  // The session runs on a copy in the scratch folder and not on BM_DATA_DIR itself.
  fs::copy(BM_DATA_DIR, data, fs::copy_options::recursive);
  RunOptions options;
  options.dataFolder = data;
  const SessionRecord record =
      playScript(parseScript(R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "restart"}]})",
                             "restart.json"),
                 options);
  ASSERT_EQ(record.fault, "");
  const std::string german = bytesOf(data / "Lang" / "de.dat");
  ASSERT_EQ(record.finalFiles.count("Brindlemoor/Lang/de.dat"), 1u);
  EXPECT_EQ(record.finalFiles.at("Brindlemoor/Lang/de.dat"), german);
  // finalFiles maps file paths to contents. A folder listed as a file would make writeOutput put a
  // plain file at Lang, where de.dat needs a folder.
  EXPECT_EQ(record.finalFiles.count("Brindlemoor/Lang"), 0u);

  const fs::path out = root / "out";
  writeOutput(out, record.finalFiles);
  EXPECT_TRUE(fs::is_directory(out / "Brindlemoor" / "Lang"));
  EXPECT_EQ(bytesOf(out / "Brindlemoor" / "Lang" / "de.dat"), german);
}

}  // namespace
}  // namespace sim::demo
