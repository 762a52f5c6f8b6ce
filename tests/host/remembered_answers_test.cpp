// Answers remembered within a tick: asked once, forgotten by every order,
// push and wait, and by the next tick.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "behavior/ped_orders.h"
#include "behavior/speech.h"
#include "companion/core_hud.h"
#include "host/host_api.h"
#include "host/native.h"
#include "sim/game.h"
#include "tests/support/plugin_test.h"
#include "tests/support/script_runner.h"
#include "world/game_names.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

// Counts how often a query reaches the simulated game, against how often the script asks it. The
// fixture gives each test its own game, runner and dog; the asks are made inside script.run, and
// the call counts and the answers are then compared. The counts show that answers are reused, and
// the answers show that reuse returns nothing stale or mixed up.
constexpr uint32_t kSitting = nameHash("WORLD_ANIMAL_DOG_SITTING");
constexpr uint32_t kBegging = nameHash("WORLD_ANIMAL_DOG_BEGGING");

class RememberedAnswersTest : public ::testing::Test {
 protected:
  // playerPed is not a member of the fixture, so it is set again for each test. The dog stands off
  // the origin, at y = 4, so a zeroed position can't pass for its own.
  RememberedAnswersTest() {
    // Inside namespace bm, testing:: means bm::testing; GoogleTest's own names need the leading ::
    // used elsewhere here.
    testing::failOnSimFault(game);
    playerPed = sim::kPlayerPedHandle;
    dog = game.world().entities.addPed(sim::Ped().animal(0xBD2169A5).at(0.0f, 4.0f));
  }
  std::size_t calls(NativeHash hash) const { return game.callCount(hash); }

  // Has to stay above script, which is constructed from it: members are built in the order they
  // are declared.
  sim::Game game;
  testing::ScriptRunner script{game};
  int32_t dog = 0;
};

struct QueryCase {
  const char* name;
  // The native whose calls are counted. It has to be one that ask leads to, or the count stays at
  // 0.
  NativeHash hash;
  std::function<void(int32_t dog)> ask;
};

// GoogleTest finds this through the argument's namespace and prints the case by name instead of as
// raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

class RememberedQueryTest : public RememberedAnswersTest,
                            public ::testing::WithParamInterface<QueryCase> {};

TEST_P(RememberedQueryTest, AskedOnceUntilAnOrderAWaitOrTheNextTick) {
  const QueryCase& c = GetParam();
  std::vector<std::size_t> seen;
  script.run([&] {
    c.ask(dog);
    c.ask(dog);
    seen.push_back(calls(c.hash));
    // The HUD's draws change nothing a query answers.
    invokeOnScreen(native::_SHOW_HORSE_CORES, 1);
    c.ask(dog);
    seen.push_back(calls(c.hash));
    // The same order serves all ten queries, so the answers are dropped whether or not the order
    // touches what was asked.
    clearLookAt(dog);
    c.ask(dog);
    c.ask(dog);
    seen.push_back(calls(c.hash));
    host::scriptWait(0);
    c.ask(dog);
    seen.push_back(calls(c.hash));
  });
  script.run([&] {
    c.ask(dog);
    seen.push_back(calls(c.hash));
  });
  // Running totals: two asks make 1 call, the screen draw leaves it at 1, the order costs the next
  // pair one more (2), the wait another (3), and the second run, a new tick, another (4).
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Queries, RememberedQueryTest,
    ::testing::Values(
        QueryCase{"down", native::IS_PED_IN_WRITHE,
                  [](int32_t dog) { ask<bool, native::IS_PED_IN_WRITHE>(dog); }},
        QueryCase{"sitting", native::IS_PED_USING_SCENARIO_HASH,
                  [](int32_t dog) { isUsingScenario(dog, kSitting); }},
        QueryCase{"inCombat", native::IS_PED_IN_MELEE_COMBAT, [](int32_t dog) { isInCombat(dog); }},
        QueryCase{"health", native::GET_ENTITY_HEALTH,
                  [](int32_t dog) { ask<int32_t, native::GET_ENTITY_HEALTH>(dog); }},
        QueryCase{"maxHealth", native::GET_ENTITY_MAX_HEALTH,
                  [](int32_t dog) { ask<int32_t, native::GET_ENTITY_MAX_HEALTH>(dog, 1); }},
        QueryCase{"position", native::GET_ENTITY_COORDS, [](int32_t dog) { entityPosition(dog); }},
        QueryCase{"exists", native::DOES_ENTITY_EXIST,
                  [](int32_t dog) { ask<bool, native::DOES_ENTITY_EXIST>(dog); }},
        QueryCase{"dead", native::IS_ENTITY_DEAD, [](int32_t dog) { isDead(dog); }},
        QueryCase{"playerIndex", native::PLAYER_ID, [](int32_t) { playerIndex(); }},
        QueryCase{"playerTarget", native::GET_PLAYER_TARGET_ENTITY,
                  [](int32_t) { playerTargetEntity(); }}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return param.param.name; });

