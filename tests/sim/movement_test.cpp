// The sim's side of orders that take time: what the plug-in's orders rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "host/native.h"
#include "sim/movement.h"
#include "tests/support/behavior_fixture.h"
#include "tests/support/case_name.h"

namespace bm {
namespace {

using testing::BehaviorTest;

// One order pushed in two ways: floats picks the type of the literals, moves says whether the dog
// should get anywhere.
struct FollowCase {
  const char* name;
  bool floats;
  bool moves;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the shared fixture with a parameter, so these tests have the same dog, player and script
// as the plain BehaviorTest ones.
class FollowOrderTest : public BehaviorTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowOrderTest, TheRateAndRangeAreReadAsFloats) {
  entity(dog).position = sim::Position{0.0f, 30.0f, 0.0f};
  script.run([&] {
    if (GetParam().floats) {
      invoke(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY, dog, playerPed, 0.0f, 0.0f, 0.0f, 3.0f,
             100000, 5.0f, 0, 0, 0, 0, 0, 0);
    } else {
      // Integers where the game reads floats: a rate of about 4e-45.
      invoke(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY, dog, playerPed, 0, 0, 0, 3, 100000, 5, 0, 0,
             0, 0, 0, 0);
    }
  });
  // At 33 ms a frame this is 9.9 s, time enough for the float order to bring the dog in from 30
  // units to the range of 5.0 it was given.
  game.runFrames(300);
  if (GetParam().moves) {
    EXPECT_NEAR(entity(dog).position.y, 5.0f, 0.1f);
  } else {
    // The bound is a little under 30 because the tiny rate is not exactly zero.
    EXPECT_GT(entity(dog).position.y, 29.99f) << "a follow at rate zero";
  }
}

INSTANTIATE_TEST_SUITE_P(Pushes, FollowOrderTest,
                         ::testing::Values(FollowCase{"floats", true, true},
                                           FollowCase{"integers", false, false}),
                         testing::CaseName());

TEST_F(BehaviorTest, GoToStepEndsAtItsTimeLimitShortOfThePoint) {
  // 100 units at 3 units/s cannot be walked in the 12 s limit.
  entity(dog).position = sim::Position{0.0f, 0.0f, 0.0f};
  // Steps between the open and the close name ped 0: they are stored in the sequence, and no ped
  // acts on them until it is performed. The handle is written by the open call, so that has to
  // come first.
  script.run([&] {
    int32_t sequence = 0;
    invoke(native::OPEN_SEQUENCE_TASK, gameWrites(&sequence));
    invoke(native::TASK_FOLLOW_NAV_MESH_TO_COORD, 0, 0.0f, 100.0f, 0.0f, 1.5f, 12000, 1.0f, 0,
           0.0f);
    invoke(native::CLOSE_SEQUENCE_TASK, sequence);
    invoke(native::TASK_PERFORM_SEQUENCE, dog, sequence);
  });
  game.runFrames(364);  // 12.01 s
  // Progress is -1 once no sequence is running, so the time limit ended the step although the
  // point was not reached.
  EXPECT_EQ(progressOf(dog), -1);
  // 12 s at 3 units/s is 36 units. A frame covers about 0.1, so the tolerance allows for a frame
  // or two either way.
  EXPECT_NEAR(entity(dog).position.y, 36.0f, 0.2f);
  EXPECT_EQ(entity(dog).heading, 0.0f) << "facing north, where it walked";
}

TEST_F(BehaviorTest, StuckPedNeitherMovesNorGetsThroughItsSteps) {
  entity(dog).stuck = true;
  script.run([&] {
    int32_t sequence = 0;
    invoke(native::OPEN_SEQUENCE_TASK, gameWrites(&sequence));
    invoke(native::TASK_TURN_PED_TO_FACE_ENTITY, 0, playerPed, 500, 0.0f, 0.0f, 0.0f);
    invoke(native::TASK_FOLLOW_NAV_MESH_TO_COORD, 0, 0.0f, 40.0f, 0.0f, 3.0f, 12000, 1.0f, 0, 0.0f);
    invoke(native::CLOSE_SEQUENCE_TASK, sequence);
    invoke(native::TASK_PERFORM_SEQUENCE, dog, sequence);
  });
  // 19.8 s is longer than the turn's 500 ms and the walk's 12 s limit together, so progress still
  // at 0 shows that being stuck holds up the step's time as well as the movement.
  game.runFrames(600);
  EXPECT_EQ(progressOf(dog), 0);
  EXPECT_EQ(entity(dog).position.y, 2.0f);
  entity(dog).stuck = false;
  // 16 frames are 528 ms, just past the 500 ms turn, while 15 would be 495 and fall short. The
  // turn gets its time only after the release.
  game.runFrames(16);
  EXPECT_EQ(progressOf(dog), 1) << "on again once free";
}

// A member of the player's group with nothing else to do keeps near the
// player: it closes in at a walk, at a run when far, and stops near.
struct GroupCase {
  // The dog starts at startY and should be at expectedY after the given seconds. The player stands
  // at zero, so both are distances from the leader too.
  const char* name;
  float startY;
  bool sitting;
  int seconds;
  float expectedY;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.name;
}

class GroupFollowTest : public BehaviorTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupFollowTest, AMemberKeepsNearItsLeader) {
  entity(dog).position = sim::Position{0.0f, GetParam().startY, 0.0f};
  script.run([&] {
    const int32_t group = invoke<int32_t>(native::CREATE_GROUP, 0);
    invoke(native::SET_PED_AS_GROUP_LEADER, playerPed, group, 1);
    invoke(native::SET_PED_AS_GROUP_MEMBER, dog, group);
    // The scenario gives the dog something to do, which must win over following even at 40 units.
    if (GetParam().sitting) {
      invoke(native::TASK_START_SCENARIO_IN_PLACE_HASH, dog, sim::joaat("WORLD_ANIMAL_DOG_SITTING"),
             -1, 1, 0, 0, 0);
    }
  });
  // The frame that ran the set-up may have moved the dog a frame's worth already.
  game.runFrames(GetParam().seconds * 1000 / static_cast<int>(world.frameMs));
  // The frame count is rounded down: one second becomes 30 frames of 33 ms, or 0.99 s. The
  // tolerance covers that and the possible extra frame from the set-up.
  EXPECT_NEAR(entity(dog).position.y, GetParam().expectedY, 0.2f);
}

// At 5 units the dog is near enough to stay, at 8 it walks and at 40 it runs. The expected places
// are built from the sim's own constants, so they follow a change of speed or stopping distance.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFollowTest,
    ::testing::Values(GroupCase{"near_stays", 5.0f, false, 10, 5.0f},
                      GroupCase{"walks_in", 8.0f, false, 1, 8.0f - sim::kWalkUnitsPerSecond},
                      GroupCase{"runs_in_when_far", 40.0f, false, 1,
                                40.0f - sim::kRunUnitsPerSecond},
                      GroupCase{"stops_near", 40.0f, false, 30, sim::kGroupStopDistance},
                      GroupCase{"sitting_stays", 40.0f, true, 10, 40.0f}),
    [](const ::testing::TestParamInfo<GroupCase>& param) { return param.param.name; });

