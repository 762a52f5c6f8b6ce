// Feeding the companion from the satchel or with a carried carcass.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

// The frames that cover a whole meal: 3000 ms at 33 ms a frame is 90 whole frames, or 2970 ms, and
// the 3 extra frames carry the clock past the end, to 3069 ms.
constexpr int kFeedWaitFrames = 3000 / 33 + 3;

// Rex is adopted in the constructor, before the test body runs. That leaves the body free to give
// items or load the player with a carcass before it calls start(), so the first ticks already see
// the food.
class FeedingTest : public CompanionTest {
 protected:
  FeedingTest() { adoptRex(); }

  void give(const char* item, int64_t count = 1) {
    world.inventories.give(sim::kPlayerInventory, sim::joaat(item), count);
  }
  int64_t held(const char* item) {
    return world.inventories.count(sim::kPlayerInventory, sim::joaat(item));
  }
  void carry(int32_t entity) { world.entities.player().carrying = entity; }
  // Begging is read from the scenario the simulated dog is playing, so it shows what reached the
  // game and not what the plug-in meant to do.
  bool begging() { return scenarioOf(dog) == sim::joaat("WORLD_ANIMAL_DOG_BEGGING"); }
};

// The items are given in the order listed, and fed names the one the dog should get. The icon has
// a name of its own: provision_gamey_bird_meat is pictured by provision_meat_gamey_bird, so a test
// must not derive one from the other.
struct SatchelCase {
  const char* name;
  std::vector<const char*> items;
  const char* fed;
  const char* icon;
};
// GoogleTest finds PrintTo by the type of its argument and uses it in failure messages; without it
// a failing case would be printed as raw bytes.
void PrintTo(const SatchelCase& c, std::ostream* os) {
  *os << c.name;
}

class SatchelFeedTest : public FeedingTest, public ::testing::WithParamInterface<SatchelCase> {};

// The first listed item the player holds is fed, with its picture in the
// notification, and the core is full again.
TEST_P(SatchelFeedTest, TheFirstListedItemHeldIsFed) {
  // Two of each item let held() tell a single item taken (1 left) from none (2 left) or the whole
  // stack (0 left). In row_2_before_row_9 the cooked bird is given first and the plump bird is
  // still eaten, so the order of the food list counts and not the order in which the player got
  // the items.
  for (const char* item : GetParam().items) {
    give(item, 2);
  }
  start();
  ASSERT_TRUE(usable(label::kFeed));
  EXPECT_FALSE(shown(label::kPraise)) << "feed and praise share a control";
  EXPECT_FALSE(begging()) << "satchel food alone does not make the dog beg";
  complete(label::kFeed);
  // Two frames are 66 ms, early in the 3000 ms meal, so the prompt is looked at while the dog is
  // still eating.
  tick(2);
  EXPECT_FALSE(prompt(label::kFeed)->enabled) << "disabled while the dog eats";
  tick(kFeedWaitFrames);

  ASSERT_EQ(world.inventories.removals.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(world.inventories.removals[0].item), sim::joaat(GetParam().fed));
  for (const char* item : GetParam().items) {
    // The comparison goes through std::string to compare the text; two const char pointers would
    // be compared by address. The fed item drops from 2 to 1 and the others stay at 2.
    EXPECT_EQ(held(item), std::string(item) == GetParam().fed ? 1 : 2) << item;
  }
  ASSERT_EQ(world.inventories.notifications.size(), 1u);
  EXPECT_EQ(world.inventories.notifications[0].icon, sim::joaat(GetParam().icon));
  EXPECT_EQ(world.inventories.notifications[0].textureDictionary, "satchel_textures");
  // The log prints the icon's hash as a signed 32-bit number, so a hash with its top bit set
  // appears with a minus sign. The expected text needs the same cast to match.
  EXPECT_TRUE(logged("dog has been fed with inventory item: " +
                     std::to_string(static_cast<int32_t>(sim::joaat(GetParam().icon)))));
  EXPECT_NE(dogDat().find("health_core=100\n"), std::string::npos);
  EXPECT_TRUE(usable(label::kFeed)) << "enabled again after the meal";
}

