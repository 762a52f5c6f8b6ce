// Tuning values are checked where they enter: the shipped table, a damaged
// DogMeta.dat, and the saved companion's numbers mended at restore.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "storage/data_folder.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Follows tuning numbers from DogMeta.dat to the dog in the game and its saved Dog.dat. The tests
// on this fixture change one line, call loadDataFiles() and look at metaData and the log: an
// unusable value gives way to the shipped one from kMetaKeys and is logged, a usable one is kept
// silently. The companion tests further down start a whole session instead and check the spawned
// or bonded dog and the saved file. In both, the damage has to be written before loading, since
// that is when values are checked.
class TuningTest : public testing::StorageTest {
 protected:
  TuningTest() { folder.installDataFolder(BM_DATA_DIR); }

  // The shipped DogMeta.dat with the line of `key` replaced by `line`
  // (nothing: the key is deleted).
  void damage(const std::string& key, const std::string& line) {
    const std::string path = "Brindlemoor/DogMeta.dat";
    // The added newline lets a key on the first line be found like the others, and keeps the
    // search from matching the tail of a longer key.
    const std::string content = "\n" + folder.readFile(path);
    const std::size_t at = content.find("\n" + key + "=");
    // A fatal assertion leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = content.find('\n', at + 1);
    // With "\nA=1\nB=2\n" and key B, at is 4 and end is 8: the first five characters stay, then
    // comes the new line, then what follows position 8. A deleted key gets no newline of its own,
    // so no blank line is left behind.
    std::string changed =
        content.substr(0, at + 1) + line + (line.empty() ? "" : "\n") + content.substr(end + 1);
    // Drops the newline added for the search.
    folder.writeFile(path, changed.substr(1));
  }

  std::size_t linesAbout(const std::string& file) {
    const auto lines = log();
    // rfind() from position 0 matches only at the start of a line, so a log line that merely
    // mentions the file further on is not counted.
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(file + ": ", 0) == 0; }));
  }
};

TEST_F(TuningTest, TheTableInTheCodeIsTheShippedFile) {
  ASSERT_TRUE(loadDataFiles());
  // This must hold for the comparison below to mean anything: a missing or bad value would be
  // replaced by the shipped one and then compare equal. The log line, and the dirty mark checked
  // at the end, would give the replacement away.
  EXPECT_EQ(linesAbout("DogMeta.dat"), 0u) << "every shipped value lies in its range";
  for (const MetaKey& tuning : kMetaKeys) {
    EXPECT_EQ(metaData->getText(tuning.key), tuning.shipped) << tuning.key;
  }
  EXPECT_EQ(metaData->entries().size(), kMetaKeys.size());
  EXPECT_FALSE(metaData->isDirty()) << "nothing was replaced";
}

// One changed line of DogMeta.dat and what must come of it. The line is given whole, key included,
// so a case can also vary the blanks around "=" or put bytes before the key.
struct DamagedTuning {
  const char* name;
  const char* key;
  const char* line;    // empty: the key is deleted
  // Compared as text, in the form the loader leaves it: "1e2" has become "100" and "050" has
  // become "50".
  const char* value;   // what the plug-in reads after start-up
  const char* logged;  // empty: nothing is logged
};

void PrintTo(const DamagedTuning& c, std::ostream* os) {
  *os << c.name;
}

class DamagedTuningTest : public TuningTest, public ::testing::WithParamInterface<DamagedTuning> {};

