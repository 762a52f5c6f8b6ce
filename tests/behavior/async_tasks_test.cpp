/*
 * Exercises the companion dog's tasks that run over many ticks (tracking, waiting outside,
 * warning) in a simulated world, together with the function that drives them. A task is built
 * inside script.run, because its constructor already gives the dog the first orders; a callback
 * then hands the owning pointer to driveCompanionTask on each tick. The drive empties that pointer
 * when a task ends, so a null pointer is how the tests notice the end. Time limits are checked in
 * simulated time, about 33 ms to a frame. The drive's own order of calls is tested apart from the
 * world, with a task that logs what it is asked.
 */
#include "behavior/async_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "behavior/ped_orders.h"
#include "behavior/speech.h"
#include "tests/support/behavior_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/dog_scenarios.h"
#include "world/game_names.h"

namespace bm {
namespace {

using testing::BehaviorTest;
using testing::floatBits;

using testing::kGrowl;
using testing::kSitting;
using testing::kSniffing;

// Puts the dog at the origin, where the player stands too, so a target's coordinates give its
// distance directly and the leash is measured from the same point.
class TrackTest : public BehaviorTest {
 protected:
  TrackTest() { entity(dog).position = sim::Position{0.0f, 0.0f, 0.0f}; }

  // The constructor plans the first leg at once, so tests can read the dog's steps right after
  // this call, before any drive. The 50 is the leash, the distance from the player at which the
  // task fails.
  void start(int32_t target) {
    script.run([&] { task = std::make_unique<TrackEntityAsyncTask>(dog, target, 50.0f); });
  }
  // The callback reads the member anew on each tick, so it may stay registered after the drive has
  // emptied the pointer: driving a null task does nothing.
  void driveEachTick() {
    script.eachTick([this] { driveCompanionTask(task); });
  }
  // A tracking task clears the dog's tasks when it fails and not when it is done, so zero after
  // the end means success.
  int clears() { return activity(dog).clearedTasks; }

  std::unique_ptr<AsyncCompanionTask> task;
};

// The number of steps tells the two forms of a leg apart: three for the far form, two for the near
// one, whose waypoint stays at its default and is not compared.
struct LegCase {
  const char* name;
  sim::Position target;
  std::vector<std::string> steps;
  sim::Position waypoint;  // of the far form
};

// GoogleTest finds this overload through the parameter's namespace and prints the name when a case
// fails; without it the report would show the raw bytes of the struct.
void PrintTo(const LegCase& c, std::ostream* os) {
  *os << c.name;
}

// The leading colons are needed: inside bm, plain testing means the project's own support
// namespace with the fixture and CaseName, not GoogleTest's.
class TrackLegTest : public TrackTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(TrackLegTest, PlansTheLegForTheDistance) {
  const LegCase& c = GetParam();
  const int32_t deer = addDeer(c.target.x, c.target.y);
  start(deer);

