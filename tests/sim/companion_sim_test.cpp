// The sim's event queues, groups, entity values, timers, texture
// dictionaries and prompt release behave as the game does.
#include <gtest/gtest.h>

#include <string>

#include "brindlemoor_api.h"
#include "host/native.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/natives.h"

namespace {

namespace native = bm::native;

// Natives can be called straight from a test body here, and each fault becomes an entry in faults
// instead of a test failure. A test that expects no fault therefore has to check that faults is
// empty itself, or one would pass unnoticed.
class CompanionSimTest : public ::testing::Test {
 protected:
  CompanionSimTest() {
    game.setFaultHandler([this](const std::string& message) { faults.push_back(message); });
    game.acceptDirectCalls(true);
  }
  sim::Game game;
  // A reference into game, so game must stay declared above it: members are initialised in
  // declaration order.
  sim::World& world = game.world();
  std::vector<std::string> faults;
};

TEST_F(CompanionSimTest, EventsAnswerInTheirFrameAndDeliverDataOnlyForTheirSlotCount) {
  // Three slots are posted, so a read must ask for exactly three. The event can be seen for one
  // frame only: not before the first runFrames, and no longer after the second.
  world.events.post(sim::kGameEventQueue, 1, sim::gameEvent(77, {5, -6, 7}));
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 0), 0) << "not yet its frame";
  game.runFrames(1);
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 0), 1);
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 1), 0);
  EXPECT_EQ(bm::invoke<uint32_t>(native::GET_EVENT_AT_INDEX, 0, 0), 77u);
  // The nines are a marker: a refused read that still wrote to the buffer would change them.
  uint64_t slots[4] = {9, 9, 9, 9};
  // Four slots asked of an event that has three is answered with false, and no slot is filled, not
  // even the three that exist.
  EXPECT_FALSE(bm::invoke<bool>(native::GET_EVENT_DATA, 0, 0, bm::gameWritesSlots(slots, 4), 4));
  EXPECT_EQ(slots[0], 9u) << "left alone";
  EXPECT_TRUE(bm::invoke<bool>(native::GET_EVENT_DATA, 0, 0, bm::gameWritesSlots(slots, 3), 3));
  // A slot is 64 bits wide and the value 32, so the cast compares the low half and keeps the sign.
  EXPECT_EQ(static_cast<int32_t>(slots[1]), -6);
  game.runFrames(1);
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 0), 0) << "gone the next frame";
  bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 2);
  // ASSERT rather than EXPECT, because faults[0] below may not be read when the list is empty.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("there is no event queue 2"), std::string::npos);
}

TEST_F(CompanionSimTest, AScriptEventPacksTheNameHashAndTheTargetInTheFirstSlot) {
  const sim::SimEvent event = sim::scriptEvent(1, 0xAABBCCDD, 0x2001);
  ASSERT_EQ(event.slots.size(), std::size_t{BRINDLEMOOR_EVENT_SLOTS});
  // The target is the high half and the name hash the low half: 0x2001 shifted left by 32 bits,
  // joined with 0xAABBCCDD, gives 0x00002001AABBCCDD.
  EXPECT_EQ(event.slots[0], 0x00002001AABBCCDDull);
  EXPECT_EQ(event.slots[1], 0u);
}

// Another script's event, sent with the game's native, is read on the
// script queue in the next frame with the slots it was sent.
TEST_F(CompanionSimTest, ASentScriptEventArrivesOnTheScriptQueueNextFrame) {
  // The first slot has the same layout as in the test above, target over hash; the rest stay zero.
  uint64_t data[BRINDLEMOOR_EVENT_SLOTS] = {};
  data[0] = 0x00002001AABBCCDDull;
  int32_t everyone = -1;
  bm::invoke(native::TRIGGER_SCRIPT_EVENT, BRINDLEMOOR_EVENT_QUEUE,
             bm::gameReadsSlots(data, BRINDLEMOOR_EVENT_SLOTS), BRINDLEMOOR_EVENT_SLOTS, 0,
             bm::gameReads(&everyone));
  // Sending only queues the event. A script that sends and then looks in the same frame finds
  // nothing.
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 1), 0)
      << "not in the frame it was sent";
  game.runFrames(1);
  ASSERT_EQ(bm::invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, 1), 1);
  // The event is identified by the hash of its type name, while the name hash inside slot 0 is
  // data that the reader has to unpack itself.
  EXPECT_EQ(bm::invoke<uint32_t>(native::GET_EVENT_AT_INDEX, 1, 0),
            sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME));
  uint64_t slots[BRINDLEMOOR_EVENT_SLOTS] = {};
  EXPECT_TRUE(bm::invoke<bool>(native::GET_EVENT_DATA, 1, 0,
                               bm::gameWritesSlots(slots, BRINDLEMOOR_EVENT_SLOTS),
                               BRINDLEMOOR_EVENT_SLOTS));
  EXPECT_EQ(slots[0], data[0]);
  EXPECT_TRUE(faults.empty());
  bm::invoke(native::TRIGGER_SCRIPT_EVENT, 0, bm::gameReadsSlots(data, BRINDLEMOOR_EVENT_SLOTS),
             BRINDLEMOOR_EVENT_SLOTS, 0, bm::gameReads(&everyone));
  // The count of 65 is larger than the array, so the refusal has to come before any slot is read.
  bm::invoke(native::TRIGGER_SCRIPT_EVENT, BRINDLEMOOR_EVENT_QUEUE,
             bm::gameReadsSlots(data, BRINDLEMOOR_EVENT_SLOTS), 65, 0, bm::gameReads(&everyone));
  ASSERT_EQ(faults.size(), 2u) << "the game queue, and more slots than any script sends";
  EXPECT_NE(faults[0].find("script events go on queue 1"), std::string::npos);
  EXPECT_NE(faults[1].find("1 to 64 slots, got 65"), std::string::npos);
}

