// The dog's own reactions: joining the player's fights, waiting outside
// buildings, and the danger scan for predators and snakes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include "sim/companion_state.h"
#include "sim/movement.h"
#include "tests/support/companion_test.h"
#include "tests/support/dog_scenarios.h"

namespace bm::testing {
namespace {

constexpr uint32_t kBark = sim::joaat("WORLD_ANIMAL_DOG_BARKING_GROUND");
// A little more than the shipped scan interval of 3000 ms.
constexpr int kFirstScanFrames = 3100 / 33 + 2;
constexpr int kTurnFrames = 90;

class DangerAwarenessTest : public CompanionTest {
 protected:
  DangerAwarenessTest() { adoptRex(); }

  void fight(int32_t enemy) {
    sim::Entity& player = world.entities.player();
    player.inCombat = true;
    player.combatTarget = enemy;
  }
  bool hinted(const char* name) { return logged(std::string("tutorial seen: ") + name); }
  // A warning turns the dog to the danger before it plays its scenario.
  bool warnsWith(uint32_t scenario) {
    return session.game().runUntil([&] { return scenarioOf(dog) == scenario; }, kTurnFrames);
  }
};

struct FightCase {
  const char* name;
  bool dogSits;
  std::map<std::string, std::string> settings;
  int keepOut;  // 0: none, 1 or 2: which of the two checks keeps the enemy out
  bool joins;
};
void PrintTo(const FightCase& c, std::ostream* os) {
  *os << c.name;
}

class JoinFightTest : public DangerAwarenessTest,
                      public ::testing::WithParamInterface<FightCase> {};

TEST_P(JoinFightTest, TheDogJoinsThePlayersFightEveryTick) {
  settingChanges = GetParam().settings;
  const int32_t enemy = addMan(8.0f, 0.0f);
  if (GetParam().keepOut == 1) {
    world.commands.keepOutOfFightA.insert(enemy);
  } else if (GetParam().keepOut == 2) {
    world.commands.keepOutOfFightB.insert(enemy);
  }
  start();
  if (GetParam().dogSits) {
    playScenario(dog, "WORLD_ANIMAL_DOG_SITTING");
  }
  fight(enemy);
  session.game().clearTrace();
  tick(3);
  EXPECT_EQ(attackedBy(dog) == enemy, GetParam().joins);
  EXPECT_EQ(session.game().callCount(native::TASK_COMBAT_PED), GetParam().joins ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fights, JoinFightTest,
    ::testing::Values(FightCase{"standing", false, {}, 0, true},
                      FightCase{"sitting", true, {}, 0, false},
                      FightCase{"sitting_with_fights_not_ignored",
                                true,
                                {{"IgnorePlayerCombatWhenSittingDown", "0"}},
                                0,
                                true},
                      FightCase{"enemy_kept_out_by_the_first_check", false, {}, 1, false},
                      FightCase{"enemy_kept_out_by_the_second_check", false, {}, 2, false}),
    CaseName());

struct InteriorCase {
  const char* name;
  const char* allowed;
  bool waits;
};
void PrintTo(const InteriorCase& c, std::ostream* os) {
  *os << c.name;
}

class InteriorTest : public DangerAwarenessTest,
                     public ::testing::WithParamInterface<InteriorCase> {};

TEST_P(InteriorTest, TheDogWaitsOutsideUnlessInteriorsAreAllowed) {
  settingChanges = {{"AllowEnteringInteriors", GetParam().allowed}};
  start();
  world.entities.player().inInterior = true;
  tick(2);
  EXPECT_EQ(scenarioOf(dog) == kSitting, GetParam().waits);
  EXPECT_EQ(hinted("companion_wait_outside"), GetParam().waits);
}

INSTANTIATE_TEST_SUITE_P(Settings, InteriorTest,
                         ::testing::Values(InteriorCase{"not_allowed", "0", true},
                                           InteriorCase{"allowed", "1", false}),
                         CaseName());

enum class Reaction { None, Attack, Growl, Bark, StaysAlerted };

// The player stands at the origin; the dog and the danger where the case
// puts them. "attack_snakes_distace" is 5 and snakes_detection_radius 25.
struct ScanCase {
  const char* name;
  bool snake;
  float dangerX;
  float dogX;
  Reaction reaction;
  bool willAttackPredators = true;
  bool dogAlerted = false;
};
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

class DangerScanTest : public DangerAwarenessTest,
                       public ::testing::WithParamInterface<ScanCase> {};

TEST_P(DangerScanTest, TheNearestDangerIsAttackedOrWarnedOf) {
  metaChanges = {{"attack_snakes_distace", "5"}, {"snakes_detection_radius", "25"}};
  if (!GetParam().willAttackPredators) {
    dogRecord["will_attack_predators"] = "0";
  }
  placeDog(GetParam().dogX, 0.0f);
  // A dog put far from the player is held there: as a member of the player's group it would
  // close in on the player.
  entity(dog).stuck = std::abs(GetParam().dogX) > sim::kGroupStartDistance;
  const int32_t danger =
      GetParam().snake ? addSnake(GetParam().dangerX, 0.0f) : addPredator(GetParam().dangerX, 0.0f);
  start();
  if (GetParam().dogAlerted) {
    playScenario(dog, "WORLD_ANIMAL_DOG_BARKING_GROUND");
  }
  tick(kFirstScanFrames);
  switch (GetParam().reaction) {
    case Reaction::None:
      EXPECT_FALSE(warnsWith(kGrowl));
      EXPECT_NE(scenarioOf(dog), kBark);
      EXPECT_EQ(attackedBy(dog), 0);
      break;
    case Reaction::Attack:
      EXPECT_EQ(attackedBy(dog), danger);
      break;
    case Reaction::Growl:
      EXPECT_EQ(attackedBy(dog), 0);
      EXPECT_TRUE(warnsWith(kGrowl));
      break;
    case Reaction::Bark:
      EXPECT_EQ(attackedBy(dog), 0);
      EXPECT_TRUE(warnsWith(kBark));
      break;
    case Reaction::StaysAlerted:
      EXPECT_EQ(attackedBy(dog), 0);
      EXPECT_FALSE(warnsWith(kGrowl)) << "no new warning";
      EXPECT_EQ(scenarioOf(dog), kBark);
      break;
  }
  EXPECT_EQ(hinted("predator_detection"), GetParam().reaction != Reaction::None);
}

INSTANTIATE_TEST_SUITE_P(
    Dangers, DangerScanTest,
    ::testing::Values(
        ScanCase{"snake_3_from_player_20_from_dog", true, 3.0f, -17.0f, Reaction::Attack},
        ScanCase{"same_snake_dog_30_away", true, 3.0f, -27.0f, Reaction::None},
        ScanCase{"snake_near_the_dog_only", true, 10.0f, 7.0f, Reaction::Attack},
        ScanCase{"snake_beyond_both_attack_distances", true, 10.0f, 2.0f, Reaction::Bark},
        ScanCase{"predator_within_attack_distance", false, 15.0f, 2.0f, Reaction::Attack},
        ScanCase{"predator_beyond_attack_distance", false, 25.0f, 2.0f, Reaction::Growl},
        ScanCase{"predator_near_without_will_attack", false, 10.0f, 2.0f, Reaction::Growl, false},
        ScanCase{"far_predator_dog_already_alerted", false, 25.0f, 2.0f, Reaction::StaysAlerted,
                 true, true},
        ScanCase{"predator_beyond_detection_radius", false, 41.0f, 2.0f, Reaction::None}),
    CaseName());

// After praise the scans stay off for calmTimeout seconds; the first scan
// after that stops the calm period.
TEST_F(DangerAwarenessTest, PraiseCalmsTheDogForTheCalmTimeout) {
  metaChanges = {{"calmTimeout", "8"}};
  addPredator(25.0f, 0.0f);
  start();
  complete(label::kPraise);
  tick();
  tick(2 * kFirstScanFrames);
  EXPECT_NE(scenarioOf(dog), kGrowl) << "calm";
  EXPECT_FALSE(hinted("predator_detection"));
  ASSERT_TRUE(session.game().runUntil([&] { return scenarioOf(dog) == kGrowl; },
                                      2 * kFirstScanFrames + kTurnFrames));
  EXPECT_TRUE(hinted("predator_detection"));
}

TEST_F(DangerAwarenessTest, WithNoCalmTimeoutAPraisedDogStillWarns) {
  metaChanges = {{"calmTimeout", "0"}};
  addPredator(25.0f, 0.0f);
  start();
  complete(label::kPraise);
  tick();
  EXPECT_TRUE(session.game().runUntil([&] { return scenarioOf(dog) == kGrowl; },
                                      kFirstScanFrames + kTurnFrames))
      << "not calmed";
}

// Out of whistle range no scan runs and the interval's count goes on, so the
// scan comes in the first tick the dog is back.
TEST_F(DangerAwarenessTest, OutOfRangeTheScanWaitsWithoutResettingTheTimer) {
  addPredator(25.0f, 0.0f);
  placeDog(150.0f, 0.0f);
  start();
  const uint64_t lastScan = manager().dangerScanFromMs;
  tick(3 * kFirstScanFrames);
  EXPECT_EQ(manager().dangerScanFromMs, lastScan);
  EXPECT_FALSE(hinted("predator_detection"));
  placeDog(5.0f, 0.0f);
  tick();
  EXPECT_NE(manager().dangerScanFromMs, lastScan) << "scanned in the first tick back";
  EXPECT_TRUE(warnsWith(kGrowl));
}

// A cougar walks in on the player: the dog growls while it is far and goes
// for it once it is within attack_predators_distance (15).
TEST_F(DangerAwarenessTest, ACougarWalkingInIsFirstGrowledAtThenAttacked) {
  const int32_t cougar = world.entities.addPed(sim::Ped()
                                                   .model(kCougarModel)
                                                   .animal(kCougarType)
                                                   .dangerous()
                                                   .at(0.0f, 35.0f)
                                                   .walking(0.0f, -2.0f));
  start();
  ASSERT_TRUE(session.game().runUntil([&] { return scenarioOf(dog) == kGrowl; }, 200));
  EXPECT_GT(entity(cougar).position.y, 15.0f);
  ASSERT_TRUE(session.game().runUntil([&] { return attackedBy(dog) == cougar; }, 900));
  EXPECT_LE(entity(cougar).position.y, 15.0f);
}

// Whatever names the dog or the player as the one to fight (the player
// fighting the dog, the player as the game's combat target, a dog of a
// dangerous kind found by the scan), no combat order goes on either.
struct SelfTargetCase {
  const char* name;
  bool playerFightsDog;
  bool playerFightsPlayer;
  bool dogDangerous;
};
void PrintTo(const SelfTargetCase& c, std::ostream* os) {
  *os << c.name;
}

class SelfTargetTest : public DangerAwarenessTest,
                       public ::testing::WithParamInterface<SelfTargetCase> {};

TEST_P(SelfTargetTest, TheDogIsNeverToldToAttackItselfOrThePlayer) {
  const SelfTargetCase& c = GetParam();
  start();
  entity(dog).dangerous = c.dogDangerous;
  if (c.playerFightsDog) {
    fight(dog);
  } else if (c.playerFightsPlayer) {
    fight(world.player.ped);
  }
  session.game().clearTrace();
  tick(2 * kFirstScanFrames);
  EXPECT_EQ(session.game().callCount(native::TASK_COMBAT_PED), 0u);
  EXPECT_EQ(attackedBy(dog), 0);
  EXPECT_NE(scenarioOf(dog), kGrowl);
  EXPECT_NE(scenarioOf(dog), kBark);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SelfTargetTest,
    ::testing::Values(SelfTargetCase{"player_fights_the_dog", true, false, false},
                      SelfTargetCase{"player_is_the_combat_target", false, true, false},
                      SelfTargetCase{"dog_of_a_dangerous_kind", false, false, true}),
    CaseName());

}  // namespace
}  // namespace bm::testing
