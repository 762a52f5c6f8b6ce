/*
 * Checks the world queries against a simulated world: a test places entities or sets player state,
 * calls the query and compares handles or positions. The fixtures share one base that holds a game
 * of its own for each test and points playerPed at that game's player. A test that changes the
 * world after asking has to call forgetAnswers before it asks again.
 */
#include "world/world_queries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "script/entry.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"
#include "world/vector_math.h"

namespace bm {
namespace {

using sim::Ped;

constexpr uint32_t kWolfType = 0x795293A0;  // any dangerous type will do for the sim
using testing::kDeerType;

class WorldQueriesTest : public ::testing::Test {
 protected:
  WorldQueriesTest() {
    testing::failOnSimFault(game);
    game.acceptDirectCalls(true);
    // playerPed is not a member of the fixture, so it is set anew to match the game each test
    // creates.
    playerPed = world.player.ped;
  }

  sim::Game game;
  sim::World& world = game.world();
};

// Peds listed in this order around the player at the origin.
class PedsAroundTest : public WorldQueriesTest {
 protected:
  PedsAroundTest() {
    world.entities.placePlayer({0, 0, 0});
    far = world.entities.addPed(Ped().at(10, 0));
    deadNear = world.entities.addPed(Ped().at(3, 0).dead());
    removed = world.entities.addPed(Ped().at(1, 0));
    // At distance 1 this would be the nearest ped, so a query that still returned removed entities
    // would show it in the unfiltered cases.
    world.entities.remove(removed);
    // Exactly 5 units away, to pin that a radius of 5 includes its own edge.
    edge = world.entities.addPed(Ped().at(0, 5));
    above = world.entities.addPed(Ped().at(0, 0, 6));  // 6 units away only with height
    // An object close to the player, which must not turn up in a list of peds.
    world.entities.addObject(sim::joaat("p_chair01x"), {1, 1, 0});
  }
  int32_t far = 0, deadNear = 0, removed = 0, edge = 0, above = 0;
};

TEST_F(PedsAroundTest, FiltersInTheGamesOrderWithinCapacity) {
  struct Case {
    const char* name;
    int32_t capacity;
    float radius;
    bool includeDead;
    std::vector<int32_t> expected;
  };
  // Expected lists keep the game's order, not the order of distance: far at 10 units comes before
  // deadNear at 3. With capacity 3 only two peds come back, because an entry that is dropped
  // afterwards has used up a slot, and edge is never reached.
  const Case cases[] = {
      {"everything", 20, kNoRadiusLimit, true, {far, deadNear, edge, above}},
      {"living only", 20, kNoRadiusLimit, false, {far, edge, above}},
      {"radius keeps the edge", 20, 5.0f, true, {deadNear, edge}},
      {"radius, living only", 20, 5.0f, false, {edge}},
      {"capacity counts before the filters", 3, kNoRadiusLimit, true, {far, deadNear}},
      {"no capacity", 0, kNoRadiusLimit, true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pedsAround(playerPed, c.capacity, c.radius, c.includeDead), c.expected) << c.name;
  }
}

struct DangerCase {
  const char* name;
  struct Animal {
    float x, y;
    bool dangerous, dead;
  };
  std::vector<Animal> animals;
  float radius;
  int expectedIndex;  // into animals; -1 for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DangerCase; it makes a failure show the case's name.
void PrintTo(const DangerCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from WorldQueriesTest.
class NearestDangerTest : public WorldQueriesTest,
                          public ::testing::WithParamInterface<DangerCase> {};

// The player is not placed here, so the distances in the cases count on the player starting at the
// origin.
TEST_P(NearestDangerTest, FindsTheNearestLivingDangerousAnimal) {
  const DangerCase& c = GetParam();
  std::vector<int32_t> handles;
  for (const DangerCase::Animal& a : c.animals) {
    Ped ped = Ped().at(a.x, a.y).animal(a.dangerous ? kWolfType : kDeerType);
    if (a.dangerous) {
      ped.dangerous();
    }
    if (a.dead) {
      ped.dead();
    }
    handles.push_back(world.entities.addPed(ped));
  }
  // Handles are pushed in the order of animals, so the index fits both lists; 0 is the answer when
  // no animal qualifies.
  const int32_t expected = c.expectedIndex < 0 ? 0 : handles[c.expectedIndex];
  EXPECT_EQ(nearestDanger(playerPed, c.radius), expected);
}

// On a tie the animal listed first wins, so a later one must be strictly nearer: 4 beats 8, but 3
// does not beat 3. The radius is inclusive, and a dead animal at 2 gives way to a living one at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestDangerTest,
    ::testing::Values(
        DangerCase{"empty", {}, 20.0f, -1},
        DangerCase{
            "harmless_near_danger_far", {{2, 0, false, false}, {30, 0, true, false}}, 20.0f, -1},
        DangerCase{"dead_predator_ignored", {{2, 0, true, true}, {8, 0, true, false}}, 20.0f, 1},
        DangerCase{"tie_first_listed", {{3, 0, true, false}, {0, 3, true, false}}, 20.0f, 0},
        DangerCase{"later_nearer_wins", {{8, 0, true, false}, {0, 4, true, false}}, 20.0f, 1},
        DangerCase{"exactly_at_radius", {{10, 0, true, false}}, 10.0f, 0}),
    testing::CaseName());

TEST_F(WorldQueriesTest, SpeciesAreTheGamesAnimalTypes) {
  const uint32_t dogs[] = {0x0FFDB5B2, 0x2EC2783A, 0x373AD87A, 0x59F5325D, 0x67D66C41,
                           0x714FAE8F, 0x738F36B2, 0x899E92E0, 0x9EB70D63, 0xB0672438,
                           0xB126EFB8, 0xBD2169A5, 0xDC04C5CD};
  const uint32_t snakes[] = {0x0E00D632, 0x1D4D89B6, 0x34F72A0C, 0x3F7AA476,
                             0x795293A0, 0x85CBFE4D, 0xAEBB5338, 0xC795F0A6,
                             0xD268293E, 0xDF5FFDC8, 0xE115A1C3, 0xFEBA6EBE};
  // Each type is put to both queries, so a hash that got into the wrong set fails as well.
  for (uint32_t type : dogs) {
    const int32_t dog =
        world.entities.addPed(Ped().model(sim::joaat("a_c_doghusky_01")).animal(type));
    EXPECT_TRUE(isDog(dog)) << std::hex << type;
    EXPECT_FALSE(isSnake(dog)) << std::hex << type;
  }
  for (uint32_t type : snakes) {
    const int32_t snake =
        world.entities.addPed(Ped().model(sim::joaat("a_c_snake_01")).animal(type));
    EXPECT_TRUE(isSnake(snake)) << std::hex << type;
    EXPECT_FALSE(isDog(snake)) << std::hex << type;
  }
  // A model hash that happens to equal a dog's animal type says nothing.
  const int32_t horse = world.entities.addPed(Ped().model(dogs[0]).animal(0x0A0A0A0A));
  EXPECT_FALSE(isDog(horse));
  // A ped that was given no animal type is not a dog either.
  EXPECT_FALSE(isDog(world.entities.addPed(Ped().at(1, 1))));
}

TEST_F(WorldQueriesTest, PlacementIsTheGroundSpotOrZero) {
  // Differs from the 60 passed in below, so the result shows that z comes from the ground found
  // and not from the input.
  world.placement.groundZ = 41.5f;
  const Vector3 spot = findPlacementNear(makeVector3(10, -4, 60));
  EXPECT_EQ(spot.x, 10.0f);
  EXPECT_EQ(spot.y, -4.0f);
  EXPECT_EQ(spot.z, 41.5f);
  // ASSERT stops the test here, since indexing an empty list below would be undefined behaviour.
  ASSERT_EQ(world.placement.queries.size(), 1u);
  EXPECT_FALSE(world.placement.queries[0].onGround);
  EXPECT_EQ(world.placement.queries[0].flags, 16);

  // The zero vector is how failure is reported, so callers need isZero before they use the spot.
  world.placement.noPlaceFound = true;
  EXPECT_TRUE(isZero(findPlacementNear(makeVector3(10, -4, 60))));
}

TEST_F(WorldQueriesTest, PositionForwardAndDistanceOfEntities) {
  world.entities.placePlayer({1, 2, 3});
  // The offset from the player is 3, 4 and 0, which makes the distance 5 further down.
  const int32_t dog = world.entities.addPed(Ped().at(4, 6, 3).heading(90));
  const Vector3 position = entityPosition(dog);
  EXPECT_EQ(position.x, 4.0f);
  EXPECT_EQ(position.y, 6.0f);
  EXPECT_EQ(playerPosition().z, 3.0f);
  const Vector3 forward = entityForward(dog);
  // Heading 90 faces along negative x. The sine and cosine of a converted angle are not exact in
  // floating point, hence the tolerance.
  EXPECT_NEAR(forward.x, -1.0f, 1e-6);
  EXPECT_NEAR(forward.y, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(distanceBetween(playerPed, dog), 5.0f);
}

TEST_F(WorldQueriesTest, PlayerQueries) {
  world.player.index = 3;
  const int32_t deer = world.entities.addPed(Ped().animal(kDeerType).dead());
  const int32_t horse = world.entities.addPed(Ped().at(2, 0));
  EXPECT_EQ(playerIndex(), 3);
  // Asking before anything is set shows that 0 means none, and it also leaves answers behind that
  // forgetAnswers has to drop further down.
  EXPECT_EQ(playerTargetEntity(), 0);
  EXPECT_EQ(playerLinkedEntity(), 0);
  EXPECT_EQ(carriedEntity(playerPed), 0);

  world.player.targetEntity = horse;
  world.player.linkedEntity = horse;
  world.entities.player().carrying = deer;
  // The world changes between ticks: what was remembered is asked again.
  forgetAnswers();
  EXPECT_EQ(playerTargetEntity(), horse);
  EXPECT_EQ(playerLinkedEntity(), horse);
  EXPECT_EQ(carriedEntity(playerPed), deer);
}

TEST_F(WorldQueriesTest, BlipOnAnEntityWithANameIsRemovedOnce) {
  const int32_t dog = world.entities.addPed(Ped().at(2, 0));
  int32_t blip = createEntityBlip(dog, 422991367u);
  ASSERT_NE(blip, 0);
  setBlipName(blip, "Rufus");
  const auto onDog = world.blips.on(dog);
  ASSERT_EQ(onDog.size(), 1u);
  EXPECT_EQ(onDog[0]->kind, 422991367u);
  EXPECT_EQ(onDog[0]->name, "Rufus");

  removeBlip(blip);
  EXPECT_TRUE(world.blips.on(dog).empty());
  // The same variable is passed again, then one holding 0; neither call may reach the game, so
  // REMOVE_BLIP is counted once for three calls.
  removeBlip(blip);
  int32_t none = 0;
  removeBlip(none);
  EXPECT_EQ(game.callCount(native::REMOVE_BLIP), 1u) << "only a blip that exists is removed";
}

}  // namespace
}  // namespace bm
