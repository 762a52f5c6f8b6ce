/*
 * Checks how the companion's health core scales its healing, drains over game time, triggers a
 * low-core hint and stays in bounds. Each test puts its settings in metaChanges and its saved
 * values in dogRecord before start(), then ticks the simulated game. Results are read back from
 * the trace of native calls, the ped's own values, the help texts, and the log and text of
 * Dog.dat. Distance matters throughout: the dog is placed near the player for a core that changes,
 * and 150 units away for one that must not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "brindlemoor_api.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

class HealthCoreTest : public testing::CompanionTest {
 protected:
  // A companion 5 units ahead with this core and maximum health.
  int32_t companion(int core, int maxHealth) {
    // The record has to be complete before start(). The ped's handle is known only after it, so
    // the move into range comes last.
    dogRecord = testing::huskyRecord("Rex", core);
    dogRecord["max_health"] = std::to_string(maxHealth);
    start();
    dog = manager().companionPed;
    entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
    return dog;
  }
  // Reads the core from the saved text, so a change shows only once it is written. The pattern
  // takes a minus sign, so a negative core would be seen as such. Without a health_core entry
  // std::stoi throws and the test fails. The text is kept in a local because the match points into
  // it.
  int coreOnFile() {
    std::smatch match;
    const std::string content = dogDat();
    std::regex_search(content, match, std::regex("health_core=(-?[0-9]+)"));
    return std::stoi(match[1]);
  }
  // Counts over all help texts shown so far, so a test that expects no second hint expects the
  // same number again.
  int coreHints() {
    const auto texts = helpTexts();
    return static_cast<int>(
        std::count(texts.begin(), texts.end(), lang("tutorial.companion_low_health_core")));
  }
};

// One step gives health + rate * core / 100, at most maxHealth: 100 + 4 * 50 / 100 = 102 for the
// half core.
struct RegenerationCase {
  const char* name;
  int core;
  int rate;
  int health;
  int maxHealth;
  int after;
};

class RegenerationTest : public HealthCoreTest,
                         public ::testing::WithParamInterface<RegenerationCase> {};

TEST_P(RegenerationTest, OneStepAddsTheRateScaledByTheCoreCappedAtTheMaximum) {
  const RegenerationCase& c = GetParam();
  metaChanges["health_regen_rate"] = std::to_string(c.rate);
  companion(c.core, c.maxHealth);
  entity(dog).health = c.health;
  session.game().clearTrace();
  const uint64_t from = world.gameTimeMs;
  // Stops at the first health write, so the health compared below is the result of exactly one
  // step.
  ASSERT_TRUE(session.game().runUntil([&] { return calls(native::SET_ENTITY_HEALTH) == 1; }, 100));
  EXPECT_LE(world.gameTimeMs - from, 1100u) << "a step within a second";
  EXPECT_EQ(entity(dog).health, c.after);
}

// An empty core still makes the write, which is why the wait above looks for the call and not for
// a change in health. At the cap, 199 + 50 would be 249 and becomes 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegenerationTest,
    ::testing::Values(RegenerationCase{"half_core", 50, 4, 100, 200, 102},
                      RegenerationCase{"empty_core_writes_health_unchanged", 0, 4, 100, 200, 100},
                      RegenerationCase{"capped_at_maximum", 100, 50, 199, 200, 200},
                      // Out of its range, the rate is the shipped 3: no sum past 32 bits.
                      RegenerationCase{"huge_rate_takes_the_shipped_one", 100, 2147483647, 100, 200,
                                       103}),
    testing::CaseName());

TEST_F(HealthCoreTest, StepsComeOncePerSecond) {
  metaChanges["health_regen_rate"] = "4";
  companion(100, 300);
  entity(dog).health = 100;
  session.game().clearTrace();
  tick(static_cast<int>(10000 / session.game().frameMs()));
  // Ten steps are due in 10 s; one either way allows for where the window begins and ends between
  // steps.
  EXPECT_GE(calls(native::SET_ENTITY_HEALTH), 9u);
  EXPECT_LE(calls(native::SET_ENTITY_HEALTH), 11u);
}

// An impact of 0.05 takes 5 points a step, so the core goes 32, 27, 22, and only the first step
// passes the threshold.
TEST_F(HealthCoreTest, TheDrainCrossingTheThresholdHintsOnceAndSavesEachStep) {
  metaChanges["core_drain_rate"] = "1";
  metaChanges["core_drain_impact"] = "0.05";
  companion(32, 300);
  ASSERT_TRUE(session.game().runUntil([&] { return coreOnFile() == 27; }, 100));
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), 27);
  tick();
  EXPECT_EQ(coreHints(), 1);
  ASSERT_TRUE(session.game().runUntil([&] { return coreOnFile() == 22; }, 100));
  tick();
  EXPECT_EQ(coreHints(), 1) << "22 is no new crossing";
  EXPECT_EQ(coreOnFile(), 22) << "two drains";
}

// The crossing of the threshold, with thresholds whose product with 100 is
// exact in floats (0.25) and not (0.3): a core at the threshold is not
// below it, one step under it is.
struct CrossingCase {
  const char* name;
  const char* threshold;
  int core;
  int after;
  int hints;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// struct's raw bytes.
void PrintTo(const CrossingCase& c, std::ostream* os) {
  *os << c.name;
}

class CoreCrossingTest : public HealthCoreTest,
                         public ::testing::WithParamInterface<CrossingCase> {};

// A hint needs a core at or above the threshold before the step and below it after. With 0.25, 25
// to 20 hints, while 30 to 25 ends on the threshold and 24 to 19 starts below it.
TEST_P(CoreCrossingTest, HintsWhenTheDrainGoesBelowTheThreshold) {
  const CrossingCase& c = GetParam();
  metaChanges["core_drain_rate"] = "1";
  metaChanges["core_drain_impact"] = "0.05";
  metaChanges["low_health_threshold"] = c.threshold;
  companion(c.core, 300);
  ASSERT_TRUE(session.game().runUntil([&] { return coreOnFile() == c.after; }, 100));
  tick();
  EXPECT_EQ(coreHints(), c.hints);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CoreCrossingTest,
                         ::testing::Values(CrossingCase{"InexactFromAbove", "0.3", 32, 27, 1},
                                           CrossingCase{"ExactFromTheThreshold", "0.25", 25, 20, 1},
                                           CrossingCase{"ExactOntoTheThreshold", "0.25", 30, 25, 0},
                                           CrossingCase{"ExactAlreadyBelow", "0.25", 24, 19, 0}),
                         testing::CaseName());

// Set-up gives the ped the saved core; out of whistle range no tick's
// update writes it again, so this is set-up's value.
TEST_F(HealthCoreTest, SetUpGivesThePedTheSavedCore) {
  adoptRex(0.0f, 150.0f);
  dogRecord["health_core"] = "64";
  start();
  ASSERT_NE(manager().companionPed, 0);
  EXPECT_EQ(entity(manager().companionPed).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), 64);
}

TEST_F(HealthCoreTest, AnAlertedDogDoesNotRegenerateButItsCoreDrains) {
  metaChanges["core_drain_rate"] = "1";
  metaChanges["health_regen_rate"] = "10";
  companion(50, 300);
  entity(dog).health = 100;
  entity(dog).inCombat = true;
  session.game().clearTrace();
  tick(static_cast<int>(2500 / session.game().frameMs()));
  EXPECT_EQ(calls(native::SET_ENTITY_HEALTH), 0u);
  EXPECT_LT(coreOnFile(), 50);
  entity(dog).inCombat = false;
  // Exactly one write also shows that the steps missed during combat are not made up.
  tick(2);
  EXPECT_EQ(calls(native::SET_ENTITY_HEALTH), 1u) << "the stopwatch kept running: a step at once";
}

// The impact of 0.5 would take 50 points from a core of 3, so the drain must stop at zero.
TEST_F(HealthCoreTest, AnEmptyCoreStaysAtZeroAndIsWrittenAgain) {
  metaChanges["core_drain_rate"] = "1";
  metaChanges["core_drain_impact"] = "0.5";
  companion(3, 300);
  ASSERT_TRUE(session.game().runUntil([&] { return coreOnFile() == 0; }, 100));
  auto saves = [&] {
    const auto lines = log();
    return std::count(lines.begin(), lines.end(), "saving Brindlemoor/Dog.dat");
  };
  const auto before = saves();
  // The window opens just after a drain, so 1.5 s holds one more interval of a second and not two.
  tick(static_cast<int>(1500 / session.game().frameMs()));
  EXPECT_EQ(coreOnFile(), 0);
  EXPECT_EQ(saves(), before + 1);
}

TEST_F(HealthCoreTest, OutOfWhistlingRangeNothingDrainsOrRegeneratesOrIsRefreshed) {
  metaChanges["core_drain_rate"] = "1";
  companion(50, 300);
  entity(dog).position = sim::Position{0.0f, 150.0f, 0.0f};
  entity(dog).health = 100;
  tick();
  // 55 differs from the core of 50 on purpose: a refresh by any tick would overwrite it and be
  // noticed.
  entity(dog).values[BRINDLEMOOR_HEALTH_CORE_VALUE] = 55;
  session.game().clearTrace();
  tick(static_cast<int>(3000 / session.game().frameMs()));
  EXPECT_EQ(calls(native::SET_ENTITY_HEALTH), 0u);
  EXPECT_EQ(entity(dog).health, 100);
  EXPECT_EQ(coreOnFile(), 50);
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), 55);

  // Back in range, the timer that kept running drains at once.
  entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
  tick(2);
  // Three intervals passed out of range, yet only 2 points go.
  EXPECT_EQ(coreOnFile(), 48) << "one step of 0.02";
}

// Whatever Dog.dat or DogMeta.dat hold, the core the game and the file are
// given stays within 0 to 100, before and after a drain step.
struct CoreBoundCase {
  // Core and impact are text, as in the saved records, so that "nan" and "inf" can be given.
  const char* name;
  const char* savedCore;
  const char* impact;
  int shownAtStart;
  int afterDrain;
};

class CoreBoundTest : public HealthCoreTest, public ::testing::WithParamInterface<CoreBoundCase> {};

TEST_P(CoreBoundTest, TheCoreStaysWithinZeroToAHundred) {
  const CoreBoundCase& c = GetParam();
  metaChanges = {{"core_drain_rate", "1"}, {"core_drain_impact", c.impact}};
  dogRecord = testing::huskyRecord("Rex");
  dogRecord["health_core"] = c.savedCore;
  start();
  dog = manager().companionPed;
  ASSERT_NE(dog, 0);
  entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), c.shownAtStart);
  // Waiting for the drain's time mark, not for the expected core, lets a wrong core fail below
  // with its value shown.
  ASSERT_TRUE(session.game().runUntil([&] { return manager().drainFromMs != 0; }, 100));
  tick();
  EXPECT_EQ(coreOnFile(), c.afterDrain);
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), c.afterDrain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreBoundTest,
    ::testing::Values(CoreBoundCase{"above_a_hundred", "1000", "0.05", 100, 95},
                      CoreBoundCase{"largest_int", "2147483647", "0.05", 100, 95},
                      // Mended at restore to a full core.
                      CoreBoundCase{"negative", "-40", "0.05", 100, 95},
                      // Impacts that are not finite drain by the shipped 0.02.
                      CoreBoundCase{"nan_impact", "50", "nan", 50, 48},
                      CoreBoundCase{"infinite_impact", "50", "inf", 50, 48},
                      CoreBoundCase{"negative_infinite_impact", "50", "-inf", 50, 48}),
    testing::CaseName());

// A drain interval the game's timer cannot express, or none at all, neither
// overflows nor drains and writes the record every frame.
struct DrainRateCase {
  // A rate is in seconds: 3000000 makes 3,000,000,000 ms, more than a signed 32-bit number holds.
  const char* name;
  const char* rate;
  int mostSaves;  // in 10 s
};

class DrainRateTest : public HealthCoreTest, public ::testing::WithParamInterface<DrainRateCase> {};

TEST_P(DrainRateTest, WritesTheRecordAtMostOncePerInterval) {
  metaChanges = {{"core_drain_rate", GetParam().rate}, {"core_drain_impact", "0.01"}};
  companion(80, 300);
  const auto saves = [&] {
    const auto lines = log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "saving Brindlemoor/Dog.dat"));
  };
  const int before = saves();
  tick(static_cast<int>(10000 / session.game().frameMs()));
  EXPECT_LE(saves() - before, GetParam().mostSaves);
  // Each drain takes one point at an impact of 0.01, so 11 saves leave at least 69, and no saves
  // leave the full 80.
  EXPECT_GE(coreOnFile(), 80 - GetParam().mostSaves);
}

// Zero and negative rates may save about once a second: ten times in 10 s, and one more for the
// window's edge.
INSTANTIATE_TEST_SUITE_P(Rates, DrainRateTest,
                         ::testing::Values(DrainRateCase{"zero", "0", 11},
                                           DrainRateCase{"negative", "-5", 11},
                                           DrainRateCase{"beyond_the_timer", "3000000", 0}),
                         testing::CaseName());

}  // namespace
}  // namespace bm