INSTANTIATE_TEST_SUITE_P(Items, SatchelFeedTest,
                         ::testing::Values(SatchelCase{"first_row",
                                                       {"provision_gamey_bird_meat"},
                                                       "provision_gamey_bird_meat",
                                                       "provision_meat_gamey_bird"},
                                           SatchelCase{"last_row_only",
                                                       {"CONSUMABLE_BIG_GAME_MEAT_COOKED"},
                                                       "CONSUMABLE_BIG_GAME_MEAT_COOKED",
                                                       "consumable_meat_big_game_cooked"},
                                           SatchelCase{"row_2_before_row_9",
                                                       {"CONSUMABLE_GAMEY_BIRD_COOKED",
                                                        "PROVISION_PLUMP_BIRD_MEAT"},
                                                       "PROVISION_PLUMP_BIRD_MEAT",
                                                       "provision_meat_plump_bird"}),
                         CaseName());

// Coffee is in the satchel but not in the food list, so it counts as no food and the control that
// feed and praise share goes to praise.
TEST_F(FeedingTest, AnItemOutsideTheListIsNoFood) {
  give("CONSUMABLE_COFFEE");
  start();
  EXPECT_FALSE(shown(label::kFeed));
  EXPECT_TRUE(usable(label::kPraise));
}

// A meal that did not happen leaves the core and Dog.dat as they were and
// offers the prompt again.
TEST_F(FeedingTest, AFeedTheGameRefusesIsNotReportedAsDone) {
  give("PROVISION_GAME_MEAT");
  world.interactions.refuseAll = true;
  start();
  // Dog.dat is copied after start(), so whatever start-up writes is part of the baseline and a
  // later difference can only come from the refused meal.
  const std::string before = dogDat();
  complete(label::kFeed);
  tick(kFeedWaitFrames);
  EXPECT_TRUE(world.inventories.removals.empty());
  EXPECT_TRUE(logged("dog did not eat"));
  EXPECT_FALSE(anyLogStartingWith("dog has been fed"));
  EXPECT_EQ(dogDat(), before);
  EXPECT_TRUE(usable(label::kFeed));
}

// The name does two jobs: it labels the test and it selects, in carcass(), which entity the player
// carries. A new case therefore needs a branch there, or it gets the crate.
struct CarcassCase {
  const char* name;
  bool edible;
};
void PrintTo(const CarcassCase& c, std::ostream* os) {
  *os << c.name;
}

class CarriedCarcassTest : public FeedingTest, public ::testing::WithParamInterface<CarcassCase> {
 protected:
  int32_t carcass() {
    const std::string kind = GetParam().name;
    if (kind == "deer") {
      return world.entities.addPed(
          sim::Ped().model(kDeerModel).animal(kDeerType).dead().at(0.5f, 0.0f));
    }
    if (kind == "dog") {
      return world.entities.addPed(
          sim::Ped().model(kHuskyModel).animal(kHuskyType).dead().at(0.5f, 0.0f));
    }
    if (kind == "predator") {
      return world.entities.addPed(
          sim::Ped().model(kCougarModel).animal(kCougarType).dangerous().dead().at(0.5f, 0.0f));
    }
    if (kind == "excluded_model") {
      // Here the exclusion sits on the deer's model, while the ped itself carries no mark. The
      // excluded_carcass case is the reverse, an ordinary model with the mark on that one ped, so
      // the two cases together show that either mark is enough.
      world.models.define(kDeerModel, sim::ModelInfo{}).feedExcluded = true;
      return world.entities.addPed(
          sim::Ped().model(kDeerModel).animal(kDeerType).dead().at(0.5f, 0.0f));
    }
    if (kind == "excluded_carcass") {
      return world.entities.addPed(
          sim::Ped().model(kDeerModel).animal(kDeerType).dead().feedExcluded().at(0.5f, 0.0f));
    }
    // A name that matched no branch above ends here, with an object and not a ped; the crate case
    // relies on this.
    return world.entities.addObject(sim::joaat("P_CRATE01X"), sim::Position{0.5f, 0.0f, 0.0f});
  }
};

// Only a carcass the dog may eat is food; the dog begs for whatever the
// player carries while there is food.
TEST_P(CarriedCarcassTest, OnlyAnEdibleCarcassIsOffered) {
  carry(carcass());
  start();
  EXPECT_EQ(shown(label::kFeed), GetParam().edible);
  EXPECT_EQ(shown(label::kPraise), !GetParam().edible);
  EXPECT_EQ(begging(), GetParam().edible);
  EXPECT_EQ(logged("tutorial seen: companion_meal"), GetParam().edible);
}

