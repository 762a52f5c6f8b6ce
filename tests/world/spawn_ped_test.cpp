/*
 * Runs spawnPed inside a script of the simulated game and checks both outcomes: a ped once the
 * model has loaded, or 0 and a log line when it never does. The script function takes no
 * arguments, so the model goes in and the results come out through namespace-level variables. Set
 * modelToSpawn and reset spawned before running frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host_api.h"
#include "sim/linux/plugin_session.h"
#include "storage/log.h"
#include "tests/support/plugin_test.h"
#include "world/world_queries.h"

namespace bm {
namespace {

using testing::kHuskyModel;
using testing::kHuskyType;

uint32_t modelToSpawn = 0;
// -1 means spawnPed has not returned yet; 0 can't serve, as that is its answer on failure.
int32_t spawned = -1;
uint64_t finishedAtFrame = 0;

void spawnScript() {
  spawned = spawnPed(modelToSpawn, Vector3{1.0f, 2.0f, 3.0f});
  finishedAtFrame = sim::Game::current()->frame();
  for (;;) {
    host::scriptWait(0);
  }
}

class SpawnPedTest : public ::testing::Test {
 protected:
  SpawnPedTest() {
    testing::failOnSimFault(game);
    game.acceptDirectCalls(true);  // the checks after the spawn ask the game
    // These variables outlive a test, and a leftover handle would meet the runUntil condition
    // before the new script had answered.
    spawned = -1;
    finishedAtFrame = 0;
    sim::ModelInfo husky;
    husky.animal = true;
    husky.animalType = kHuskyType;
    husky.loadFrames = 4;
    world.models.define(kHuskyModel, husky);
  }

  void spawn(uint32_t model, int maxFrames) {
    modelToSpawn = model;
    game.registerScript(sim::pluginModuleHandle(), &spawnScript);
    game.runUntil([] { return spawned != -1; }, maxFrames);
  }

  // Declared before game, so the folder is created first and destroyed last.
  sim::GameFolder folder;  // the log goes here
  sim::Game game;
  sim::World& world = game.world();
};

TEST_F(SpawnPedTest, WaitsForTheModelThenCreatesThePed) {
  spawn(kHuskyModel, 50);
  ASSERT_NE(spawned, -1) << "spawnPed never returned";
  ASSERT_NE(spawned, 0);
  EXPECT_EQ(finishedAtFrame, 5u) << "requested on frame 1, loaded four frames later";
  const sim::Entity& ped = world.entities.get(spawned);
  EXPECT_EQ(ped.model, kHuskyModel);
  EXPECT_TRUE(isDog(spawned));
  EXPECT_EQ(ped.position.x, 1.0f);
  EXPECT_EQ(ped.position.z, 3.0f);
  EXPECT_TRUE(ped.randomOutfit);
  EXPECT_EQ(folder.readFile(kLogFileName), "");
}

class SpawnPedGiveUpTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SpawnPedGiveUpTest, GivesUpOnAModelThatNeverLoadsAfterFiveToSixSeconds) {
  sim::GameFolder folder;
  sim::GameOptions options;
  options.frameMs = GetParam();
  sim::Game game(options);
  testing::failOnSimFault(game);
  game.world().models.markNeverLoads(kHuskyModel);
  spawned = -1;
  modelToSpawn = kHuskyModel;
  game.registerScript(sim::pluginModuleHandle(), &spawnScript);
  game.runUntil([] { return spawned != -1; }, 20000);

  ASSERT_NE(spawned, -1) << "spawnPed is still waiting";
  EXPECT_EQ(spawned, 0);
  // Frames count from 1, so one frame time comes off: finishing on frame 61 at 100 ms gives 6000
  // ms.
  const uint64_t waitedMs = finishedAtFrame * GetParam() - GetParam();
  EXPECT_GT(waitedMs, 5000u);
  EXPECT_LE(waitedMs, 6000u + GetParam());
  EXPECT_EQ(game.callCount(native::CREATE_PED), 0u);
  EXPECT_TRUE(game.world().entities.spawnedPeds().empty());
  // Comparing the whole file also proves that the message is written once, not on every frame of
  // waiting.
  EXPECT_EQ(sim::withoutTimeStamp(folder.readFile(kLogFileName)),
            "model did not load in time: 0x8D9A9A3C\n");
}

// 100 ms divides 5000 ms evenly, while 7, 16 and 33 do not, so the limits are also met between
// frames.
INSTANTIATE_TEST_SUITE_P(FrameTimes, SpawnPedGiveUpTest, ::testing::Values(7u, 16u, 33u, 100u),
                         [](const ::testing::TestParamInfo<uint32_t>& param) {
                           return std::to_string(param.param) + "ms";
                         });

}  // namespace
}  // namespace bm