TEST_F(RememberedAnswersTest, WhatAnOrderChangesIsSeenAtOnce) {
  script.run([&] {
    // Asked before the order so that "not sitting" is already remembered; only then does the
    // second ask prove that it was dropped.
    EXPECT_FALSE(isUsingScenario(dog, kSitting));
    playScenario(dog, kSitting, -1);
    EXPECT_TRUE(isUsingScenario(dog, kSitting)) << "the dog sat down";

    const int32_t health = ask<int32_t, native::GET_ENTITY_HEALTH>(dog);
    invoke(native::SET_ENTITY_HEALTH, dog, health - 10, 0);
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((ask<int32_t, native::GET_ENTITY_HEALTH>(dog)), health - 10);

    const Vector3 before = entityPosition(dog);
    invoke(native::SET_ENTITY_COORDS, dog, 30.0f, 40.0f, 0.0f, 0, 0, 0, 1);
    EXPECT_NE(entityPosition(dog).x, before.x);
    EXPECT_EQ(entityPosition(dog).y, 40.0f);
  });
}

TEST_F(RememberedAnswersTest, EachArgumentGetsItsOwnAnswer) {
  sim::Entity& player = game.world().entities.player();
  player.position = sim::Position{-3.0f, 0.0f, 0.0f};
  script.run([&] {
    playScenario(dog, kSitting, -1);
    EXPECT_TRUE(isUsingScenario(dog, kSitting));
    EXPECT_FALSE(isUsingScenario(dog, kBegging));
    EXPECT_FALSE(isUsingScenario(playerPed, kSitting));
    EXPECT_EQ(entityPosition(dog).y, 4.0f);
    EXPECT_EQ(entityPosition(playerPed).x, -3.0f);
  });
  // Three different pairs of ped and scenario, three calls. Fewer would mean that two pairs shared
  // an answer.
  EXPECT_EQ(calls(native::IS_PED_USING_SCENARIO_HASH), 3u);
  EXPECT_EQ(calls(native::GET_ENTITY_COORDS), 2u);
}

// With K answers kept, the first pass makes 100 calls. The way back finds the last K and asks the
// other 100 - K again, which leaves the lowest K kept for the third pass to find. That is 100 + 2
// * (100 - K), so a K of 8 would give 284.
TEST_F(RememberedAnswersTest, MoreAnswersThanANativeKeepsAreStillRight) {
  std::vector<int32_t> peds;
  for (int i = 0; i < 100; ++i) {
    peds.push_back(game.world().entities.addPed(sim::Ped().at(static_cast<float>(i), 0.0f)));
  }
  script.run([&] {
    // Forwards, then back: the latest answers are the ones still kept.
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(entityPosition(peds[i]).x, static_cast<float>(i));
    }
    for (int i = 99; i >= 0; --i) {
      EXPECT_EQ(entityPosition(peds[i]).x, static_cast<float>(i));
    }
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(entityPosition(peds[i]).x, static_cast<float>(i));
    }
  });
  EXPECT_EQ(calls(native::GET_ENTITY_COORDS), 300u - 2 * native_detail::kAnswersKept<3>)
      << "the latest answers asked are kept";
}

}  // namespace
}  // namespace bm
