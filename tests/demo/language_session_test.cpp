// A short session played through the demo runner with the data folder set
// to German: the game is handed the German prompt labels and help texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sim/demo/record.h"
#include "sim/demo/runner.h"
#include "sim/demo/script.h"

namespace sim::demo {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

// Key to text of a data file.
std::map<std::string, std::string> textsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::map<std::string, std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      texts[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return texts;
}

bool shown(const SessionRecord& record, LineKind kind, const std::string& text) {
  for (const TimelineLine& line : record.timeline) {
    if (line.kind == kind && line.text.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(LanguageSessionTest, TheGermanSessionShowsGermanPromptsAndHints) {
  // The shipped data folder with Language=de, as a player would set it.
  const fs::path data = fs::temp_directory_path() / "bm-language-session" / "Brindlemoor";
  fs::remove_all(data.parent_path());
  fs::create_directories(data.parent_path());
  fs::copy(BM_DATA_DIR, data, fs::copy_options::recursive);
  std::ofstream(data / "Brindlemoor.ini", std::ios::app) << "Language=de\n";

  RunOptions options;
  options.dataFolder = data;
  const SessionRecord record = playScript(loadScript(BM_LANGUAGE_SESSION_SCRIPT), options);
  fs::remove_all(data.parent_path());
  ASSERT_EQ(record.fault, "");
  const auto german = textsOf(fs::path(BM_DATA_DIR) / "Lang" / "de.dat");
  EXPECT_THAT(record.log, Contains("language: de"));
  for (const char* key : {"interaction.accompany.promptLabel", "interaction.stay.promptLabel",
                          "interaction.follow.promptLabel", "interaction.rename.promptLabel"}) {
    EXPECT_TRUE(shown(record, LineKind::Prompt, german.at(key))) << key;
  }
  for (const char* key : {"tutorial.bond_1", "tutorial.bond_2", "tutorial.bond_3"}) {
    EXPECT_TRUE(shown(record, LineKind::Help, german.at(key))) << key;
  }
  EXPECT_THAT(record.log, Contains("companion renamed to: Rex"));
}

}  // namespace
}  // namespace sim::demo