  // An ASSERT, because the checks below index into the steps and would read past the end if the
  // leg had another shape.
  ASSERT_EQ(stepKinds(dog), c.steps);
  EXPECT_EQ(world.activity.openSequences(), 0u) << "the leg's sequence is released";
  const std::vector<sim::PedTask>& steps = activity(dog).sequenceSteps;
  if (c.steps.size() == 3) {
    EXPECT_EQ(steps[0].scenario, kSniffing);
    EXPECT_EQ(steps[0].durationMs, 2000);
    EXPECT_EQ(steps[1].durationMs, 1500);
    // The dog turns toward the same point it then walks to, so both steps are held against one
    // waypoint. The tolerance covers float rounding.
    for (const sim::PedTask* step : {&steps[1], &steps[2]}) {
      EXPECT_NEAR(step->point.x, c.waypoint.x, 1e-4);
      EXPECT_NEAR(step->point.y, c.waypoint.y, 1e-4);
    }
    const std::vector<uint64_t>& goTo = steps[2].args;
    // Ped 0 marks a step recorded into a sequence. Floats travel as bit patterns in 64-bit slots,
    // so they are compared through floatBits; a value converted to an integer would not match.
    // Slot 5 is the time limit in milliseconds.
    EXPECT_EQ(goTo[0], 0u);
    EXPECT_EQ(goTo[4], floatBits(1.5f));
    EXPECT_EQ(goTo[5], 12000u);
    EXPECT_EQ(goTo[6], floatBits(1.0f));
    EXPECT_EQ(goTo[7], 0u);
    EXPECT_EQ(goTo[8], floatBits(0.0f));
  } else {
    EXPECT_EQ(steps[0].target, deer);
    EXPECT_EQ(steps[0].durationMs, 2000);
    EXPECT_EQ(steps[1].target, deer);
    // Minus one sets no time limit for the look; the length of a near leg comes from the 2000 ms
    // of the turn.
    EXPECT_EQ(steps[1].durationMs, -1);
  }
}

const std::vector<std::string> kFarLeg = {"scenario", "turnToPoint", "goTo"};
const std::vector<std::string> kNearLeg = {"turnToEntity", "look"};

// The dog stops 15 short of the target but walks at most 32 per leg. At 60 the direction is (0.6,
// 0.8) and min(45, 32) = 32 gives (19.2, 25.6). The rows at 18 and 18.5 bracket the switch between
// the forms, with 18 itself still near.
INSTANTIATE_TEST_SUITE_P(Distances, TrackLegTest,
                         ::testing::Values(
                             // 60 away: the leg is capped at 32 along the line to the target.
                             LegCase{"at60", {36.0f, 48.0f, 0.0f}, kFarLeg, {19.2f, 25.6f, 0.0f}},
                             // 40 away: min(25, 32), so the waypoint lies 15 short of the target.
                             LegCase{"at40", {24.0f, 32.0f, 0.0f}, kFarLeg, {15.0f, 20.0f, 0.0f}},
                             LegCase{
                                 "justOverNear", {0.0f, 18.5f, 0.0f}, kFarLeg, {0.0f, 3.5f, 0.0f}},
                             LegCase{"at18", {0.0f, 18.0f, 0.0f}, kNearLeg, {}},
                             LegCase{"at16", {0.0f, 16.0f, 0.0f}, kNearLeg, {}}),
                         testing::CaseName());

TEST_F(TrackTest, NearLegIsPlannedAgainUntilWithinFifteen) {
  // 16 away and coming slowly closer: only the turn-and-look leg, again
  // each time it has ended, until the distance drops below 15.
  const int32_t deer = world.entities.addPed(sim::Ped()
                                                 .model(testing::kDeerModel)
                                                 .animal(testing::kDeerType)
                                                 .at(0.0f, 16.0f)
                                                 .walking(0.0f, -0.1f));
  start(deer);
  driveEachTick();
  ASSERT_TRUE(script.runUntil([&] { return task == nullptr; }, 600));

  // At 0.1 a second the deer needs ten seconds from 16 to 15. Waiting for the end of a leg could
  // cost two more seconds, or 0.2 units, so the narrow window shows that the distance is checked
  // while a leg is still running.
  EXPECT_LT(distance(dog, deer), 15.01f);
  EXPECT_GT(distance(dog, deer), 14.9f);
  EXPECT_GE(world.activity.sequencesOpened, 5) << "about one leg per 2 s of the 10 s";
  EXPECT_EQ(callsOf(native::TASK_FOLLOW_NAV_MESH_TO_COORD).size(), 0u);
  EXPECT_EQ(clears(), 0) << "done, not failed";
  EXPECT_EQ(entity(dog).position.y, 0.0f) << "the near leg does not move the dog";
}

TEST_F(TrackTest, FollowsAMovingTargetLegByLegUntilDone) {
  // A deer far ahead that wanders toward the player's side; the dog closes
  // in on it leg by leg.
  const int32_t deer = world.entities.addPed(sim::Ped()
                                                 .model(testing::kDeerModel)
                                                 .animal(testing::kDeerType)
                                                 .at(40.0f, 60.0f)
                                                 .walking(-1.0f, -0.5f));
  start(deer);
  driveEachTick();
  ASSERT_TRUE(script.runUntil([&] { return task == nullptr; }, 3000));

  EXPECT_LT(distance(dog, deer), 15.0f);
  // The deer starts about 72 away and a leg covers at most 32, so one leg cannot be enough.
  EXPECT_GE(world.activity.sequencesOpened, 2);
  EXPECT_GT(entity(dog).position.y, 20.0f) << "the dog walked the legs";
  EXPECT_EQ(clears(), 0) << "done, not failed";
  EXPECT_EQ(world.activity.openSequences(), 0u);
}

TEST_F(TrackTest, LegEndsAtItsWaypointAndTheNextStartsFromThere) {
  const int32_t deer = addDeer(0.0f, 60.0f);
  start(deer);
  driveEachTick();
  // Sniff 2 s, turn 1.5 s, then 32 units at the leg's pace.
  ASSERT_TRUE(script.runUntil([&] { return world.activity.sequencesOpened == 2; }, 1000));
  EXPECT_NEAR(entity(dog).position.y, 32.0f, 0.1f);
  // Sniffing and turning take 2000 + 1500 = 3500 ms before the walk begins, and the walk may last
  // 12000 ms. An end between the two bounds shows that reaching the waypoint finished the leg, not
  // the timeout.
  EXPECT_GT(game.gameTimeMs(), 3500u);
  EXPECT_LT(game.gameTimeMs(), 3500u + 12000u) << "arrived before the time limit";
  // The second leg: min(28 - 15, 32) = 13 further.
  EXPECT_NEAR(activity(dog).sequenceSteps[2].point.y, 45.0f, 0.01f);
}

struct LeashCase {
  const char* name;
  float dogY;
  bool fails;
};

void PrintTo(const LeashCase& c, std::ostream* os) {
  *os << c.name;
}

class LeashTest : public TrackTest, public ::testing::WithParamInterface<LeashCase> {};

// hasFailed has a side effect: each call that answers true clears the dog's tasks again. Two
// direct calls make 2 clearings, and the one from the drive makes 3. The deer at 120 is at least
// 50 from the dog in each row, so the task cannot count as done first.
TEST_P(LeashTest, FailsAtTheLeashAndClearsTheDogsTasksEachTime) {
  const LeashCase& c = GetParam();
  entity(dog).position.y = c.dogY;
  const int32_t deer = addDeer(0.0f, 120.0f);
  start(deer);
  bool first = false;
  bool second = false;
  script.run([&] {
    first = task->hasFailed();
    second = task->hasFailed();
  });
  EXPECT_EQ(first, c.fails);
  EXPECT_EQ(second, c.fails);
  EXPECT_EQ(clears(), c.fails ? 2 : 0);

  // Driven, a failed task is dropped after one clearing; a running one stays.
  script.run([&] { driveCompanionTask(task); });
  EXPECT_EQ(task == nullptr, c.fails);
  EXPECT_EQ(clears(), c.fails ? 3 : 0);
  if (!c.fails) {
    EXPECT_EQ(stepKinds(dog), (std::vector<std::string>{"scenario", "turnToPoint", "goTo"}));
  }
}

// The leash includes its limit: a dog exactly 50 from the player fails, one at 49.9 goes on.
INSTANTIATE_TEST_SUITE_P(Distances, LeashTest,
                         ::testing::Values(LeashCase{"atTheLeash", 50.0f, true},
                                           LeashCase{"justInside", 49.9f, false},
                                           LeashCase{"beyond", 70.0f, true}),
                         testing::CaseName());

TEST_F(TrackTest, PlayerWalkingAwayEndsTheTrackingAtTheLeash) {
  // The deer walks east, the player south: the dog is dropped as soon as it
  // is 50 from the player.
  const int32_t deer = world.entities.addPed(sim::Ped()
                                                 .model(testing::kDeerModel)
                                                 .animal(testing::kDeerType)
                                                 .at(0.0f, 60.0f)
                                                 .walking(1.0f, 0.0f));
  entity(sim::kPlayerPedHandle).velocity = sim::Position{0.0f, -1.0f, 0.0f};
  start(deer);
  float atDrop = 0.0f;
  script.eachTick([&] {
    driveCompanionTask(task);
    // The distance is taken in the tick in which the drive empties the pointer; the comparison
    // with zero keeps later ticks from overwriting it.
    if (task == nullptr && atDrop == 0.0f) {
      atDrop = distance(dog, sim::kPlayerPedHandle);
    }
  });
  ASSERT_TRUE(script.runUntil([&] { return task == nullptr; }, 3000));
  EXPECT_GE(atDrop, 50.0f);
  EXPECT_LT(atDrop, 50.2f) << "in the first tick at the leash";
  EXPECT_EQ(clears(), 1);
  EXPECT_GT(distance(dog, deer), 15.0f);
}

TEST_F(TrackTest, TargetThatDiesFailsTheTask) {
  const int32_t deer = addDeer(0.0f, 40.0f);
  start(deer);
  driveEachTick();
  game.runFrames(30);
  ASSERT_NE(task, nullptr);
  const float walked = entity(dog).position.y;
  // The deer dies between two frames, and the next drive must already fail the task and clear the
  // dog once.
  entity(deer).dead = true;
  game.runFrames(1);
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(clears(), 1);
  game.runFrames(60);
  EXPECT_EQ(entity(dog).position.y, walked) << "the cleared dog stays where it was";
}

class WaitOutsideTest : public BehaviorTest {
 protected:
  std::unique_ptr<AsyncCompanionTask> task;
};

TEST_F(WaitOutsideTest, SitsUntilThePlayerComesOutThenFinishEndsTheWait) {
  // The player has to be inside before the first drive, since the wait is over as soon as a drive
  // finds the player outside.
  entity(sim::kPlayerPedHandle).inInterior = true;
  script.run([&] { task = std::make_unique<WaitOutsideInteriorAsyncTask>(dog, playerPed); });
  EXPECT_EQ(scenarioOf(dog), kSitting);
  // Sitting has no time limit of its own, so the dog stays down until finish ends its tasks.
  EXPECT_EQ(activity(dog).order->durationMs, -1);

  uint64_t endedAtFrame = 0;
  script.eachTick([&] {
    driveCompanionTask(task);
    if (task == nullptr && endedAtFrame == 0) {
      endedAtFrame = game.frame();
    }
  });
  // The change is due 200 frames from here. The first 199 leave the dog seated and the next two
  // cover the change, which the drive must notice in the same frame.
  const uint64_t leaves = game.frame() + 200;
  world.changes.at(leaves, [](sim::World& w) { w.entities.player().inInterior = false; });
  game.runFrames(199);
  EXPECT_NE(task, nullptr);
  EXPECT_EQ(scenarioOf(dog), kSitting) << "still seated after six and a half seconds";
  EXPECT_EQ(activity(dog).endedTasks, 0);

  game.runFrames(2);
  EXPECT_EQ(endedAtFrame, leaves) << "the first tick after the player left";
  EXPECT_EQ(activity(dog).endedTasks, 1);
  EXPECT_EQ(scenarioOf(dog), 0u);
}

// Holds the event that ends a warning and the earliest game time at which it may be noticed; the
// test grants about one frame more.
struct WarnCase {
  const char* name;
  enum { FullDuration, TargetDies, PlayerWalksAway } end;
  uint64_t endsAfterMs;  // of game time from the start
};

void PrintTo(const WarnCase& c, std::ostream* os) {
  *os << c.name;
}

class WarnTest : public BehaviorTest, public ::testing::WithParamInterface<WarnCase> {
 protected:
  std::unique_ptr<AsyncCompanionTask> task;
};

TEST_P(WarnTest, EndsOnItsConditionsWithBothClosingNativesTwiceInThatTick) {
  const WarnCase& c = GetParam();
  const int32_t wolf = addDeer(0.0f, 12.0f);
  script.run([&] {
    task =
        std::make_unique<WarnAsyncTask>(dog, wolf, 3000, nameHash("WORLD_ANIMAL_DOG_BARK_GROWL"));
  });
  const uint64_t startMs = game.gameTimeMs();
  EXPECT_EQ(world.activity.lookTarget(dog, startMs), wolf);
  EXPECT_EQ(stepKinds(dog), (std::vector<std::string>{"turnToEntity", "scenario"}));
  EXPECT_EQ(activity(dog).sequenceSteps[0].durationMs, 1000);
  EXPECT_EQ(activity(dog).sequenceSteps[1].durationMs, 3000);

  uint64_t endedAtMs = 0;
  uint64_t endedAtFrame = 0;
  script.eachTick([&] {
    driveCompanionTask(task);
    if (task == nullptr && endedAtMs == 0) {
      endedAtMs = game.gameTimeMs();
      endedAtFrame = game.frame();
    }
  });
  if (c.end == WarnCase::TargetDies) {
    world.changes.at(game.frame() + 45,
                     [wolf](sim::World& w) { w.entities.get(wolf).dead = true; });
  } else if (c.end == WarnCase::PlayerWalksAway) {
    entity(sim::kPlayerPedHandle).velocity = sim::Position{0.0f, -5.0f, 0.0f};
  }
  game.runFrames(1);
  EXPECT_EQ(scenarioOf(dog), 0u) << "turning first";
  // Together with the frame before, these make 41 frames or about 1350 ms: past the turn of 1000
  // ms and well inside the growl.
  game.runFrames(40);
  if (c.end == WarnCase::FullDuration) {
    EXPECT_EQ(scenarioOf(dog), kGrowl);
  }
  ASSERT_TRUE(script.runUntil([&] { return task == nullptr; }, 300));

  EXPECT_GE(endedAtMs - startMs, c.endsAfterMs);
  EXPECT_LT(endedAtMs - startMs, c.endsAfterMs + 34) << "in the next tick";
  // A true answer from isDone calls both closing natives, and the drive asks twice in the last
  // tick, which makes 2 x 2 = 4 calls. A call from an earlier frame fails the test, so a negative
  // answer must leave the dog's tasks and look alone.
  std::size_t endsInThatTick = 0;
  for (sim::Hash hash : {native::CLEAR_PED_TASKS, native::TASK_CLEAR_LOOK_AT}) {
    for (const sim::TracedCall& call : callsOf(hash)) {
      EXPECT_EQ(call.frame, endedAtFrame);
      ++endsInThatTick;
    }
  }
  EXPECT_EQ(endsInThatTick, 4u) << "isDone answers inside isRunning and again";
  EXPECT_EQ(activity(dog).clearedLooks, 2);
  EXPECT_EQ(world.activity.lookTarget(dog, game.gameTimeMs()), 0);
}

// The full length is the turn of 1000 ms plus the growl of 3000 ms. Death comes after 45 frames,
// or 1485 ms. After 1600 ms the player is 2 + 5 x 1.6 = 10 units from the dog, the distance that
// ends the warning.
INSTANTIATE_TEST_SUITE_P(
    Ends, WarnTest,
    ::testing::Values(WarnCase{"fullDuration", WarnCase::FullDuration, 4000},
                      WarnCase{"targetDies", WarnCase::TargetDies, 45 * 33},
                      // The player runs off at 5 units/s from 2 behind the dog.
                      WarnCase{"playerWalksAway", WarnCase::PlayerWalksAway, 1600}),
    testing::CaseName());

// A stand-in task that records what the drive asks of it.
struct Calls {
  // A task and its successor write to the same log, in call order; the prefix tells them apart.
  std::vector<std::string> log;
  int destroyed = 0;
};

// Gives fixed answers and calls no natives, so the drive can be tested without a script or a
// world. It writes to Calls even while being destroyed, so the log must outlive the task and its
// successor.
class ScriptedTask final : public AsyncCompanionTask {
 public:
  ScriptedTask(Calls& calls, std::string name, bool done, bool failed, bool hasSuccessor)
      : AsyncCompanionTask(1),
        calls_(calls),
        name_(std::move(name)),
        done_(done),
        failed_(failed),
        hasSuccessor_(hasSuccessor) {}
  ~ScriptedTask() override { ++calls_.destroyed; }
  void update() override { calls_.log.push_back(name_ + ".update"); }
  bool isDone() override {
    calls_.log.push_back(name_ + ".isDone");
    return done_;
  }
  bool hasFailed() override {
    calls_.log.push_back(name_ + ".hasFailed");
    return failed_;
  }
  std::unique_ptr<AsyncCompanionTask> finish() override {
    calls_.log.push_back(name_ + ".finish");
    if (!hasSuccessor_) {
      return nullptr;
    }
    return std::make_unique<ScriptedTask>(calls_, "next", false, false, false);
  }