TEST_P(DamagedTuningTest, TakesTheShippedValueAndSaysSoOnce) {
  const DamagedTuning& c = GetParam();
  damage(c.key, c.line);
  ASSERT_TRUE(loadDataFiles());
  EXPECT_EQ(metaData->getText(c.key), c.value);
  // Compares the content; the pointer itself is never null in these cases.
  if (std::string(c.logged).empty()) {
    EXPECT_EQ(linesAbout("DogMeta.dat"), 0u);
  } else {
    EXPECT_THAT(log(), Contains(c.logged));
    // Exactly one line: the damaged key is reported once and no other key is touched.
    EXPECT_EQ(linesAbout("DogMeta.dat"), 1u);
  }
  // Every value now reads without raising.
  for (const MetaKey& tuning : kMetaKeys) {
    // The getter has to fit the key's kind. The cast only gives both branches one type; the value
    // is dropped, and what counts is that nothing is thrown.
    EXPECT_NO_THROW(tuning.isFloat ? metaData->getFloat(tuning.key)
                                   : static_cast<float>(metaData->getInt(tuning.key)));
  }
}

// The limits differ by key. core_drain_rate takes 1 to 86400, so 0 is refused, while calmTimeout
// and health_regen_rate accept 0. For core_drain_impact 0 is refused although the message says "0
// to 1", so the lower end is excluded there. The upper end of unleash_range, 1000, is accepted.
// 1e39 is larger than a float can hold, yet it is reported as out of range; only "inf" and "nan"
// are called not finite. "50m" shows that the whole text must be a number, not just its beginning.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTuningTest,
    ::testing::Values(
        DamagedTuning{"Missing", "bonding.1.max_health", "", "300",
                      "DogMeta.dat: 'bonding.1.max_health' is missing, the shipped value 300 is "
                      "used"},
        DamagedTuning{"Word", "bonding.1.whistling_range", "bonding.1.whistling_range=far", "100",
                      "DogMeta.dat: 'bonding.1.whistling_range' is 'far', not a number, the "
                      "shipped value 100 is used"},
        DamagedTuning{"TrailingText", "unleash_range", "unleash_range=50m", "50",
                      "DogMeta.dat: 'unleash_range' is '50m', not a number, the shipped value 50 "
                      "is used"},
        DamagedTuning{"NotANumberFloat", "core_drain_impact", "core_drain_impact=nan", "0.02",
                      "DogMeta.dat: 'core_drain_impact' is 'nan', not a finite number, the "
                      "shipped value 0.02 is used"},
        DamagedTuning{"Infinite", "low_health_threshold", "low_health_threshold=inf", "0.3",
                      "DogMeta.dat: 'low_health_threshold' is 'inf', not a finite number, the "
                      "shipped value 0.3 is used"},
        DamagedTuning{"BeyondAFloat", "low_health_threshold", "low_health_threshold=1e39", "0.3",
                      "DogMeta.dat: 'low_health_threshold' is '1e39', out of range (0 to 1), the "
                      "shipped value 0.3 is used"},
        DamagedTuning{"ThresholdAboveOne", "low_health_threshold", "low_health_threshold=1.5",
                      "0.3",
                      "DogMeta.dat: 'low_health_threshold' is '1.5', out of range (0 to 1), the "
                      "shipped value 0.3 is used"},
        DamagedTuning{"ZeroInterval", "core_drain_rate", "core_drain_rate=0", "120",
                      "DogMeta.dat: 'core_drain_rate' is '0', out of range (1 to 86400), the "
                      "shipped value 120 is used"},
        DamagedTuning{"IntervalBeyondADay", "core_drain_rate", "core_drain_rate=2147484", "120",
                      "DogMeta.dat: 'core_drain_rate' is '2147484', out of range (1 to 86400), "
                      "the shipped value 120 is used"},
        DamagedTuning{"ZeroDrain", "core_drain_impact", "core_drain_impact=0", "0.02",
                      "DogMeta.dat: 'core_drain_impact' is '0', out of range (0 to 1), the "
                      "shipped value 0.02 is used"},
        DamagedTuning{"NegativeRadius", "snakes_detection_radius", "snakes_detection_radius=-5",
                      "15",
                      "DogMeta.dat: 'snakes_detection_radius' is '-5', out of range (0 to "
                      "1000), the shipped value 15 is used"},
        DamagedTuning{"ZeroHealth", "bonding.1.max_health", "bonding.1.max_health=0", "300",
                      "DogMeta.dat: 'bonding.1.max_health' is '0', out of range (1 to 10000), "
                      "the shipped value 300 is used"},
        DamagedTuning{"FractionWhereAWholeNumberIsRead", "calmTimeout", "calmTimeout=2.5", "30",
                      "DogMeta.dat: 'calmTimeout' is '2.5', not a whole number, the shipped "
                      "value 30 is used"},
        // Sane values a player may write, read as meant and not logged.
        DamagedTuning{"Exponent", "unleash_range", "unleash_range=1e2", "100", ""},
        DamagedTuning{"LeadingZero", "unleash_range", "unleash_range=050", "50", ""},
        DamagedTuning{"NoRegeneration", "health_regen_rate", "health_regen_rate=0", "0", ""},
        DamagedTuning{"NoCalmPeriod", "calmTimeout", "calmTimeout=0", "0", ""},
        DamagedTuning{"RangeEdge", "unleash_range", "unleash_range=1000", "1000", ""},
        DamagedTuning{"BlanksAroundTheEqualsSign", "bonding.1.max_health",
                      "bonding.1.max_health = 250 ", "250", ""},
        // The file's first line, after the mark a Windows editor writes.
        DamagedTuning{"ByteOrderMark", "ambient_dangers_detection_radius",
                      "\xEF\xBB\xBF"
                      "ambient_dangers_detection_radius=45",
                      "45", ""}),
    testing::CaseName());

