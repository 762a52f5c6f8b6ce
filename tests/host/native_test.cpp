/*
 * Checks how invoke() turns C++ values into the 64-bit slots a native takes, and how it turns
 * result slots back into C++ values. A probe native is registered with the simulated game;
 * argument tests call it and read the raw slots from the game's trace. Result tests register it
 * again with a handler that fills the slots, then ask for them as different types.
 */
#include "host/native.h"

#include <gtest/gtest.h>

#include "sim/game.h"
#include "tests/support/plugin_test.h"

namespace bm {
namespace {

constexpr NativeHash kProbe = 0x1234567890ABCDEF;

class NativeEncodingTest : public ::testing::Test {
 protected:
  // Runs anew for each test, so a probe registered again in one test does not reach the next.
  NativeEncodingTest() {
    testing::failOnSimFault(game);
    game.acceptDirectCalls(true);
    game.natives().addUncatalogued(kProbe, "PROBE", 1,
                                   [](const sim::NativeArgs&, sim::NativeResult&) {});
  }
  // Reads the latest call, so invoke() must come first.
  uint64_t pushed() const { return game.trace().back().args.at(0); }

  sim::Game game;
};

TEST_F(NativeEncodingTest, ArgumentsAreEncodedAsTheGameExpects) {
  invoke(kProbe, -1);
  EXPECT_EQ(pushed(), 0x00000000FFFFFFFFull) << "32-bit integers are zero-extended";
  invoke(kProbe, signExtended(-2));
  EXPECT_EQ(pushed(), 0xFFFFFFFFFFFFFFFEull);
  // 1.5f is 0x3FC00000 as a float; widened to a double it would be 0x3FF8000000000000.
  invoke(kProbe, 1.5f);
  EXPECT_EQ(pushed(), 0x3FC00000ull) << "a float is its bit pattern in the low half";
  invoke(kProbe, true);
  EXPECT_EQ(pushed(), 1u);
  invoke(kProbe, 0xDC04C5CDu);
  EXPECT_EQ(pushed(), 0xDC04C5CDull);
  const char* text = "LITERAL_STRING";
  invoke(kProbe, text);
  EXPECT_EQ(pushed(), reinterpret_cast<uintptr_t>(text));
  invoke(kProbe, GameText{0xAABBCCDD11223344ull});
  EXPECT_EQ(pushed(), 0xAABBCCDD11223344ull);
}

TEST_F(NativeEncodingTest, ArgumentsArePushedInDeclaredOrder) {
  game.natives().addUncatalogued(kProbe, "PROBE", 3,
                                 [](const sim::NativeArgs&, sim::NativeResult&) {});
  invoke(kProbe, 1, 2.0f, 3);
  // 2.0f is 0x40000000; three different values make a swap visible.
  EXPECT_EQ(game.trace().back().args, (std::vector<uint64_t>{1, 0x40000000, 3}));
}

TEST_F(NativeEncodingTest, ResultsAreDecodedFromTheSlot) {
  game.natives().addUncatalogued(kProbe, "PROBE", 0,
                                 [](const sim::NativeArgs&, sim::NativeResult& result) {
                                   // The low half is 1.0f, and the filled high half exposes a
                                   // decoder that reads too much.
                                   result.slots[0] = 0xFFFFFFFF3F800000ull;
                                   result.slots[1] = 0x40000000ull;
                                   result.slots[2] = 0xC0400000ull;
                                 });
  EXPECT_EQ(invoke<int32_t>(kProbe), 0x3F800000) << "integers are the low 32 bits";
  EXPECT_FLOAT_EQ(invoke<float>(kProbe), 1.0f);
  EXPECT_TRUE(invoke<bool>(kProbe));
  EXPECT_EQ(invoke<uint64_t>(kProbe), 0xFFFFFFFF3F800000ull);
  // Each component comes from the low half of its own slot.
  const Vector3 v = invoke<Vector3>(kProbe);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  EXPECT_FLOAT_EQ(v.y, 2.0f);
  EXPECT_FLOAT_EQ(v.z, -3.0f);
}

TEST_F(NativeEncodingTest, ABooleanResultIgnoresTheHighHalf) {
  game.natives().addUncatalogued(kProbe, "PROBE", 0,
                                 [](const sim::NativeArgs&, sim::NativeResult& result) {
                                   // Testing the whole slot against zero would give true here.
                                   result.slots[0] = 0xFFFFFFFF00000000ull;
                                 });
  EXPECT_FALSE(invoke<bool>(kProbe));
}

}  // namespace
}  // namespace bm