 private:
  Calls& calls_;
  std::string name_;
  bool done_;
  bool failed_;
  bool hasSuccessor_;
};

struct DriveCase {
  const char* name;
  bool done;
  bool failed;
  bool hasSuccessor;
  std::vector<std::string> log;
  int destroyed;
  bool successorRuns;
};

void PrintTo(const DriveCase& c, std::ostream* os) {
  *os << c.name;
}

class DriveTest : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveTest, OneTickOfTheDrive) {
  const DriveCase& c = GetParam();
  // Declared before the task so that it is destroyed after it; the task's destructor still counts
  // here.
  Calls calls;
  std::unique_ptr<AsyncCompanionTask> task =
      std::make_unique<ScriptedTask>(calls, "task", c.done, c.failed, c.hasSuccessor);
  driveCompanionTask(task);
  EXPECT_EQ(calls.log, c.log);
  EXPECT_EQ(calls.destroyed, c.destroyed);
  // The pointer stays set in two cases: the task is still running, or finish handed over a
  // successor.
  EXPECT_EQ(task != nullptr, c.successorRuns || (!c.done && !c.failed));
  // A successor is not driven in the tick that created it. It has no entry in the first log, and a
  // second drive is needed to reach its update.
  if (c.successorRuns) {
    calls.log.clear();
    driveCompanionTask(task);
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"next.isDone", "next.hasFailed", "next.update"}));
  }
}