TEST_F(BehaviorTest, AMemberCatchesUpWithAWalkingLeaderAndStaysNear) {
  entity(dog).position = sim::Position{0.0f, -2.0f, 0.0f};
  script.run([&] {
    const int32_t group = invoke<int32_t>(native::CREATE_GROUP, 0);
    invoke(native::SET_PED_AS_GROUP_LEADER, playerPed, group, 1);
    invoke(native::SET_PED_AS_GROUP_MEMBER, dog, group);
  });
  // Set after the group is formed, so the dog is already a member when the player starts to walk
  // away from it.
  entity(playerPed).velocity = sim::Position{0.0f, 3.0f, 0.0f};
  float farthest = 0.0f;
  // Each pass is 30 frames, 0.99 s, and the distance is sampled once at its end, so a brief peak
  // in between is not seen.
  for (int second = 0; second < 60; ++second) {
    game.runFrames(30);
    farthest = std::max(farthest, distance(dog, playerPed));
  }
  // The player covers about 178 units in 59.4 s, which leaves the dog room to trail but not to
  // stop on the way.
  EXPECT_GT(entity(dog).position.y, 150.0f) << "it came along";
  // Past the run distance a member runs, so the gap may exceed it only slightly, here by less than
  // one unit.
  EXPECT_LT(farthest, sim::kGroupRunDistance + 1.0f) << "never left far behind";
}

}  // namespace
}  // namespace bm
