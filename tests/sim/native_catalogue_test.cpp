// The catalogue holds each native's hash, name and argument count as the
// public native database gives them; the sim answers every native of the
// catalogue, under the catalogue's name and argument count, and nothing
// else; registrations that would let the two drift apart are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>

#include "host/native_catalogue.h"
#include "sim/game.h"

namespace sim {
namespace {

// Checks both directions. The loop finds each catalogue entry in the sim, and the equal sizes
// afterwards rule out natives that the sim has and the catalogue lacks.
TEST(NativeCatalogueTest, TheSimRegistersEveryCataloguedNativeWithItsCount) {
  Game game;
  const NativeTable& natives = game.natives();
  for (const native::CatalogueEntry& catalogued : native::kCatalogue) {
    // Puts the native's name on failures inside the loop, which would otherwise not say which
    // entry they concern.
    SCOPED_TRACE(catalogued.name);
    const NativeEntry* entry = natives.find(catalogued.hash);
    ASSERT_NE(entry, nullptr) << "not registered in the sim";
    EXPECT_EQ(entry->name, catalogued.name);
    // For a variadic native the catalogue gives the fixed arguments, so the sim may require more
    // but not fewer. For the others the smallest and largest counts must both match it exactly.
    if (catalogued.variadic) {
      EXPECT_GE(entry->argCount, catalogued.argCount);
      EXPECT_GE(entry->maxArgCount, entry->argCount);
    } else {
      EXPECT_EQ(entry->argCount, catalogued.argCount);
      EXPECT_EQ(entry->maxArgCount, catalogued.argCount);
    }
  }
  EXPECT_EQ(natives.size(), std::size(native::kCatalogue)) << "the sim registers natives outside "
                                                              "the catalogue";
}

// Held to a copy of the public native database's entries for the natives
// the plug-in calls (tests/data/natives-db-subset.json): the sim and the
// tests take their hashes from the catalogue, so only this copy would show
// a hash mistyped there. A native added to the catalogue gets its entry
// copied from the database.
TEST(NativeCatalogueTest, EachNativeHasTheDatabasesHashNameAndArguments) {
  std::ifstream file(std::string(BM_TEST_DATA_DIR) + "/natives-db-subset.json");
  ASSERT_TRUE(file) << "natives-db-subset.json";
  const nlohmann::json database = nlohmann::json::parse(file);
  std::map<uint64_t, nlohmann::json> published;
  for (const auto& [hash, entry] : database.at("natives").items()) {
    published[std::stoull(hash, nullptr, 16)] = entry;
  }
  for (const native::CatalogueEntry& catalogued : native::kCatalogue) {
    SCOPED_TRACE(catalogued.name);
    const auto found = published.find(catalogued.hash);
    ASSERT_NE(found, published.end()) << "no native of the database has this hash";
    const nlohmann::json& entry = found->second;
    EXPECT_EQ(entry.at("name").get<std::string>(), catalogued.name);
    EXPECT_EQ(entry.at("params").size(), catalogued.argCount);
    EXPECT_EQ(entry.value("variadic", false), catalogued.variadic);
  }
  EXPECT_EQ(published.size(), std::size(native::kCatalogue))
      << "the copy holds natives the catalogue no longer has";
}

struct Refused {
  const char* name;
  std::function<void(NativeTable&)> registration;
};

// Lets GoogleTest print a case by its name; the stored function has no readable form.
std::ostream& operator<<(std::ostream& out, const Refused& refused) {
  return out << refused.name;
}

class RefusedRegistrationTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedRegistrationTest, Throws) {
  NativeTable natives;
  EXPECT_THROW(GetParam().registration(natives), std::logic_error);
  // A refused registration must leave nothing behind, so the checks have to come before the entry
  // is stored.
  EXPECT_EQ(natives.size(), 0u);
}

// Does nothing, so a refusal can come just from the hash, the name or the counts. At namespace
// scope the lambdas below can use it without capturing it.
const NativeHandler kNothing = [](const NativeArgs&, NativeResult&) {};

// Each case breaks one rule. PLAYER_PED_ID has a fixed count, so a range of 0 to 1 is refused;
// VAR_STRING is variadic, so it needs a range, and one that neither starts below its fixed
// arguments nor ends before it starts, as 3 to 2 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRegistrationTest,
    ::testing::Values(
        Refused{"UncataloguedHash",
                [](NativeTable& table) { table.add(0x7E57000000000002, kNothing); }},
        Refused{"CataloguedHashUnderAnotherName",
                [](NativeTable& table) {
                  table.addUncatalogued(native::PLAYER_PED_ID, "ME", 0, kNothing);
                }},
        Refused{"FixedNativeAsVariadic",
                [](NativeTable& table) { table.addRange(native::PLAYER_PED_ID, 0, 1, kNothing); }},
        Refused{"VariadicNativeAsFixed",
                [](NativeTable& table) { table.add(native::VAR_STRING, kNothing); }},
        Refused{"VariadicBelowItsFixedArguments",
                [](NativeTable& table) { table.addRange(native::VAR_STRING, 0, 3, kNothing); }},
        Refused{"VariadicRangeUpsideDown",
                [](NativeTable& table) { table.addRange(native::VAR_STRING, 3, 2, kNothing); }}),
    [](const ::testing::TestParamInfo<Refused>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sim
