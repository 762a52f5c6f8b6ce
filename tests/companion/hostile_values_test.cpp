// Values in the files and settings that a player or another tool may leave
// there, and failures inside the companion's set-up: none of them leaves a
// half-made companion, kills the dog or floods the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/companion_test.h"

namespace bm {
namespace {

using sim::kHuskyModel;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

enum class Moment { Bonding, Restore, LateSpawn, Respawn };
enum class Failure { NativeFailsMidway, PromptSetCutShort };

struct SetUpFailureCase {
  const char* name;
  Moment moment;
  Failure failure;
};

class SetUpFailureTest : public testing::CompanionTest,
                         public ::testing::WithParamInterface<SetUpFailureCase> {
 protected:
  // Once `armed` is set, the native's `failingCall`th call raises (as if
  // memory ran out): the set-up's fourth prompt, or its maximum health.
  void failAt(uint64_t hash, int failingCall) {
    const sim::NativeEntry* entry = session.game().natives().find(hash);
    ASSERT_NE(entry, nullptr);
    sim::NativeHandler game = entry->handler;
    session.game().natives().add(
        hash, [this, game, failingCall](const sim::NativeArgs& args, sim::NativeResult& result) {
          if (armed && ++calls == failingCall) {
            throw std::runtime_error("out of memory in set-up");
          }
          game(args, result);
        });
  }
  int reports() {
    const auto lines = log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "Something wrong happened"));
  }
  // The manager holds a companion with everything it needs, or none.
  void expectWholeOrNone() {
    if (manager().companionPed != 0) {
      EXPECT_NE(manager().behavior, nullptr);
      EXPECT_TRUE(manager().prompts.isBuilt());
    }
  }

  bool armed = false;
  int calls = 0;
};

TEST_P(SetUpFailureTest, LeavesNoHalfMadeCompanionAndTheNextTicksRunClean) {
  const SetUpFailureCase& c = GetParam();
  if (c.failure == Failure::NativeFailsMidway) {
    failAt(native::SET_ENTITY_MAX_HEALTH, 1);
  } else {
    failAt(native::_UI_PROMPT_REGISTER_BEGIN, 4);
  }
  const std::string saved = testing::recordText(testing::huskyRecord("Rex"));
  switch (c.moment) {
    case Moment::Bonding: {
      start();
      dog = dogAhead(2.0f);
      pat(dog);
      tick();
      ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr);
      armed = true;
      complete(*manager().prompts.get(PromptId::Bond));
      tick(2);
      EXPECT_EQ(dogDat(), "") << "no record of a companion that was not made";
      break;
    }
    case Moment::Restore:
      armed = true;
      dogRecord = testing::huskyRecord("Rex");
      start();
      break;
    case Moment::LateSpawn: {
      world.models.markNeverLoads(kHuskyModel);
      dogRecord = testing::huskyRecord("Rex");
      start();
      ASSERT_TRUE(manager().respawnPending);
      sim::ModelInfo husky = world.models.info(kHuskyModel);
      husky.neverLoads = false;
      world.models.define(kHuskyModel, husky);
      armed = true;
      tick(static_cast<int>(12000 / session.game().frameMs()));
      break;
    }
    case Moment::Respawn: {
      dogRecord = testing::huskyRecord("Rex");
      start();
      ASSERT_NE(manager().companionPed, 0);
      armed = true;
      world.entities.remove(manager().companionPed);
      tick(2);
      break;
    }
  }
  ASSERT_FALSE(session.game().scriptEnded()) << "the plug-in runs on";
  EXPECT_EQ(reports(), 1) << "the failure is reported";
  expectWholeOrNone();
  EXPECT_EQ(manager().companionPed, 0);

  // The next ticks: a player who whistles and stands by finds no half-made
  // companion to trip over.
  whistleEvent();
  tick(300);
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_EQ(reports(), 1) << ::testing::PrintToString(log());
  expectWholeOrNone();
  if (c.moment != Moment::Bonding) {
    EXPECT_EQ(dogDat(), saved) << "the saved companion is kept";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetUpFailureTest,
    ::testing::Values(
        SetUpFailureCase{"failure_midway_at_bonding", Moment::Bonding, Failure::NativeFailsMidway},
        SetUpFailureCase{"failure_midway_at_restore", Moment::Restore, Failure::NativeFailsMidway},
        SetUpFailureCase{"failure_midway_at_a_late_spawn", Moment::LateSpawn,
                         Failure::NativeFailsMidway},
        SetUpFailureCase{"failure_midway_at_a_respawn", Moment::Respawn,
                         Failure::NativeFailsMidway},
        SetUpFailureCase{"prompts_cut_short_at_bonding", Moment::Bonding,
                         Failure::PromptSetCutShort},
        SetUpFailureCase{"prompts_cut_short_at_restore", Moment::Restore,
                         Failure::PromptSetCutShort},
        SetUpFailureCase{"prompts_cut_short_at_a_late_spawn", Moment::LateSpawn,
                         Failure::PromptSetCutShort},
        SetUpFailureCase{"prompts_cut_short_at_a_respawn", Moment::Respawn,
                         Failure::PromptSetCutShort}),
    testing::CaseName());