// The saved companion's numbers, mended at start-up before the dog is
// spawned with them.
struct DamagedRecord {
  const char* name;
  const char* key;
  const char* line;  // replaces the key's line; empty: the key is deleted
  // Expected in all cases, even for a model number that is readable and only rewritten.
  const char* logged;
  const char* mended;  // the line the saved Dog.dat holds after start-up
};

void PrintTo(const DamagedRecord& c, std::ostream* os) {
  *os << c.name;
}

class DamagedRecordTest : public testing::CompanionTest,
                          public ::testing::WithParamInterface<DamagedRecord> {};

TEST_P(DamagedRecordTest, IsMendedFromTheTuningValuesLoggedAndSaved) {
  const DamagedRecord& c = GetParam();
  // The record is changed before start(), which brings the dog back from it.
  dogRecord = testing::huskyRecord("Rex");
  const std::string line = c.line;
  if (line.empty()) {
    dogRecord.erase(c.key);
  } else {
    // Keeps what follows the "=": "max_health=-999" stores "-999".
    dogRecord[c.key] = line.substr(line.find('=') + 1);
  }
  start();
  // Fatal, because the checks below look the dog up by this handle and 0 stands for no dog.
  ASSERT_NE(manager().companionPed, 0) << "the dog is back";
  EXPECT_THAT(log(), Contains(c.logged));
  // The mended value must reach the saved file, not only memory. The newlines on both sides demand
  // the whole line, so "max_health=3000" would not pass for 300.
  EXPECT_THAT(dogDat(), HasSubstr(std::string("\n") + c.mended + "\n"));
  // Holds in every case, so damage to another key leaves the maximum health alone.
  EXPECT_EQ(entity(manager().companionPed).maxHealth, 300);
  EXPECT_GT(entity(manager().companionPed).health, 0);
  // A cougar near the player: the danger scan reads the record too.
  addPredator(0.0f, 10.0f);
  tick(200);
  // Read after tick(200), so trouble the scan has with a mended value would count too.
  EXPECT_THAT(log(), Not(Contains("Something wrong happened")));
}

