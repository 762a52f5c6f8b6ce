// The dog at the player's side in gunfights: whom it goes for, how long it
// keeps at one bandit, whom it leaves alone, and the end of the fight.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

constexpr uint32_t kWolfModel = 0x7A3F4C8E;
constexpr uint32_t kWolfType = 0x4C3B2A19;
constexpr uint32_t kHorseModel = 0x1E5F9D7B;
constexpr uint32_t kHorseType = 0x6A5B4C3D;
// A target lost, the next search comes within half a second.
constexpr int kSearchPauseFrames = 500 / 33 + 2;

class GunfightTest : public CompanionTest {
 public:
  GunfightTest() {
    adoptRex();
    settingChanges["JoinGunfights"] = "1";
  }
  // A man at (x, y) shooting at the player.
  int32_t bandit(float x, float y) {
    const int32_t ped = addMan(x, y);
    shootsAtPlayer(ped);
    return ped;
  }
  void shootsAtPlayer(int32_t ped) {
    entity(ped).inCombat = true;
    entity(ped).combatTarget = sim::kPlayerPedHandle;
  }
  // The dog stays where it is, so distances hold while orders are read.
  void holdDog() { entity(dog).stuck = true; }
  // The target set-ups: each places the world's peds and returns the one
  // the dog must go for (0: none).
  int32_t nearestOfTwo() {
    bandit(0.0f, 20.0f);
    return bandit(10.0f, 0.0f);
  }
  int32_t nextToABystander() {
    addMan(3.0f, 0.0f);
    return bandit(15.0f, 0.0f);
  }
  int32_t hostileAnimal() {
    bandit(20.0f, 0.0f);
    const int32_t wolf = addAnimal(kWolfModel, kWolfType, 0.0f, -8.0f);
    shootsAtPlayer(wolf);
    return wolf;
  }
  int32_t playersHorse() {
    const int32_t horse = addAnimal(kHorseModel, kHorseType, 2.0f, 2.0f);
    world.player.linkedEntity = horse;
    shootsAtPlayer(horse);
    return bandit(15.0f, 0.0f);
  }
  int32_t groupMember() {
    const int32_t member = bandit(4.0f, 0.0f);
    entity(member).group = player().group;
    return bandit(15.0f, 0.0f);
  }
  int32_t keptOutA() {
    world.commands.keepOutOfFightA.insert(bandit(4.0f, 0.0f));
    return bandit(15.0f, 0.0f);
  }
  int32_t keptOutB() {
    world.commands.keepOutOfFightB.insert(bandit(4.0f, 0.0f));
    return bandit(15.0f, 0.0f);
  }
  int32_t theDogItself() {
    shootsAtPlayer(dog);
    return bandit(15.0f, 0.0f);
  }
  int32_t atTheRadius() { return bandit(0.0f, 40.0f); }
  int32_t beyondTheRadius() {
    bandit(0.0f, 40.5f);
    return 0;
  }

  int joinedLines() {
    int lines = 0;
    for (const std::string& line : log()) {
      lines += line == "joining the player's gunfight" ? 1 : 0;
    }
    return lines;
  }
};

struct TargetCase {
  const char* name;
  int32_t (GunfightTest::*setUp)();
};
void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

class GunfightTargetTest : public GunfightTest, public ::testing::WithParamInterface<TargetCase> {};