TEST_F(CompanionSimTest, AGroupIsCreatedLedAndJoined) {
  const int32_t dog = world.entities.addPed(sim::Ped());
  // Group 0 does not exist until one is created, so a script cannot take the number for granted.
  EXPECT_FALSE(bm::invoke<bool>(native::DOES_GROUP_EXIST, 0));
  const int32_t group = bm::invoke<int32_t>(native::CREATE_GROUP, 0);
  EXPECT_TRUE(bm::invoke<bool>(native::DOES_GROUP_EXIST, group));
  bm::invoke(native::SET_PED_AS_GROUP_LEADER, sim::kPlayerPedHandle, group, 1);
  bm::invoke(native::SET_PED_AS_GROUP_MEMBER, dog, group);
  // The leader is given only through the leader native, yet asking for its group gives the same
  // index as for a member.
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_PED_GROUP_INDEX, sim::kPlayerPedHandle), group);
  EXPECT_TRUE(bm::invoke<bool>(native::IS_PED_GROUP_MEMBER, dog, group, 0));
  bm::invoke(native::SET_PED_AS_GROUP_MEMBER, dog, 0x7777);  // no such group
  // A failed join must not take the dog out of the group it is already in.
  EXPECT_EQ(world.entities.get(dog).group, group);
}

TEST_F(CompanionSimTest, EntityValuesNeedARegisteredName) {
  const int32_t dog = world.entities.addPed(sim::Ped());
  // Registering the name comes first; without it the set below would fault just as the
  // unregistered name does at the end.
  bm::invoke(native::DECOR_REGISTER, BRINDLEMOOR_COMPANION_VALUE, BRINDLEMOOR_VALUE_TYPE);
  bm::invoke(native::DECOR_SET_INT, dog, BRINDLEMOOR_COMPANION_VALUE, 1);
  EXPECT_EQ(bm::invoke<int32_t>(native::DECOR_GET_INT, dog, BRINDLEMOOR_COMPANION_VALUE), 1);
  EXPECT_TRUE(faults.empty());
  // The entity is the same and already carries a value, so the fault can only be about the name.
  bm::invoke(native::DECOR_SET_INT, dog, "KT_CMP_other", 1);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("was never registered"), std::string::npos);
}

// Answered only for another script: the plug-in calls neither.
TEST_F(CompanionSimTest, TheThreadTimersCountGameMillisecondsFromTheirLastReset) {
  // These natives are added by hand for this test, and must be in place before the first call to a
  // timer.
  sim::registerThreadTimerNatives(game.natives(), world);
  struct Timer {
    uint64_t get;
    uint64_t set;
  };
  for (const Timer timer : {Timer{sim::thread_timer::kTimerB, sim::thread_timer::kSetTimerB},
                            Timer{sim::thread_timer::kTimerA, sim::thread_timer::kSetTimerA}}) {
    // The reading is compared with an earlier one because it need not start at zero: the second
    // timer has already run through the first one's four frames. At 33 ms a frame, three frames
    // add 99.
    const auto before = bm::invoke<int32_t>(timer.get);
    game.runFrames(3);
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), before + 3 * static_cast<int32_t>(game.frameMs()));
    bm::invoke(timer.set, 0);
    // The clock moves only with frames, so a read straight after the reset gives exactly 0.
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), 0);
    game.runFrames(1);
    EXPECT_EQ(bm::invoke<int32_t>(timer.get), static_cast<int32_t>(game.frameMs()));
  }
}

TEST_F(CompanionSimTest, ATextureDictionaryLoadsAfterRequestsInThreeFrames) {
  // Each pass asks first and requests afterwards, so the answer must still be false after two
  // frames with requests. If the doubled request counted twice, four would have been counted by
  // then and the third pass would find the dictionary loaded.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(bm::invoke<bool>(native::HAS_STREAMED_TEXTURE_DICT_LOADED, "blips"));
    bm::invoke(native::REQUEST_STREAMED_TEXTURE_DICT, "blips", 0);
    bm::invoke(native::REQUEST_STREAMED_TEXTURE_DICT, "blips", 0);  // twice in a frame counts once
    game.runFrames(1);
  }
  EXPECT_TRUE(bm::invoke<bool>(native::HAS_STREAMED_TEXTURE_DICT_LOADED, "blips"));
}

TEST_F(CompanionSimTest, ADeletedPromptIsNoLongerLiveAndMayNotBeUsed) {
  const int32_t prompt = bm::invoke<int32_t>(native::_UI_PROMPT_REGISTER_BEGIN);
  bm::invoke(native::_UI_PROMPT_REGISTER_END, prompt);
  // A prompt counts as live from its registration until it is deleted, whether or not it is shown.
  EXPECT_EQ(sim::livePromptCount(world), 1);
  bm::invoke(native::_UI_PROMPT_DELETE, prompt);
  EXPECT_EQ(sim::livePromptCount(world), 0);
  EXPECT_TRUE(faults.empty());
  // The handle is kept after the delete on purpose. Using it and deleting it again are separate
  // faults with their own messages, in the order of the calls.
  bm::invoke(native::_UI_PROMPT_SET_VISIBLE, prompt, 1);
  bm::invoke(native::_UI_PROMPT_DELETE, prompt);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("was deleted"), std::string::npos);
  EXPECT_NE(faults[1].find("deleted already"), std::string::npos);
}

}  // namespace
