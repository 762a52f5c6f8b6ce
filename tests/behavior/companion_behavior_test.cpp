/*
 * Gives a companion dog its orders and queries in a simulated world and checks what the dog, the
 * player and the inventory do as a result. The fixture holds one behavior object bound to the dog;
 * tests call it inside script.run and then read the world's records of native calls, sequence
 * steps, sounds, speech and health. Several tables carry small functions, either an operation on
 * the behavior or a change to the world, so that one test body serves many cases. The behavior
 * itself remembers the tracking target between calls, while the tasks its starters return belong
 * to the caller. Feeding and the carcass meal block the script for seconds, so their waits are
 * checked in game time.
 */
#include "behavior/companion_behavior.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "behavior/ped_orders.h"
#include "behavior/speech.h"
#include "tests/support/behavior_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/dog_scenarios.h"
#include "world/world_queries.h"

namespace bm {
namespace {

using testing::BehaviorTest;
using testing::floatBits;

using testing::kBarkingUp;
using testing::kGrowl;
using testing::kSitting;
using testing::kSniffing;
// Hashed at compile time, so the constants compare directly with the scenario hash recorded for
// the dog.
constexpr uint32_t kBegging = sim::joaat("WORLD_ANIMAL_DOG_BEGGING");
constexpr uint32_t kBarkingGround = sim::joaat("WORLD_ANIMAL_DOG_BARKING_GROUND");

// The base fixture is constructed before this member, so dog is already set when the behavior
// takes it.
class CompanionBehaviorTest : public BehaviorTest {
 protected:
  CompanionBehavior behavior{dog};
};

// Operations by name, for the tables below. Each runs on the script.
using Operation = std::function<void(CompanionBehavior&)>;

struct ResetCase {
  const char* name;
  Operation operation;
  bool resets;
};

// Lets GoogleTest name the failing case; a struct holding a std::function would otherwise be
// printed as bytes.
void PrintTo(const ResetCase& c, std::ostream* os) {
  *os << c.name;
}

class TrackTargetResetTest : public CompanionBehaviorTest,
                             public ::testing::WithParamInterface<ResetCase> {};

TEST_P(TrackTargetResetTest, OnlyNewOrdersForgetTheTrackingTarget) {
  const int32_t deer = addDeer(0.0f, 40.0f);
  // The eatCarcass row works on whatever the player carries, so the deer is put in the player's
  // arms for the whole table.
  world.entities.player().carrying = deer;
  // Held but not driven, so a forgotten target can come only from the operation under test.
  std::unique_ptr<AsyncCompanionTask> task;
  script.run([&] { task = behavior.startTracking(deer); });
  ASSERT_EQ(behavior.trackTarget(), deer);
  // The limit of 1000 leaves room for the operations that block the script: feedItem alone waits
  // three seconds, about 90 frames.
  script.run([&] { GetParam().operation(behavior); }, 1000);
  EXPECT_EQ(behavior.trackTarget(), GetParam().resets ? 0 : deer);
}

// Rows that need a target use the player, whose handle is known before any test runs. At namespace
// scope it can be used by lambdas without a capture.
const int32_t kSomeone = sim::kPlayerPedHandle;

// Orders that give the dog something new to do drop the target, as does the explicit clear.
// Feeding, eating, naming and the queries keep it, so starting to track the same animal after one
// of these is still refused.
INSTANTIATE_TEST_SUITE_P(
    Operations, TrackTargetResetTest,
    ::testing::Values(
        ResetCase{"beg", [](CompanionBehavior& b) { b.beg(12000, 0); }, true},
        ResetCase{"clearTrackTarget", [](CompanionBehavior& b) { b.clearTrackTarget(); }, true},
        ResetCase{"attack", [](CompanionBehavior& b) { b.attack(kSomeone); }, true},
        ResetCase{"whine", [](CompanionBehavior& b) { b.whine(); }, true},
        ResetCase{"markAnimal", [](CompanionBehavior& b) { b.markAnimal(kSomeone, 10000); }, true},
        ResetCase{"followPlayer", [](CompanionBehavior& b) { b.followPlayer(); }, true},
        ResetCase{"praise", [](CompanionBehavior& b) { b.praise(playerPed); }, true},
        ResetCase{"stay", [](CompanionBehavior& b) { b.stay(); }, true},
        ResetCase{"startWaitingOutside", [](CompanionBehavior& b) { b.startWaitingOutside(); },
                  true},
        ResetCase{"startGrowlWarning",
                  [](CompanionBehavior& b) { b.startGrowlWarning(kSomeone, 10000); }, true},
        ResetCase{"startBarkWarning",
                  [](CompanionBehavior& b) { b.startBarkWarning(kSomeone, 6000); }, true},
        ResetCase{"feedItem", [](CompanionBehavior& b) { b.feedItem(0x1234, 0); }, false},
        ResetCase{"eatCarcass", [](CompanionBehavior& b) { b.eatCarcass(playerPed); }, false},
        ResetCase{"setName", [](CompanionBehavior& b) { b.setName("Rex"); }, false},
        ResetCase{"queries",
                  [](CompanionBehavior& b) {
                    b.isAlerted();
                    b.isBegging();
                    b.isInCombat();
                    b.isBusyWithTask();
                    b.isSitting();
                    healthFraction(b);
                  },
                  false}),
    testing::CaseName());

// A refusal is a null pointer. Asking for the dog itself does not disturb the next request, and
// the second request for the deer is refused because the behavior remembers the target, although
// the first task has not been driven at all.
TEST_F(CompanionBehaviorTest, StartTrackingRefusesTheDogAndTheSameTargetUntilANewOrder) {
  const int32_t deer = addDeer(0.0f, 40.0f);
  std::unique_ptr<AsyncCompanionTask> own, first, again, afterFollow;
  script.run([&] {
    own = behavior.startTracking(dog);
    first = behavior.startTracking(deer);
    again = behavior.startTracking(deer);
  });
  EXPECT_EQ(own, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(behavior.trackTarget(), deer);
  // The starter returns the base type; the cast checks which task was made and gives access to its
  // getters.
  const auto* tracking = dynamic_cast<TrackEntityAsyncTask*>(first.get());
  ASSERT_NE(tracking, nullptr);
  EXPECT_EQ(tracking->target(), deer);
  EXPECT_EQ(tracking->leashDistance(), 50.0f);
  EXPECT_EQ(world.activity.sequencesOpened, 1) << "only the accepted start planned a leg";

  // The first task object is still alive here. That the deer is accepted again shows that the
  // remembered target decides, not the existence of a task.
  script.run([&] {
    behavior.followPlayer();
    afterFollow = behavior.startTracking(deer);
  });
  EXPECT_NE(afterFollow, nullptr);
  EXPECT_EQ(behavior.trackTarget(), deer);
}

// None passes handle 0, Vanished a handle whose entity has been removed, and Present a live one.
struct BegCase {
  const char* name;
  enum { None, Vanished, Present } look;
  bool looks;
};

void PrintTo(const BegCase& c, std::ostream* os) {
  *os << c.name;
}

class BegTest : public CompanionBehaviorTest, public ::testing::WithParamInterface<BegCase> {};

TEST_P(BegTest, LooksOnlyAtAnEntityThatExistsAndBegsEitherWay) {
  const BegCase& c = GetParam();
  int32_t look = 0;
  if (c.look != BegCase::None) {
    look = addDeer(1.0f, 1.0f);
    if (c.look == BegCase::Vanished) {
      // Removal after the handle was taken leaves a stale handle that is not zero, so comparing
      // with zero would not be enough to pass this row.
      world.entities.remove(look);
    }
  }
  script.run([&] { behavior.beg(12000, look); });
  EXPECT_EQ(callsOf(native::TASK_LOOK_AT_ENTITY).size(), c.looks ? 1u : 0u);
  if (c.looks) {
    EXPECT_EQ(callsOf(native::TASK_LOOK_AT_ENTITY)[0].args[2], 12000u);
  }
  // Earlier tasks are ended once, whether or not there is something to look at; the look comes on
  // top of the begging and does not replace it.
  EXPECT_EQ(activity(dog).endedTasks, 1);
  ASSERT_EQ(stepKinds(dog), std::vector<std::string>{"scenario"});
  EXPECT_EQ(activity(dog).sequenceSteps[0].durationMs, 12000);
  EXPECT_EQ(scenarioOf(dog), kBegging);
  EXPECT_EQ(world.activity.openSequences(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Looks, BegTest,
                         ::testing::Values(BegCase{"noEntity", BegCase::None, false},
                                           BegCase{"vanishedEntity", BegCase::Vanished, false},
                                           BegCase{"presentEntity", BegCase::Present, true}),
                         testing::CaseName());

// The draws are the random numbers handed out in order, and the line is the one they must lead to.
struct PraiseCase {
  const char* name;
  bool sitting;
  bool male;
  std::vector<int32_t> draws;
  const char* line;
};

void PrintTo(const PraiseCase& c, std::ostream* os) {
  *os << c.name;
}

class PraiseTest : public CompanionBehaviorTest,
                   public ::testing::WithParamInterface<PraiseCase> {};

TEST_P(PraiseTest, SpeaksTheLineForTheDogsSexThenBarksOrCelebrates) {
  const PraiseCase& c = GetParam();
  entity(dog).male = c.male;
  // As many numbers are queued as the praise should use. The check for an empty queue further down
  // catches a draw too few.
  for (int32_t draw : c.draws) {
    world.random.scripted.push_back(draw);
  }
  // Praise depends on posture, so the seated rows get their posture from a real stay order first.
  if (c.sitting) {
    script.run([&] { behavior.stay(); });
    game.runFrames(3);
  }
  script.run([&] { behavior.praise(playerPed); });

  ASSERT_EQ(world.activity.speech.size(), 1u);
  EXPECT_EQ(world.activity.speech[0].speaker, sim::kPlayerPedHandle);
  EXPECT_EQ(world.activity.speech[0].line, c.line);
  EXPECT_TRUE(world.random.scripted.empty()) << "one draw for a male, two for a female";
  if (c.sitting) {
    ASSERT_EQ(world.activity.sounds.size(), 1u);
    EXPECT_EQ(world.activity.sounds[0].sound, "BARK_HAPPY");
    // A seated dog answers with the bark alone. Ending its tasks here would also end the sitting,
    // which has to last.
    EXPECT_EQ(activity(dog).endedTasks, 0);
    game.runFrames(100);
    EXPECT_EQ(scenarioOf(dog), kSitting) << "stays seated";
  } else {
    EXPECT_TRUE(world.activity.sounds.empty());
    EXPECT_EQ(activity(dog).endedTasks, 1);
    EXPECT_EQ(stepKinds(dog), (std::vector<std::string>{"look", "scenario"}));
    EXPECT_EQ(activity(dog).sequenceSteps[0].target, sim::kPlayerPedHandle);
    EXPECT_EQ(activity(dog).sequenceSteps[0].durationMs, 2000);
    EXPECT_EQ(activity(dog).sequenceSteps[1].durationMs, 2500);
    EXPECT_EQ(scenarioOf(dog), kBarkingUp);
    EXPECT_EQ(world.activity.lookTarget(dog, game.gameTimeMs()), sim::kPlayerPedHandle);
    // 64 frames are 2112 ms, past the look of 2000 ms but short of the 2500 ms scenario. The look
    // runs alongside the scenario, which was already active right after the order.
    game.runFrames(64);
    EXPECT_EQ(world.activity.lookTarget(dog, game.gameTimeMs()), 0) << "a look of 2000 ms";
    EXPECT_EQ(scenarioOf(dog), kBarkingUp);
  }
}

// For a male, draw 1 leads to the plain compliment and 3 to the big one. For a female the second
// draw decides, and the other way round: {0, 3} gives the plain line and {2, 1} the big one.
INSTANTIATE_TEST_SUITE_P(
    Dogs, PraiseTest,
    ::testing::Values(
        PraiseCase{"sittingMale", true, true, {1}, "HORSE_COMPLIMENT_HIGH_MALE"},
        PraiseCase{"standingMale", false, true, {3}, "HORSE_BIG_COMPLIMENT_HIGH_MALE"},
        // The male draw is made and replaced by a second one.
        PraiseCase{"standingFemale", false, false, {0, 3}, "HORSE_COMPLIMENT_LOW_FEMALE"},
        PraiseCase{"sittingFemale", true, false, {2, 1}, "HORSE_BIG_COMPLIMENT_LOW_FEMALE"}),
    testing::CaseName());

struct BeggingCase {
  const char* name;
  Operation operation;
  bool begging;
};

void PrintTo(const BeggingCase& c, std::ostream* os) {
  *os << c.name;
}

class IsBeggingTest : public CompanionBehaviorTest,
                      public ::testing::WithParamInterface<BeggingCase> {};

// isBegging reports a running sequence, not the begging scenario. Marking and praise therefore
// count as begging, while sitting, a scenario outside a sequence, does not. Callers cannot use it
// to tell which of these orders is running.
TEST_P(IsBeggingTest, TrueDuringAnySequence) {
  const int32_t deer = addDeer(0.0f, 30.0f);
  entity(deer).dead = true;
  bool begging = false;
  script.run([&] {
    GetParam().operation(behavior);
    begging = behavior.isBegging();
  });
  EXPECT_EQ(begging, GetParam().begging);
  // 1800 frames are nearly a minute and outlast the longest row: marking takes at most 10 s of
  // walking, 1.5 s of sniffing and 10 s of barking.
  game.runFrames(30 * 60);
  script.run([&] { begging = behavior.isBegging(); });
  EXPECT_FALSE(begging) << "once the sequence has ended";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, IsBeggingTest,
    ::testing::Values(
        BeggingCase{"begging", [](CompanionBehavior& b) { b.beg(12000, 0); }, true},
        BeggingCase{"marking", [](CompanionBehavior& b) { b.markAnimal(0x2002, 10000); }, true},
        BeggingCase{"praise", [](CompanionBehavior& b) { b.praise(playerPed); }, true},
        BeggingCase{"sitting", [](CompanionBehavior& b) { b.stay(); }, false},
        BeggingCase{"nothing", [](CompanionBehavior&) {}, false}),
    testing::CaseName());

TEST_F(CompanionBehaviorTest, FollowOrderPassesFloatsAndTheDogComesAlong) {
  entity(dog).position = sim::Position{0.0f, 20.0f, 0.0f};
  script.run([&] { behavior.followPlayer(); });

  EXPECT_EQ(entity(dog).floatSettings[165], 5.0f);
  EXPECT_EQ(activity(dog).clearedLooks, 1);
  EXPECT_EQ(activity(dog).clearedTasks, 1);
  const std::vector<sim::TracedCall> follows = callsOf(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY);
  ASSERT_EQ(follows.size(), 1u);
  // The whole argument list is compared, zeros included. Handles are widened as unsigned 32-bit
  // values and floats as bit patterns, while 100000 is a plain integer; passing 5.0f converted to
  // the integer 5 would fail.
  const std::vector<uint64_t> expected = {static_cast<uint32_t>(dog),
                                          static_cast<uint32_t>(sim::kPlayerPedHandle),
                                          floatBits(0.0f),
                                          floatBits(0.0f),
                                          floatBits(0.0f),
                                          floatBits(3.0f),
                                          100000,
                                          floatBits(5.0f),
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0};
  EXPECT_EQ(follows[0].args, expected);

  // At 6 units/s the dog covers the 15 units to the stopping range in 2.5 s.
  game.runFrames(90);
  EXPECT_NEAR(distance(dog, sim::kPlayerPedHandle), 5.0f, 0.1f);
  // The dog stands at 5, so the move puts the player 25 away. Closing 20 units at 6 a second takes
  // about 3.3 s, and 150 frames give almost 5 s. No second order is given, so the first one must
  // still be in force.
  entity(sim::kPlayerPedHandle).position.y = -20.0f;
  game.runFrames(150);
  EXPECT_NEAR(distance(dog, sim::kPlayerPedHandle), 5.0f, 0.1f) << "and keeps following";
}

// When player and dog share a group, the order ends the dog's current tasks and stops there: no
// follow task is given and nothing is cleared.
TEST_F(CompanionBehaviorTest, FollowOrderOfAGroupMemberOnlyEndsItsTasks) {
  world.entities.player().group = 7;
  entity(dog).group = 7;
  script.run([&] { behavior.followPlayer(); });
  EXPECT_EQ(activity(dog).endedTasks, 1);
  EXPECT_EQ(activity(dog).clearedTasks, 0);
  EXPECT_EQ(callsOf(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY).size(), 0u);
}

TEST_F(CompanionBehaviorTest, StayKeepsTheDogSittingUntilAnotherOrder) {
  bool sitting = false;
  bool busy = false;
  script.run([&] { behavior.stay(); });
  // 2000 frames are about 66 seconds, to show that sitting does not run out.
  game.runFrames(2000);
  script.run([&] {
    sitting = behavior.isSitting();
    busy = behavior.isBusyWithTask();
  });
  EXPECT_TRUE(sitting);
  EXPECT_TRUE(busy) << "the scenario task runs";
  // Busy turns false although a follow order has just been given: the query reports a scenario
  // task, not just any order.
  script.run([&] {
    behavior.followPlayer();
    sitting = behavior.isSitting();
    busy = behavior.isBusyWithTask();
  });
  EXPECT_FALSE(sitting);
  EXPECT_FALSE(busy);
}

TEST_F(CompanionBehaviorTest, MarkAnimalWalksToItSniffsAndBarks) {
  const int32_t deer = addDeer(20.0f, 2.0f);
  entity(deer).dead = true;
  script.run([&] { behavior.markAnimal(deer, 10000); });

  // The look is aimed at the player, not at the animal, and is separate from the sequence that
  // walks, sniffs and barks.
  EXPECT_EQ(world.activity.lookTarget(dog, game.gameTimeMs()), sim::kPlayerPedHandle);
  EXPECT_EQ(callsOf(native::TASK_LOOK_AT_ENTITY)[0].args[2], 12000u);
  ASSERT_EQ(stepKinds(dog), (std::vector<std::string>{"goTo", "scenario", "scenario"}));
  const std::vector<sim::PedTask>& steps = activity(dog).sequenceSteps;
  // The same argument is 1.5 in a tracking leg; marking uses twice that.
  EXPECT_EQ(steps[0].args[4], floatBits(3.0f));
  EXPECT_EQ(steps[0].args[5], 10000u);
  EXPECT_EQ(steps[1].scenario, kSniffing);
  EXPECT_EQ(steps[1].durationMs, 1500);
  EXPECT_EQ(steps[2].scenario, kBarkingUp);
  EXPECT_EQ(steps[2].durationMs, 10000);

  // The dog has 20 units to walk. Sniffing within 200 frames, about 6.6 s, means the walk ended on
  // arrival and not at its limit of 10000 ms.
  ASSERT_TRUE(script.runUntil([&] { return scenarioOf(dog) == kSniffing; }, 200));
  EXPECT_LT(distance(dog, deer), 0.1f);
}

// setUp changes the simulated dog directly, so the query is tested without relying on an order to
// produce the state.
struct AlertCase {
  const char* name;
  std::function<void(sim::World&, int32_t dog)> setUp;
  bool alerted;
};

void PrintTo(const AlertCase& c, std::ostream* os) {
  *os << c.name;
}

class IsAlertedTest : public CompanionBehaviorTest,
                      public ::testing::WithParamInterface<AlertCase> {};

// Being down, fighting, growling or barking at the ground is enough by itself. The sitting row
// shows that a scenario as such does not count as an alert.
TEST_P(IsAlertedTest, DownFightingOrWarning) {
  GetParam().setUp(world, dog);
  bool alerted = false;
  script.run([&] { alerted = behavior.isAlerted(); });
  EXPECT_EQ(alerted, GetParam().alerted);
}

// Hands the dog a scenario straight through the world, bypassing the behavior. The current game
// time is passed along with the task.
void useScenario(sim::World& world, int32_t dog, uint32_t scenario) {
  sim::PedTask task;
  task.kind = "scenario";
  task.scenario = scenario;
  world.activity.give(dog, task, world.gameTimeMs);
}

INSTANTIATE_TEST_SUITE_P(
    States, IsAlertedTest,
    ::testing::Values(
        AlertCase{"calm", [](sim::World&, int32_t) {}, false},
        AlertCase{"down", [](sim::World& w, int32_t d) { w.entities.get(d).down = true; }, true},
        AlertCase{"inCombat", [](sim::World& w, int32_t d) { w.entities.get(d).inCombat = true; },
                  true},
        AlertCase{"growling", [](sim::World& w, int32_t d) { useScenario(w, d, kGrowl); }, true},
        AlertCase{"barkingAtTheGround",
                  [](sim::World& w, int32_t d) { useScenario(w, d, kBarkingGround); }, true},
        AlertCase{"sitting", [](sim::World& w, int32_t d) { useScenario(w, d, kSitting); }, false}),
    testing::CaseName());

TEST_F(CompanionBehaviorTest, AttackPutsTheDogInCombatUntilTheTargetDies) {
  const int32_t wolf = addDeer(5.0f, 5.0f);
  bool fighting = false;
  script.run([&] {
    behavior.attack(wolf);
    fighting = behavior.isInCombat();
  });
  EXPECT_TRUE(fighting);
  EXPECT_EQ(activity(dog).order->target, wolf);
  EXPECT_EQ(activity(dog).order->args[3], 16u);
  entity(wolf).dead = true;
  // The death is set on the entity directly; one frame lets the world react to it before the dog
  // is asked again.
  game.runFrames(1);
  script.run([&] { fighting = behavior.isInCombat(); });
  EXPECT_FALSE(fighting);
}

TEST_F(CompanionBehaviorTest, NewOrdersEndAFight) {
  const int32_t wolf = addDeer(5.0f, 5.0f);
  // Starts as true so that the expected false has to come from the query.
  bool fighting = true;
  script.run([&] {
    behavior.attack(wolf);
    behavior.followPlayer();
    fighting = behavior.isInCombat();
  });
  EXPECT_FALSE(fighting) << "its tasks were cleared for the follow order";
  // The second way out of a fight: whining ends the dog's tasks, where following clears them. In
  // both runs the query comes right after the order and must already say no.
  script.run([&] {
    behavior.attack(wolf);
    behavior.whine();
    fighting = behavior.isInCombat();
  });
  EXPECT_FALSE(fighting) << "its tasks were ended";
}

TEST_F(CompanionBehaviorTest, WhineAndSetName) {
  script.run([&] {
    behavior.whine();
    behavior.setName("Rex");
  });
  ASSERT_EQ(world.activity.sounds.size(), 1u);
  EXPECT_EQ(world.activity.sounds[0].sound, "WHINE");
  // The single ending comes from the whine; setting the name leaves the dog's tasks alone.
  EXPECT_EQ(activity(dog).endedTasks, 1);
  EXPECT_EQ(entity(dog).promptName, "Rex");
}

TEST_F(CompanionBehaviorTest, HealthFractionIsHealthOverMaximum) {
  float full = 0.0f;
  float hurt = 0.0f;
  script.run([&] { full = healthFraction(behavior); });
  entity(dog).health = 37;
  entity(dog).maxHealth = 148;
  script.run([&] { hurt = healthFraction(behavior); });
  EXPECT_EQ(full, 1.0f);
  // 37 / 148 is exactly 0.25, which a float holds without rounding, so plain equality works. An
  // integer division would give 0.
  EXPECT_EQ(hurt, 0.25f);
  // The health fraction passes 1 here, while the carcass meal calls the same native with 0; the
  // two uses are checked separately.
  EXPECT_EQ(callsOf(native::GET_ENTITY_MAX_HEALTH)[0].args[1], 1u);
}

// None of the three tasks is driven, so what the dog does comes from the starters alone. They run
// one after another, and each new start replaces the dog's current scenario although the earlier
// task objects still exist.
TEST_F(CompanionBehaviorTest, StartersSetUpTheirTasks) {
  const int32_t wolf = addDeer(0.0f, 9.0f);
  std::unique_ptr<AsyncCompanionTask> wait, growl, bark;
  entity(sim::kPlayerPedHandle).inInterior = true;
  script.run([&] { wait = behavior.startWaitingOutside(); });
  EXPECT_EQ(scenarioOf(dog), kSitting);
  script.run([&] { growl = behavior.startGrowlWarning(wolf, 10000); });
  // 40 frames are about 1.3 s, enough to get past the turn of 1000 ms that comes before a
  // warning's scenario.
  game.runFrames(40);
  EXPECT_EQ(scenarioOf(dog), kGrowl);
  script.run([&] { bark = behavior.startBarkWarning(wolf, 6000); });
  game.runFrames(40);
  EXPECT_EQ(scenarioOf(dog), kBarkingGround);

  const auto* waiting = dynamic_cast<WaitOutsideInteriorAsyncTask*>(wait.get());
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->awaitedPed(), sim::kPlayerPedHandle);
  const auto* growling = dynamic_cast<WarnAsyncTask*>(growl.get());
  ASSERT_NE(growling, nullptr);
  EXPECT_EQ(growling->durationMs(), 10000);
  EXPECT_EQ(growling->target(), wolf);
  const auto* barking = dynamic_cast<WarnAsyncTask*>(bark.get());
  ASSERT_NE(barking, nullptr);
  EXPECT_EQ(barking->durationMs(), 6000);
}

// A carcass model other than the deer's.
constexpr uint32_t kOtherCarcassModel = 0x5A7E0C01;

struct CarcassCase {
  const char* name;
  std::function<void(sim::World&, int32_t carcass)> setUp;
  bool edible;
};

void PrintTo(const CarcassCase& c, std::ostream* os) {
  *os << c.name;
}

class IsEdibleCarcassTest : public CompanionBehaviorTest,
                            public ::testing::WithParamInterface<CarcassCase> {};

// The shared setup, a dead deer carried by the player, is edible as it stands, and the rows vary
// it. setUp has to run after the carried entity is assigned, because two rows replace what the
// player carries.
TEST_P(IsEdibleCarcassTest, AnimalsThatAreNotDogsDangerousOrExcluded) {
  const int32_t carcass = addDeer(0.5f, 0.5f);
  entity(carcass).dead = true;
  world.entities.player().carrying = carcass;
  GetParam().setUp(world, carcass);
  bool edible = false;
  script.run([&] { edible = isEdibleCarcass(carcass); });
  EXPECT_EQ(edible, GetParam().edible);
}

INSTANTIATE_TEST_SUITE_P(
    Carcasses, IsEdibleCarcassTest,
    ::testing::Values(
        CarcassCase{"deer", [](sim::World&, int32_t) {}, true},
        CarcassCase{"notAnAnimal",
                    [](sim::World& w, int32_t c) { w.entities.get(c).animal = false; }, false},
        CarcassCase{"excludedModel",
                    [](sim::World& w, int32_t) {
                      // The flag sits on the model here and so applies to any carcass of that
                      // model, while the excludedEntity row sets it on a single animal.
                      sim::ModelInfo deer;
                      deer.feedExcluded = true;
                      w.models.define(testing::kDeerModel, deer);
                    },
                    false},
        CarcassCase{
            "dog",
            [](sim::World& w, int32_t c) { w.entities.get(c).animalType = testing::kHuskyType; },
            false},
        CarcassCase{"dangerous",
                    [](sim::World& w, int32_t c) { w.entities.get(c).dangerous = true; }, false},
        CarcassCase{"excludedEntity",
                    [](sim::World& w, int32_t c) { w.entities.get(c).feedExcluded = true; }, false},
        // The candidate is judged by its own model, not by what the player
        // carries.
        CarcassCase{"excludedModelCarriedInstead",
                    [](sim::World& w, int32_t) {
                      sim::ModelInfo excluded;
                      excluded.feedExcluded = true;
                      w.models.define(kOtherCarcassModel, excluded);
                      w.entities.player().carrying = w.entities.addPed(
                          sim::Ped().model(kOtherCarcassModel).animal(testing::kDeerType));
                    },
                    true},
        CarcassCase{"excludedModelNotCarried",
                    [](sim::World& w, int32_t c) {
                      // The mirror image of the row two above: now the candidate has the excluded
                      // model and the player holds an ordinary deer. Judging the carried entity
                      // instead of the candidate would get both rows wrong.
                      sim::ModelInfo excluded;
                      excluded.feedExcluded = true;
                      w.models.define(kOtherCarcassModel, excluded);
                      w.entities.get(c).model = kOtherCarcassModel;
                      w.entities.player().carrying = w.entities.addPed(
                          sim::Ped().model(testing::kDeerModel).animal(testing::kDeerType));
                    },
                    false}),
    testing::CaseName());

struct FeedCase {
  const char* name;
  bool refused;
  bool fed;
};

void PrintTo(const FeedCase& c, std::ostream* os) {
  *os << c.name;
}

class FeedItemTest : public CompanionBehaviorTest,
                     public ::testing::WithParamInterface<FeedCase> {};

// Item and icon are hashed from different names, with the words in another order, so the icon is
// passed separately and cannot be taken from the item.
constexpr uint32_t kMeat = sim::joaat("PROVISION_GAME_MEAT");
constexpr uint32_t kMeatIcon = sim::joaat("provision_meat_game");

TEST_P(FeedItemTest, PatsWaitsThreeSecondsAndRemovesOnlyWhenTheGameSaysSo) {
  const FeedCase& c = GetParam();
  // A refusal arrives as a 64-bit answer with a zero low half and bits set in the high half.
  // Testing the whole value would read it as a yes and take the item away.
  world.interactions.refuseAll = c.refused;
  world.inventories.give(sim::kPlayerInventory, kMeat, 2);
  // Starts as the wrong answer, so the check below depends on what feedItem returns.
  bool fed = !c.fed;
  uint64_t startedMs = 0;
  uint64_t checkedMs = 0;
  script.run([&] {
    startedMs = game.gameTimeMs();
    fed = behavior.feedItem(kMeat, kMeatIcon);
  });
  EXPECT_EQ(fed, c.fed);
  // The patting is started in both rows; whether it was accepted is found out only by the later
  // check.
  ASSERT_EQ(world.interactions.started.size(), 1u);
  const sim::Interaction& patting = world.interactions.started[0];
  EXPECT_EQ(patting.ped, sim::kPlayerPedHandle);
  EXPECT_EQ(patting.target, dog);
  EXPECT_EQ(patting.interaction, sim::joaat("Interaction_Dog_Patting"));
  EXPECT_EQ(patting.arg4, 1);
  // The game is asked once, after the wait. The frame of that call, converted to milliseconds,
  // must lie at least 3000 ms after the start and no more than about one frame later.
  ASSERT_EQ(callsOf(native::_IS_ANIMAL_INTERACTION_RUNNING).size(), 1u);
  checkedMs = callsOf(native::_IS_ANIMAL_INTERACTION_RUNNING)[0].frame * game.frameMs();
  EXPECT_GE(checkedMs - startedMs, 3000u);
  EXPECT_LT(checkedMs - startedMs, 3000u + 34u);
  // Of the two pieces, one goes, with a notification, when the patting is confirmed. After a
  // refusal both stay and nothing is shown.
  EXPECT_EQ(world.inventories.count(sim::kPlayerInventory, kMeat), c.fed ? 1 : 2);
  EXPECT_EQ(world.inventories.notifications.size(), c.fed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, FeedItemTest,
                         ::testing::Values(FeedCase{"taken", false, true},
                                           // Only the low half says no; the high half is set.
                                           FeedCase{"refused", true, false}),
                         testing::CaseName());

// PlayerStuck and DogStuck each hold up one of the two waits, and the meal fails. A dictionary
// that does not load is no reason to fail.
struct MealCase {
  const char* name;
  enum { FullRoad, PlayerStuck, DogStuck, DictionaryNeverLoads } road;
  bool ate;
};

void PrintTo(const MealCase& c, std::ostream* os) {
  *os << c.name;
}

class EatCarcassTest : public CompanionBehaviorTest,
                       public ::testing::WithParamInterface<MealCase> {};

constexpr const char* kEatingDictionary = "amb_creature_mammal@world_dog_eating_ground@idle_a";

TEST_P(EatCarcassTest, SetsTheCarcassDownAndTheDogEatsAndHealsOrGivesUpSilently) {
  const MealCase& c = GetParam();
  // The dog 2 north of the player, facing west; the player carries a deer.
  entity(dog).heading = 90.0f;
  // Health starts well below the maximum so that healing, or its absence, shows in the result.
  entity(dog).health = 40;
  entity(dog).maxHealth = 150;
  const int32_t carcass = addDeer(0.0f, 0.3f);
  entity(carcass).dead = true;
  world.entities.player().carrying = carcass;
  if (c.road == MealCase::PlayerStuck) {
    world.entities.player().stuck = true;
  } else if (c.road == MealCase::DogStuck) {
    entity(dog).stuck = true;
  } else if (c.road == MealCase::DictionaryNeverLoads) {
    world.animations.neverLoads(kEatingDictionary);
  }
  bool ate = !c.ate;
  uint64_t startedMs = 0;
  uint64_t returnedMs = 0;
  // eatCarcass keeps the script waiting until it succeeds or gives up, so the whole course lies
  // within this run. The limit of 1000 frames is about 33 s of game time.
  script.run(
      [&] {
        startedMs = game.gameTimeMs();
        ate = behavior.eatCarcass(playerPed);
        returnedMs = game.gameTimeMs();
      },
      1000);
  EXPECT_EQ(ate, c.ate);

  // The order to set the carcass down is given in each row, even where the player is stuck; there
  // it is the wait afterwards that fails.
  const std::vector<sim::TracedCall> setDowns = callsOf(native::TASK_PLACE_CARRIED_ENTITY_AT_COORD);
  ASSERT_EQ(setDowns.size(), 1u);
  EXPECT_EQ(setDowns[0].args[0], 0u) << "a step of the player's sequence";
  EXPECT_EQ(setDowns[0].args[1], static_cast<uint32_t>(carcass));
  // Heading 90 faces west, toward negative x, so from the dog at (0, 2) a point 1.5 ahead is
  // (-1.5, 2).
  EXPECT_EQ(setDowns[0].args[2], floatBits(-1.5f)) << "1.5 in front of the dog";
  EXPECT_EQ(setDowns[0].args[3], floatBits(2.0f));
  EXPECT_EQ(setDowns[0].args[5], floatBits(2.0f)) << "the float the game's scripts pass";
  EXPECT_EQ(setDowns[0].args[6], 1u);
  EXPECT_EQ(world.activity.openSequences(), 0u);

  // The compliment and the bark come once the player is free of the sequence and before the dog
  // has arrived. They are therefore heard in the DogStuck row as well and are missing only where
  // the player is stuck.
  const bool playerDone = c.road != MealCase::PlayerStuck;
  EXPECT_EQ(world.activity.speech.size(), playerDone ? 1u : 0u);
  EXPECT_EQ(world.activity.sounds.size(), playerDone ? 1u : 0u);
  if (playerDone) {
    EXPECT_EQ(world.activity.speech[0].line, "HORSE_BIG_COMPLIMENT_HIGH_MALE");
    EXPECT_EQ(world.activity.sounds[0].sound, "BARK_HAPPY");
    EXPECT_EQ(world.entities.player().carrying, 0);
    EXPECT_NEAR(entity(carcass).position.x, -1.5f, 1e-5);
  } else {
    // The first bound: 200 ms, then at most until the stopwatch reads 5 s.
    EXPECT_GE(returnedMs - startedMs, 200u + 4000u);
    // In numbers, the wait must last between 4200 and 5234 ms, where the last 34 ms allow for one
    // frame.
    EXPECT_LE(returnedMs - startedMs, 200u + 5000u + 34u);
  }
  if (c.road == MealCase::DogStuck) {
    // The second bound, counted from the go-to order on.
    const uint64_t orderedMs = world.activity.speech[0].frame * game.frameMs();
    // The compliment falls in the same tick as the go-to order, so its frame serves as the start
    // of this second wait.
    EXPECT_GE(returnedMs - orderedMs, 4000u);
    EXPECT_LE(returnedMs - orderedMs, 5000u + 34u);
  }
  // Animation, healing and the mark on the carcass go together. A failed attempt leaves no play,
  // the health at 40 and the mark at -1, even if the carcass already lies on the ground.
  EXPECT_EQ(world.animations.plays.size(), c.ate ? 1u : 0u);
  EXPECT_EQ(entity(dog).health, c.ate ? 150 : 40);
  EXPECT_EQ(entity(carcass).afterMealMark, c.ate ? 0 : -1);
  if (c.ate) {
    EXPECT_EQ(world.animations.plays[0].clip, "idle_a");
    EXPECT_EQ(world.animations.plays[0].durationMs, 15000);
    const std::vector<sim::TracedCall> maxHealth = callsOf(native::GET_ENTITY_MAX_HEALTH);
    ASSERT_EQ(maxHealth.size(), 1u);
    EXPECT_EQ(maxHealth[0].args[1], 0u);
    // Eating requires the dog to have come up to the carcass, not just to have been sent there.
    EXPECT_LE(distance(dog, carcass), 0.8f);
  }
}

// In the dictionaryNeverLoads row the wait for the dictionary has to give up by itself. The
// animation is requested anyway and the dog is healed, so the meal counts as eaten.
INSTANTIATE_TEST_SUITE_P(
    Roads, EatCarcassTest,
    ::testing::Values(MealCase{"fullRoad", MealCase::FullRoad, true},
                      MealCase{"playerNeverLeavesTheSequence", MealCase::PlayerStuck, false},
                      MealCase{"dogNeverReachesTheCarcass", MealCase::DogStuck, false},
                      MealCase{"dictionaryNeverLoads", MealCase::DictionaryNeverLoads, true}),
    testing::CaseName());

}  // namespace
}  // namespace bm
