#include "world/vector_math.h"

#include <gtest/gtest.h>

#include "sim/game.h"
#include "support/plugin_test.h"

namespace bm {
namespace {

struct NormalizeCase {
  Vector3 in;
  Vector3 expected;
};

TEST(VectorMathTest, NormalizeGivesUnitLengthAndKeepsZeroAtZero) {
  const NormalizeCase cases[] = {
      {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
      {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}},
      {{1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // squares that underflow in float
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const NormalizeCase& c : cases) {
    const Vector3 out = normalize(c.in);
    EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(out.y, c.expected.y) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(out.z, c.expected.z) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

TEST(VectorMathTest, IsZeroComparesEachComponent) {
  EXPECT_TRUE(isZero(makeVector3(0.0f, -0.0f, 0.0f)));
  EXPECT_FALSE(isZero(makeVector3(0.0f, 0.0f, 1e-45f)));
  EXPECT_FALSE(isZero(makeVector3(-1.0f, 0.0f, 0.0f)));
}

TEST(VectorMathTest, DistanceIsTheGamesThreeDimensionalOne) {
  sim::Game game;
  testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  EXPECT_FLOAT_EQ(distanceTo(makeVector3(1, 1, 1), makeVector3(4, 5, 13)), 13.0f);
  ASSERT_EQ(game.callCount(native::GET_DISTANCE_BETWEEN_COORDS), 1u);
  EXPECT_EQ(game.trace().back().args.back(), 1u) << "height counts";
}

}  // namespace
}  // namespace bm
