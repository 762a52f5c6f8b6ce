// The sim's event queues, groups, entity values, timers, texture
// dictionaries and prompt release behave as the game does.
#include <gtest/gtest.h>

#include <string>

#include "host/native.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/natives.h"

namespace {

class CompanionSimTest : public ::testing::Test {
 protected:
  CompanionSimTest() {
    game.setFaultHandler([this](const std::string& message) { faults.push_back(message); });
    game.acceptDirectCalls(true);
  }
  sim::Game game;
  sim::World& world = game.world();
  std::vector<std::string> faults;
};

TEST_F(CompanionSimTest, EventsAnswerInTheirFrameAndDeliverDataOnlyForTheirSlotCount) {
  world.events.post(sim::kGameEventQueue, 1, sim::gameEvent(77, {5, -6, 7}));
  EXPECT_EQ(bm::invoke<int32_t>(0x5CE8DE5909565748, 0), 0) << "not yet its frame";
  game.runFrames(1);
  EXPECT_EQ(bm::invoke<int32_t>(0x5CE8DE5909565748, 0), 1);
  EXPECT_EQ(bm::invoke<int32_t>(0x5CE8DE5909565748, 1), 0);
  EXPECT_EQ(bm::invoke<uint32_t>(0xA85E614430EFF816, 0, 0), 77u);
  uint64_t slots[4] = {9, 9, 9, 9};
  EXPECT_FALSE(bm::invoke<bool>(0x57EC5FA4D4D6AFCA, 0, 0, slots, 4));
  EXPECT_EQ(slots[0], 9u) << "left alone";
  EXPECT_TRUE(bm::invoke<bool>(0x57EC5FA4D4D6AFCA, 0, 0, slots, 3));
  EXPECT_EQ(static_cast<int32_t>(slots[1]), -6);
  game.runFrames(1);
  EXPECT_EQ(bm::invoke<int32_t>(0x5CE8DE5909565748, 0), 0) << "gone the next frame";
  bm::invoke<int32_t>(0x5CE8DE5909565748, 2);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("there is no event queue 2"), std::string::npos);
}

TEST_F(CompanionSimTest, AScriptEventPacksTheNameHashAndTheTargetInTheFirstSlot) {
  const sim::SimEvent event = sim::scriptEvent(1, 0xAABBCCDD, 0x2001);
  ASSERT_EQ(event.slots.size(), 50u);
  EXPECT_EQ(event.slots[0], 0x00002001AABBCCDDull);
  EXPECT_EQ(event.slots[1], 0u);
}

TEST_F(CompanionSimTest, AGroupIsCreatedLedAndJoined) {
  const int32_t dog = world.entities.addPed(sim::Ped());
  EXPECT_FALSE(bm::invoke<bool>(0x7C6B0C22F9F40BBE, 0));
  const int32_t group = bm::invoke<int32_t>(0x90370EBE0FEE1A3D, 0);
  EXPECT_TRUE(bm::invoke<bool>(0x7C6B0C22F9F40BBE, group));
  bm::invoke(0x2A7819605465FBCE, sim::kPlayerPedHandle, group, 1);
  bm::invoke(0x9F3480FE65DB31B5, dog, group);
  EXPECT_EQ(bm::invoke<int32_t>(0xF162E133B4E7A675, sim::kPlayerPedHandle), group);
  EXPECT_TRUE(bm::invoke<bool>(0x9BB01E3834671191, dog, group, 0));
  bm::invoke(0x9F3480FE65DB31B5, dog, 0x7777);  // no such group
  EXPECT_EQ(world.entities.get(dog).group, group);
}

TEST_F(CompanionSimTest, EntityValuesNeedARegisteredName) {
  const int32_t dog = world.entities.addPed(sim::Ped());
  bm::invoke(0x0B253D644E3C36B3, "KT_CMP_companion", 3);
  bm::invoke(0xE88F4D7F52A6090F, dog, "KT_CMP_companion", 1);
  EXPECT_EQ(bm::invoke<int32_t>(0x44DB62727762FD9B, dog, "KT_CMP_companion"), 1);
  EXPECT_TRUE(faults.empty());
  bm::invoke(0xE88F4D7F52A6090F, dog, "KT_CMP_other", 1);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("was never registered"), std::string::npos);
}

TEST_F(CompanionSimTest, TheIntervalTimersCountGameMillisecondsFromTheirLastReset) {
  struct Timer {
    uint64_t get;
    uint64_t set;
  };
  for (const Timer timer : {Timer{0xC9D9444186B5A374, 0x5AE11BC36633DE4E},
                            Timer{0x83666F9FB8FEBD4B, 0xC1B1E9A034A63A62}}) {
    const auto before = bm::invoke<int32_t>(timer.get);
    game.runFrames(3);
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), before + 3 * static_cast<int32_t>(game.frameMs()));
    bm::invoke(timer.set, 0);
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), 0);
    game.runFrames(1);
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), static_cast<int32_t>(game.frameMs()));
  }
}

TEST_F(CompanionSimTest, ATextureDictionaryLoadsAfterRequestsInThreeFrames) {
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(bm::invoke<bool>(0x54D6900929CCF162, "blips"));
    bm::invoke(0xC1BA29DF5631B0F8, "blips", 0);
    bm::invoke(0xC1BA29DF5631B0F8, "blips", 0);  // twice in a frame counts once
    game.runFrames(1);
  }
  EXPECT_TRUE(bm::invoke<bool>(0x54D6900929CCF162, "blips"));
}

TEST_F(CompanionSimTest, ADeletedPromptIsNoLongerLiveAndMayNotBeUsed) {
  const int32_t prompt = bm::invoke<int32_t>(0x04F97DE45A519419);
  bm::invoke(0xF7AA2696A22AD8B9, prompt);
  EXPECT_EQ(sim::livePromptCount(world), 1);
  bm::invoke(0x00EDE88D4D13CF59, prompt);
  EXPECT_EQ(sim::livePromptCount(world), 0);
  EXPECT_TRUE(faults.empty());
  bm::invoke(0x71215ACCFDE075EE, prompt, 1);
  bm::invoke(0x00EDE88D4D13CF59, prompt);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("was deleted"), std::string::npos);
  EXPECT_NE(faults[1].find("deleted already"), std::string::npos);
}

}  // namespace