// A maximum health of 0, in the tuning values or in the saved record, kills
// neither a new companion nor a restored one, and the record stays.
struct ZeroHealthCase {
  const char* name;
  bool inTheRecord;
};

class ZeroHealthTest : public testing::CompanionTest,
                       public ::testing::WithParamInterface<ZeroHealthCase> {};

TEST_P(ZeroHealthTest, TheDogLivesAndKeepsItsRecord) {
  if (GetParam().inTheRecord) {
    dogRecord = testing::huskyRecord("Rex");
    dogRecord["max_health"] = "0";
    start();
    dog = manager().companionPed;
  } else {
    metaChanges = {{"bonding.1.max_health", "0"}};
    start();
    dog = dogAhead(2.0f);
    bondWith(dog);
  }
  ASSERT_NE(dog, 0);
  tick(100);
  EXPECT_EQ(manager().companionPed, dog);
  EXPECT_FALSE(entity(dog).dead);
  EXPECT_GT(entity(dog).health, 0);
  EXPECT_GT(entity(dog).maxHealth, 0);
  EXPECT_THAT(dogDat(), HasSubstr("model="));
  EXPECT_THAT(dogDat(), Not(HasSubstr("max_health=0\n")));
  EXPECT_THAT(log(), Not(Contains("companion died")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroHealthTest,
                         ::testing::Values(ZeroHealthCase{"in_the_tuning_values", false},
                                           ZeroHealthCase{"in_the_saved_record", true}),
                         testing::CaseName());

// A value that raises every tick is reported once and counted after: ten
// thousand ticks of it leave less than 2 KB of the tick guard's lines, and
// one notification at most.
struct FloodCase {
  const char* name;
  const char* metaKey;  // null: the setting
  const char* setting;
  const char* value;
};

class FloodTest : public testing::CompanionTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(FloodTest, TenThousandTicksLeaveLessThanTwoKilobytesOfReports) {
  const FloodCase& c = GetParam();
  if (c.metaKey != nullptr) {
    metaChanges = {{c.metaKey, c.value}};
  } else {
    settingChanges = {{c.setting, c.value}};
  }
  dogRecord = testing::huskyRecord("Rex");
  start();
  ASSERT_NE(manager().companionPed, 0);
  tick(10000);
  std::size_t bytes = 0;
  for (const std::string& line : log()) {
    if (line == "Something wrong happened" || line.rfind("[Brindlemoor] Fatal: ", 0) == 0 ||
        line.rfind("the last failure repeated", 0) == 0 || line.find(": '") != std::string::npos) {
      bytes += line.size() + 1;
    }
  }
  EXPECT_LT(bytes, 2048u);
  EXPECT_LE(world.ui.notifications.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloodTest,
                         ::testing::Values(FloodCase{"threshold_beyond_a_float",
                                                     "low_health_threshold", nullptr, "1e39"},
                                           FloodCase{"meter_setting_that_is_no_number", nullptr,
                                                     "ShowCores", "strong"}),
                         testing::CaseName());

}  // namespace
}  // namespace bm
