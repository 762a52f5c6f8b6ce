/*
 * Checks the vector helpers: normalize and isZero against fixed values, and distanceTo against the
 * simulated game's own distance native, which serves as the reference for exact equality.
 */
#include "world/vector_math.h"

#include <gtest/gtest.h>

#include <iterator>

#include "sim/game.h"
#include "tests/support/plugin_test.h"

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
  // For the 1e-30 case the square is 1e-60, far below the smallest float, so a length summed in
  // float would be 0 and the vector would pass for zero.
  for (const NormalizeCase& c : cases) {
    const Vector3 out = normalize(c.in);
    EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(out.y, c.expected.y) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(out.z, c.expected.z) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

TEST(VectorMathTest, IsZeroComparesEachComponent) {
  EXPECT_TRUE(isZero(makeVector3(0.0f, -0.0f, 0.0f)));
  // 1e-45f is stored as the smallest positive float, so isZero must compare exactly, without a
  // tolerance.
  EXPECT_FALSE(isZero(makeVector3(0.0f, 0.0f, 1e-45f)));
  EXPECT_FALSE(isZero(makeVector3(-1.0f, 0.0f, 0.0f)));
}

TEST(VectorMathTest, DistanceIsTheGamesThreeDimensionalOne) {
  sim::Game game;
  testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169 gives 13; without height it would be
  // 5.
  EXPECT_FLOAT_EQ(distanceTo(makeVector3(1, 1, 1), makeVector3(4, 5, 13)), 13.0f)
      << "height counts";

  // The same float as the game's distance native (with height), to the bit:
  // thresholds such as "exactly at the whistling range" compare it.
  const Vector3 cases[][2] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}},
      {{0.1f, 0.2f, 0.3f}, {19.9f, 0.7f, -0.3f}},
      {{-1234.567f, 880.125f, 42.0f}, {-1230.001f, 901.75f, 41.5f}},
      {{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}},
      {{1e-20f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    const float gameAnswer = invoke<float>(native::GET_DISTANCE_BETWEEN_COORDS, c[0].x, c[0].y,
                                           c[0].z, c[1].x, c[1].y, c[1].z, true);
    // EXPECT_EQ is deliberate: EXPECT_FLOAT_EQ would let the last bits differ.
    EXPECT_EQ(distanceTo(c[0], c[1]), gameAnswer) << c[1].x << "," << c[1].y;
  }
  // The invoke in the loop accounts for one call per case, so any call made by distanceTo would
  // raise the count.
  EXPECT_EQ(game.callCount(native::GET_DISTANCE_BETWEEN_COORDS), std::size(cases))
      << "worked out without the game";
}

}  // namespace
}  // namespace bm