// The drive asks isDone, then hasFailed, and updates the task if both say no. Otherwise it asks
// isDone once more to choose between finish and dropping the task. The failed row could offer a
// successor, yet finish is not called and the pointer ends up null.
INSTANTIATE_TEST_SUITE_P(
    States, DriveTest,
    ::testing::Values(DriveCase{"running",
                                false,
                                false,
                                false,
                                {"task.isDone", "task.hasFailed", "task.update"},
                                0,
                                false},
                      DriveCase{"doneIsAskedAgainThenFinished",
                                true,
                                false,
                                false,
                                {"task.isDone", "task.isDone", "task.finish"},
                                1,
                                false},
                      DriveCase{"doneWithASuccessor",
                                true,
                                false,
                                true,
                                {"task.isDone", "task.isDone", "task.finish"},
                                1,
                                true},
                      DriveCase{"failedIsDroppedWithoutFinish",
                                false,
                                true,
                                true,
                                {"task.isDone", "task.hasFailed", "task.isDone"},
                                1,
                                false}),
    testing::CaseName());

TEST(DriveNoneTest, NoTaskIsNothing) {
  std::unique_ptr<AsyncCompanionTask> task;
  driveCompanionTask(task);
  EXPECT_EQ(task, nullptr);
}

// Destruction calls no native, so the dog keeps its last orders. Code that drops a task early has
// to give the dog a new order if the leg should stop.
TEST_F(TrackTest, DestroyingATaskLeavesTheGameAlone) {
  const int32_t deer = addDeer(0.0f, 60.0f);
  start(deer);
  const std::size_t calls = game.trace().size();
  task.reset();
  EXPECT_EQ(game.trace().size(), calls);
  game.runFrames(60);
  EXPECT_EQ(stepKinds(dog), (std::vector<std::string>{"scenario", "turnToPoint", "goTo"}))
      << "the dog goes on with its leg";
}

}  // namespace
}  // namespace bm
