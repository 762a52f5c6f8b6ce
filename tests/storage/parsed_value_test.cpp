// Numbers read from data files and settings are kept once converted; every
// read must still give what the last change of the file or setting says.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

#include "storage/data_file.h"
#include "storage/settings.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/case_name.h"

namespace bm {
namespace {

// loadFile writes under this path and the last table row writes to it again, so that load() finds
// the new text where the old one was.
constexpr const char* kValuesFile = "Brindlemoor/Test.dat";

class ParsedValueTest : public testing::StorageTest {};

// A change to the file after its values were read once (and kept).
struct Change {
  const char* name;
  // Gets both the loaded object and the folder, so a change can go through the object's own calls
  // or through the disk. The rows use lambdas that capture nothing, because others do not convert
  // to a plain function pointer.
  void (*apply)(DictDataFile& file, sim::GameFolder& folder);
  int intAfter;  // kMissingInt: the key is gone
  float floatAfter;
  bool boolAfter;
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

class ParsedValueChangeTest : public ParsedValueTest,
                              public ::testing::WithParamInterface<Change> {};

// The reads before the change give the file a converted value to keep for each of the three types.
// With SetText the text "2.5" must then read as 2, 2.5 and true, so no type may go on answering
// from 64.
TEST_P(ParsedValueChangeTest, AReadAfterTheChangeSeesIt) {
  const Change& c = GetParam();
  auto file = loadFile(kValuesFile, "core=64\n");
  ASSERT_EQ(file->getInt("core"), 64);
  ASSERT_FLOAT_EQ(file->getFloat("core"), 64.0f);
  ASSERT_TRUE(file->getBool("core"));

  c.apply(*file, folder);
  EXPECT_EQ(file->getInt("core"), c.intAfter);
  EXPECT_FLOAT_EQ(file->getFloat("core"), c.floatAfter);
  EXPECT_EQ(file->getBool("core"), c.boolAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ParsedValueChangeTest,
    ::testing::Values(
        Change{"SetInt", [](DictDataFile& f, sim::GameFolder&) { f.setInt("core", 0); }, 0, 0.0f,
               false},
        Change{"SetText", [](DictDataFile& f, sim::GameFolder&) { f.setText("core", "2.5"); }, 2,
               2.5f, true},
        Change{"Erased", [](DictDataFile& f, sim::GameFolder&) { f.setText("core", ""); },
               kMissingInt, kMissingFloat, false},
        Change{"LineParsed", [](DictDataFile& f, sim::GameFolder&) { f.parseLine("core=-999"); },
               kMissingInt, kMissingFloat, false},
        Change{"LoadedAgain",
               [](DictDataFile& f, sim::GameFolder& folder) {
                 folder.writeFile(kValuesFile, "core=7\n");
                 f.load();
               },
               7, 7.0f, true}),
    testing::CaseName());

TEST_F(ParsedValueTest, KeysAreMatchedByTheirTextNotByWhereTheyLie) {
  auto file = loadFile(kValuesFile, "alpha=1\nbravo=2\n");
  // One buffer holds both names in turn, so the address stays the same while the text changes. A
  // value kept by address would give 1 again for "bravo".
  char key[8];
  std::strcpy(key, "alpha");
  EXPECT_EQ(file->getInt(key), 1);
  std::strcpy(key, "bravo");
  EXPECT_EQ(file->getInt(key), 2) << "the same buffer now names another key";
  EXPECT_EQ(file->getInt(std::string("alpha")), 1);
}

TEST_F(ParsedValueTest, ManyKeysReadInTurnEachKeepTheirOwnValue) {
  std::string content;
  for (int i = 0; i < 300; ++i) {
    content += "key" + std::to_string(i) + "=" + std::to_string(i * 3) + "\n";
  }
  auto file = loadFile(kValuesFile, content);
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) {
    keys.push_back("key" + std::to_string(i));
  }
  // Each value is three times its index, so key7 must give 21 and a mix-up of two keys shows. From
  // the second round on, 299 other keys have been read since the last read of the same key.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(file->getInt(keys[static_cast<std::size_t>(i)]), i * 3) << keys[i];
    }
  }
}

// A failed conversion must not leave a value behind that a later read, of the same type or the
// other, would return instead of throwing.
TEST_F(ParsedValueTest, ABadValueThrowsAtEveryReadUntilItIsFixed) {
  auto file = loadFile(kValuesFile, "core=abc\n");
  for (int read = 0; read < 3; ++read) {
    EXPECT_THROW(file->getInt("core"), std::invalid_argument);
    EXPECT_THROW(file->getFloat("core"), std::invalid_argument);
  }
  file->setInt("core", 5);
  EXPECT_EQ(file->getInt("core"), 5);
}

TEST_F(ParsedValueTest, ASettingReadAfterItChangedGivesTheNewValue) {
  parseSettingLine("ShowCores=1");
  ASSERT_TRUE(settingBool("ShowCores"));
  parseSettingLine("ShowCores=0");
  EXPECT_FALSE(settingBool("ShowCores"));
  // Assigned in place, without the loader.
  settings["ShowCores"] = "2";
  EXPECT_TRUE(settingBool("ShowCores"));
  settings["ShowCores"] = "-1";
  EXPECT_FALSE(settingBool("ShowCores"));
  // No file was written at this path, so the load leaves the defaults, and the "-1" assigned above
  // must go with the rest.
  loadSettings("Brindlemoor/Missing.ini", settingDefaults);
  EXPECT_TRUE(settingBool("ShowCores")) << "back to the default";
}

}  // namespace
}  // namespace bm