INSTANTIATE_TEST_SUITE_P(Carcasses, CarriedCarcassTest,
                         ::testing::Values(CarcassCase{"deer", true}, CarcassCase{"dog", false},
                                           CarcassCase{"predator", false},
                                           CarcassCase{"excluded_model", false},
                                           CarcassCase{"excluded_carcass", false},
                                           CarcassCase{"crate", false}),
                         CaseName());

// With satchel meat and a carcass that is no food, the carried entity still
// decides: the dog begs toward it and the satchel is left alone.
TEST_F(FeedingTest, TheCarriedEntityDecidesOverTheSatchel) {
  give("PROVISION_GAME_MEAT");
  carry(world.entities.addPed(
      sim::Ped().model(kHuskyModel).animal(kHuskyType).dead().at(0.5f, 0.0f)));
  start();
  EXPECT_TRUE(usable(label::kFeed));
  EXPECT_TRUE(begging());
  complete(label::kFeed);
  // The prefix matches both outcomes of a meal, "dog has been fed" and "dog did not eat", so the
  // wait ends at whichever comes first. The limit of 600 frames is 19.8 s.
  session.game().runUntil([&] { return anyLogStartingWith("dog "); }, 600);
  EXPECT_TRUE(world.inventories.removals.empty());
  EXPECT_EQ(held("PROVISION_GAME_MEAT"), 1);
  EXPECT_FALSE(anyLogStartingWith("dog has been fed with inventory item"));
}

// While the player carries the carcass the dog begs once, for the length
// of its beg, and the meal hint comes with that beg, not again each tick.
TEST_F(FeedingTest, TheDogBegsOnceWhileTheCarcassIsCarried) {
  carry(
      world.entities.addPed(sim::Ped().model(kDeerModel).animal(kDeerType).dead().at(0.5f, 0.0f)));
  start();
  tick(150);  // 5 s of its 12 s beg
  EXPECT_TRUE(begging());
  int begs = 0;
  for (const sim::TracedCall& call : session.game().trace()) {
    // Each match adds 1 to the count. The native's hash is tested first, so the second argument is
    // read only for calls that start a scenario.
    begs += call.hash == native::TASK_START_SCENARIO_IN_PLACE_HASH &&
            call.args.at(1) == sim::joaat("WORLD_ANIMAL_DOG_BEGGING");
  }
  EXPECT_EQ(begs, 1);
  const std::vector<std::string> lines = log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "tutorial seen: companion_meal"), 1);
}

struct MealCase {
  const char* name;
  bool dogStuck;
  bool ate;
};
void PrintTo(const MealCase& c, std::ostream* os) {
  *os << c.name;
}

class CarcassMealTest : public FeedingTest, public ::testing::WithParamInterface<MealCase> {};

TEST_P(CarcassMealTest, TheCoreIsRestoredOnlyWhenTheDogAte) {
  const int32_t deer =
      world.entities.addPed(sim::Ped().model(kDeerModel).animal(kDeerType).dead().at(0.5f, 0.0f));
  carry(deer);
  start();
  // The dog is stuck only after start(), so it starts up like the dog that eats and the two cases
  // part at the walk to the carcass.
  entity(dog).stuck = GetParam().dogStuck;
  const std::string before = dogDat();
  complete(label::kFeed);
  // Either result ends the wait, so a wrong one fails at the expectations below with a clear
  // message and not as a timeout. The limit of 800 frames is 26.4 s.
  ASSERT_TRUE(session.game().runUntil(
      [&] { return logged("dog has been fed with hunted prey") || logged("dog did not eat"); },
      800));
  EXPECT_EQ(logged("dog has been fed with hunted prey"), GetParam().ate);
  EXPECT_EQ(logged("dog did not eat"), !GetParam().ate);
  if (GetParam().ate) {
    EXPECT_NE(dogDat().find("health_core=100\n"), std::string::npos);
  } else {
    EXPECT_EQ(dogDat(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Meals, CarcassMealTest,
                         ::testing::Values(MealCase{"eaten", false, true},
                                           MealCase{"dog_cannot_reach_it", true, false}),
                         CaseName());

}  // namespace
}  // namespace bm::testing
