/*
 * Checks removeInventoryItem against the simulated inventories: what is taken, from whose
 * inventory, and what the feed shows for it. A parameterised test varies the ped, the icon and the
 * notify flag, and a second test makes two removals in a row. Both stock an inventory first, make
 * the calls inside script.run and then read what the sim recorded.
 */
#include "world/inventory.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/behavior_fixture.h"
#include "tests/support/case_name.h"

namespace bm {
namespace {

using testing::BehaviorTest;

// An item hash with its top bit set: only a sign-extended push names it.
constexpr uint32_t kMeat = sim::joaat("PROVISION_BIG_GAME_MEAT");
// Must differ from kMeat, so that the icon check can tell a passed icon from the item hash.
constexpr uint32_t kMeatIcon = sim::joaat("provision_meat_big_game");
static_assert(kMeat & 0x80000000u, "the case needs a hash that differs when zero-extended");

// notify is what the caller asks for, notified what must come of it. They differ for anotherPed,
// whose requested notification is not shown.
struct RemoveCase {
  const char* name;
  bool fromPlayer;
  uint32_t icon;
  bool notify;
  bool notified;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
  *os << c.name;
}

class RemoveInventoryItemTest : public BehaviorTest,
                                public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveInventoryItemTest, RemovesTheItemAndNotifiesOnlyForThePlayer) {
  const RemoveCase& c = GetParam();
  constexpr int32_t kDogInventory = 9;
  entity(dog).inventory = kDogInventory;
  // A removal from the wrong inventory would leave this one at 3 instead of 2.
  const int32_t inventory = c.fromPlayer ? sim::kPlayerInventory : kDogInventory;
  world.inventories.give(inventory, kMeat, 3);
  world.inventories.labels[kMeat] = "Big Game Meat";
  const int32_t ped = c.fromPlayer ? sim::kPlayerPedHandle : dog;
  script.run([&] { removeInventoryItem(ped, kMeat, 1, "satchel_textures", c.icon, c.notify); });

  EXPECT_EQ(world.inventories.count(inventory, kMeat), 2);
  ASSERT_EQ(world.inventories.removals.size(), 1u);
  EXPECT_EQ(world.inventories.removals[0].reason, sim::joaat("REMOVE_REASON_DEFAULT"));
  ASSERT_EQ(world.inventories.notifications.size(), c.notified ? 1u : 0u);
  if (c.notified) {
    const sim::FeedNotification& shown = world.inventories.notifications[0];
    EXPECT_EQ(shown.duration, 450);
    EXPECT_EQ(shown.soundSet, "Transaction_Feed_Sounds");
    EXPECT_EQ(shown.negativeSoundSet, "Transaction_Negative");
    EXPECT_EQ(shown.itemText, "Big Game Meat");
    EXPECT_EQ(shown.textureDictionary, "satchel_textures");
    // An icon of 0 falls back to the item's own hash, so playerWithoutIcon expects kMeat.
    EXPECT_EQ(shown.icon, c.icon != 0 ? c.icon : kMeat);
    EXPECT_EQ(shown.record2Slot4, 1);
    EXPECT_EQ(shown.colour, sim::joaat("COLOR_GREYMID"));
    EXPECT_EQ(shown.flag, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Callers, RemoveInventoryItemTest,
    ::testing::Values(RemoveCase{"playerWithIcon", true, kMeatIcon, true, true},
                      RemoveCase{"playerWithoutIcon", true, 0, true, true},
                      RemoveCase{"playerQuietly", true, kMeatIcon, false, false},
                      RemoveCase{"anotherPed", false, kMeatIcon, true, false}),
    testing::CaseName());

// The second removal passes icon 0 after one that passed kMeatIcon, so an icon left over from the
// first record would show up here in place of kPork.
TEST_F(BehaviorTest, NotificationRecordsAreRewrittenOnEachCall) {
  constexpr uint32_t kPork = sim::joaat("PROVISION_TENDER_PORK");
  world.inventories.give(sim::kPlayerInventory, kMeat, 1);
  world.inventories.give(sim::kPlayerInventory, kPork, 1);
  script.run([&] {
    removeInventoryItem(playerPed, kMeat, 1, "satchel_textures", kMeatIcon, true);
    removeInventoryItem(playerPed, kPork, 1, "satchel_textures", 0, true);
  });
  ASSERT_EQ(world.inventories.notifications.size(), 2u);
  EXPECT_EQ(world.inventories.notifications[1].icon, kPork);
  EXPECT_EQ(world.inventories.count(sim::kPlayerInventory, kPork), 0);
}

}  // namespace
}  // namespace bm