// The nearest ped within the radius that shoots at the player is taken;
// the peds the dog must never go for are passed over even when nearer.
TEST_P(GunfightTargetTest, TheNearestHostileIsTaken) {
  start();
  holdDog();
  const int32_t expected = (this->*GetParam().setUp)();
  tick(2);
  EXPECT_EQ(attackedBy(dog), expected);
  EXPECT_EQ(joinedLines(), expected != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, GunfightTargetTest,
    ::testing::Values(TargetCase{"nearest_of_two", &GunfightTest::nearestOfTwo},
                      TargetCase{"bystander_passed_over", &GunfightTest::nextToABystander},
                      TargetCase{"hostile_animal", &GunfightTest::hostileAnimal},
                      TargetCase{"players_horse_passed_over", &GunfightTest::playersHorse},
                      TargetCase{"group_member_passed_over", &GunfightTest::groupMember},
                      TargetCase{"kept_out_by_the_first_check", &GunfightTest::keptOutA},
                      TargetCase{"kept_out_by_the_second_check", &GunfightTest::keptOutB},
                      TargetCase{"the_dog_itself_passed_over", &GunfightTest::theDogItself},
                      TargetCase{"at_the_radius", &GunfightTest::atTheRadius},
                      TargetCase{"beyond_the_radius", &GunfightTest::beyondTheRadius}),
    CaseName());

TEST_F(GunfightTest, TheTargetIsKeptWhileItFightsAndChangedAfterItDies) {
  const int32_t first = bandit(10.0f, 0.0f);
  const int32_t second = bandit(0.0f, 14.0f);
  start();
  holdDog();
  tick(2);
  ASSERT_EQ(attackedBy(dog), first);
  entity(second).position = sim::Position{0.0f, 4.0f, 0.0f};
  tick(5);
  EXPECT_EQ(attackedBy(dog), first) << "no switch to a bandit that comes nearer";
  entity(first).dead = true;
  tick(kSearchPauseFrames);
  EXPECT_EQ(attackedBy(dog), second);
  EXPECT_EQ(joinedLines(), 1) << "one fight";
}

TEST_F(GunfightTest, ATargetThatStopsFightingOrLeavesTheRadiusIsLetGo) {
  const int32_t first = bandit(10.0f, 0.0f);
  const int32_t second = bandit(0.0f, 14.0f);
  start();
  holdDog();
  tick(2);
  ASSERT_EQ(attackedBy(dog), first);
  entity(first).inCombat = false;
  tick(kSearchPauseFrames);
  EXPECT_EQ(attackedBy(dog), second) << "a bandit that stops fighting is no target";
  entity(first).inCombat = true;
  entity(second).position = sim::Position{0.0f, 41.0f, 0.0f};
  tick(kSearchPauseFrames);
  EXPECT_EQ(attackedBy(dog), first) << "beyond the radius, the dog turns to the one near";
}

TEST_F(GunfightTest, TheEndOfTheFightSendsTheDogBackToThePlayersGroup) {
  const int32_t only = bandit(10.0f, 0.0f);
  start();
  holdDog();
  tick(2);
  ASSERT_EQ(attackedBy(dog), only);
  entity(dog).group = 0;
  entity(only).dead = true;
  tick(kSearchPauseFrames);
  EXPECT_EQ(attackedBy(dog), 0) << "the combat order is ended";
  EXPECT_EQ(entity(dog).group, player().group) << "a member of the player's group again";
  const std::size_t ended = world.activity.peds[dog].endedTasks;
  tick(5);
  EXPECT_EQ(world.activity.peds[dog].endedTasks, ended) << "ended once, not every tick";
  bandit(0.0f, 12.0f);
  tick(kSearchPauseFrames);
  EXPECT_EQ(joinedLines(), 2) << "a new fight is joined anew";
}

struct SittingCase {
  const char* name;
  const char* ignoreWhenSitting;
  bool joins;
};
void PrintTo(const SittingCase& c, std::ostream* os) {
  *os << c.name;
}

class GunfightSittingTest : public GunfightTest,
                            public ::testing::WithParamInterface<SittingCase> {};

TEST_P(GunfightSittingTest, ASittingDogFollowsTheSittingRule) {
  settingChanges["IgnorePlayerCombatWhenSittingDown"] = GetParam().ignoreWhenSitting;
  start();
  playScenario(dog, "WORLD_ANIMAL_DOG_SITTING");
  tick();
  const int32_t enemy = bandit(10.0f, 0.0f);
  tick(2);
  EXPECT_EQ(attackedBy(dog), GetParam().joins ? enemy : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, GunfightSittingTest,
                         ::testing::Values(SittingCase{"stays_seated", "1", false},
                                           SittingCase{"joins_anyway", "0", true}),
                         CaseName());

TEST_F(GunfightTest, TheMeleeFightWinsWhenBothHold) {
  const int32_t brawler = addMan(12.0f, 0.0f);
  bandit(5.0f, 0.0f);
  player().inCombat = true;
  player().combatTarget = brawler;
  start();
  holdDog();
  tick(2);
  EXPECT_EQ(attackedBy(dog), brawler);
  EXPECT_EQ(joinedLines(), 0);
}

// With the setting off the danger step reads the world as it always has: a
// tick in a gunfight calls what a quiet tick calls, and the dog stays put.
TEST_F(GunfightTest, WithTheSettingOffAGunfightChangesNothing) {
  settingChanges["JoinGunfights"] = "0";
  const int32_t first = bandit(10.0f, 0.0f);
  const int32_t second = bandit(0.0f, 14.0f);
  start();
  holdDog();
  const auto tickHashes = [this] {
    session.game().clearTrace();
    tick();
    std::vector<sim::Hash> hashes;
    for (const sim::TracedCall& call : session.game().trace()) {
      hashes.push_back(call.hash);
    }
    return hashes;
  };
  const std::vector<sim::Hash> inTheFight = tickHashes();
  entity(first).inCombat = false;
  entity(second).inCombat = false;
  EXPECT_EQ(tickHashes(), inTheFight);
  EXPECT_EQ(attackedBy(dog), 0);
  EXPECT_EQ(calls(native::IS_PED_IN_COMBAT), 0u);
  EXPECT_EQ(calls(native::IS_PED_HUMAN), 0u);
  EXPECT_EQ(joinedLines(), 0);
}

// The sim's bandits fight back, die and flee: an ambush by two, one who
// fights to the end and one who runs when hurt, is over when both are out
// of the fight, and the dog is back at the player's side. So too when the
// game never says the player's ped is in combat: the fight is seen from the
// bandits.
struct AmbushCase {
  const char* name;
  bool playerNeverInCombat;
};
void PrintTo(const AmbushCase& c, std::ostream* os) {
  *os << c.name;
}

class AmbushTest : public GunfightTest, public ::testing::WithParamInterface<AmbushCase> {};

TEST_P(AmbushTest, AnAmbushByTwoBanditsEndsWithOneDeadAndOneFled) {
  world.player.neverInCombat = GetParam().playerNeverInCombat;
  const int32_t stubborn = bandit(8.0f, 6.0f);
  const int32_t timid = bandit(-10.0f, 8.0f);
  entity(timid).fleeBelowHealth = 60;
  start();
  ASSERT_TRUE(session.game().runUntil(
      [&] { return entity(stubborn).dead && entity(timid).fleeing; }, 30 * 30));
  EXPECT_FALSE(entity(timid).dead);
  EXPECT_FALSE(entity(timid).inCombat);
  EXPECT_LT(entity(dog).health, entity(dog).maxHealth) << "the bandits fought back";
  tick(kSearchPauseFrames);
  EXPECT_EQ(attackedBy(dog), 0);
  EXPECT_EQ(entity(dog).group, player().group);
  EXPECT_EQ(joinedLines(), 1);
}

INSTANTIATE_TEST_SUITE_P(Triggers, AmbushTest,
                         ::testing::Values(AmbushCase{"player_in_combat", false},
                                           AmbushCase{"only_the_bandits_say_so", true}),
                         CaseName());

// While no gunfight runs, the peds around are asked whether they fight the
// player once a second, not every tick; a bandit who starts shooting is
// gone for within the second.
TEST_F(GunfightTest, WithoutACombatAnswerForThePlayerTheBanditsAreAskedOnceASecond) {
  world.player.neverInCombat = true;
  const int32_t bystander = addMan(6.0f, 0.0f);
  start();
  holdDog();
  const auto askedAboutBystander = [&] {
    std::size_t asked = 0;
    for (const sim::TracedCall& call : session.game().trace()) {
      asked +=
          call.hash == native::IS_PED_IN_COMBAT && call.args[0] == static_cast<uint32_t>(bystander)
              ? 1
              : 0;
    }
    return asked;
  };
  session.game().clearTrace();
  tick(10 * 1000 / 33);
  EXPECT_GE(askedAboutBystander(), 9u);
  EXPECT_LE(askedAboutBystander(), 11u);
  EXPECT_EQ(attackedBy(dog), 0);
  shootsAtPlayer(bystander);
  tick(1000 / 33 + 2);
  EXPECT_EQ(attackedBy(dog), bystander);
  EXPECT_EQ(joinedLines(), 1);
}

}  // namespace
}  // namespace bm::testing