// Mending puts in a replacement value and does not repair the text: -5 becomes 100, not 5, and
// "yes" is not taken as on but is refused as no number and set to 1. For max_health 0 is refused
// as well as a negative number. The two model cases are one 32-bit value in different spellings:
// 0x8D9A9A3C is 2375719484, and less 4294967296 that is -1919247812, the signed form that is
// saved.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRecordTest,
    ::testing::Values(
        DamagedRecord{"MissingTuningCopied", "max_health", "max_health=-999",
                      "Dog.dat: 'max_health' is '-999', negative, set to 300", "max_health=300"},
        DamagedRecord{"ZeroHealth", "max_health", "max_health=0",
                      "Dog.dat: 'max_health' is '0', not above 0, set to 300", "max_health=300"},
        DamagedRecord{"MissingRange", "whistling_range", "",
                      "Dog.dat: 'whistling_range' is missing, set to 100", "whistling_range=100"},
        DamagedRecord{"WordForARange", "fetch_range_min", "fetch_range_min=far",
                      "Dog.dat: 'fetch_range_min' is 'far', not a number, set to 20",
                      "fetch_range_min=20"},
        DamagedRecord{"NegativeRange", "fetch_range_max", "fetch_range_max=-70",
                      "Dog.dat: 'fetch_range_max' is '-70', negative, set to 70",
                      "fetch_range_max=70"},
        DamagedRecord{"NegativeCore", "health_core", "health_core=-5",
                      "Dog.dat: 'health_core' is '-5', negative, set to 100", "health_core=100"},
        // The values the dog is spawned and scans with: none reaches the game
        // as a sentinel, none throws later.
        DamagedRecord{"WordForAPreset", "preset_index", "preset_index=abc",
                      "Dog.dat: 'preset_index' is 'abc', not a number, set to 1", "preset_index=1"},
        DamagedRecord{"MissingPreset", "preset_index", "",
                      "Dog.dat: 'preset_index' is missing, set to 1", "preset_index=1"},
        DamagedRecord{"WordForTheAttackSwitch", "will_attack_predators",
                      "will_attack_predators=yes",
                      "Dog.dat: 'will_attack_predators' is 'yes', not a number, set to 1",
                      "will_attack_predators=1"},
        // A model hash written as the game's tools show it is read in the
        // form the getter reads.
        DamagedRecord{"ModelAsItsHexHash", "model", "model=0x8D9A9A3C",
                      "Dog.dat: 'model' is '0x8D9A9A3C', saved as -1919247812",
                      "model=-1919247812"},
        DamagedRecord{"ModelAsAnUnsignedNumber", "model", "model=2375719484",
                      "Dog.dat: 'model' is '2375719484', saved as -1919247812",
                      "model=-1919247812"}),
    testing::CaseName());

// Covers the other way into Dog.dat: no saved dog is mended here, a new one is bonded with and
// takes its numbers from the tuning values.
class TuningAtBondingTest : public testing::CompanionTest {};

TEST_F(TuningAtBondingTest, AMissingTuningKeyNeverReachesTheSavedDogOrTheGame) {
  std::string content = session.folder().readFile("Brindlemoor/DogMeta.dat");
  // Each string is a full line with its shipped value and newline, so erasing it leaves no
  // remainder. A changed shipped value has to be changed here too.
  for (const char* key : {"bonding.1.max_health=300\n", "bonding.1.whistling_range=100\n"}) {
    const std::size_t at = content.find(key);
    // Stops before erase(), which throws when given npos as its position.
    ASSERT_NE(at, std::string::npos);
    content.erase(at, std::string(key).size());
  }
  // Has to come before start(), which loads the file.
  session.folder().writeFile("Brindlemoor/DogMeta.dat", content);
  start();
  dog = dogAhead(2.0f);
  bondWith(dog);
  EXPECT_THAT(dogDat(), HasSubstr("\nmax_health=300\n"));
  EXPECT_THAT(dogDat(), HasSubstr("\nwhistling_range=100\n"));
  // -999 is the number seen in the MissingTuningCopied case; it must not turn up under any key of
  // the new record.
  EXPECT_THAT(dogDat(), Not(HasSubstr("-999")));
  // The dog in the game gets the same number as the saved file.
  EXPECT_EQ(entity(dog).maxHealth, 300);
}

}  // namespace
}  // namespace bm
