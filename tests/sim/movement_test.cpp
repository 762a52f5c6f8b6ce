// The sim's side of orders that take time: what the plug-in's orders rely on.
#include <gtest/gtest.h>

#include <ostream>

#include "host/native.h"
#include "support/behavior_fixture.h"
#include "support/case_name.h"

namespace bm {
namespace {

using testing::BehaviorTest;

struct FollowCase {
  const char* name;
  bool floats;
  bool moves;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.name;
}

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
  game.runFrames(300);
  if (GetParam().moves) {
    EXPECT_NEAR(entity(dog).position.y, 5.0f, 0.1f);
  } else {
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
  script.run([&] {
    int32_t sequence = 0;
    invoke(native::OPEN_SEQUENCE_TASK, &sequence);
    invoke(native::TASK_FOLLOW_NAV_MESH_TO_COORD, 0, 0.0f, 100.0f, 0.0f, 1.5f, 12000, 1.0f, 0,
           0.0f);
    invoke(native::CLOSE_SEQUENCE_TASK, sequence);
    invoke(native::TASK_PERFORM_SEQUENCE, dog, sequence);
  });
  game.runFrames(364);  // 12.01 s
  EXPECT_EQ(progressOf(dog), -1);
  EXPECT_NEAR(entity(dog).position.y, 36.0f, 0.2f);
  EXPECT_EQ(entity(dog).heading, 0.0f) << "facing north, where it walked";
}

TEST_F(BehaviorTest, StuckPedNeitherMovesNorGetsThroughItsSteps) {
  entity(dog).stuck = true;
  script.run([&] {
    int32_t sequence = 0;
    invoke(native::OPEN_SEQUENCE_TASK, &sequence);
    invoke(native::TASK_TURN_PED_TO_FACE_ENTITY, 0, playerPed, 500, 0.0f, 0.0f, 0.0f);
    invoke(native::TASK_FOLLOW_NAV_MESH_TO_COORD, 0, 0.0f, 40.0f, 0.0f, 3.0f, 12000, 1.0f, 0, 0.0f);
    invoke(native::CLOSE_SEQUENCE_TASK, sequence);
    invoke(native::TASK_PERFORM_SEQUENCE, dog, sequence);
  });
  game.runFrames(600);
  EXPECT_EQ(progressOf(dog), 0);
  EXPECT_EQ(entity(dog).position.y, 2.0f);
  entity(dog).stuck = false;
  game.runFrames(16);
  EXPECT_EQ(progressOf(dog), 1) << "on again once free";
}

}  // namespace
}  // namespace bm
