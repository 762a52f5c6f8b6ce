/*
 * Drives the companion manager tick by tick through a simulated game and checks how it deals with
 * events, whistles, tasks, targets and a failing step. A test prepares settings and world state,
 * lets companionAt() restore a dog from a saved record, then posts events and ticks. Results are
 * read back from the traced native calls, the log, the help texts and the manager's own fields.
 * Settings must be in place before companionAt(), because that starts the plug-in, and a posted
 * event is handled in the next tick. giveTask() hands the manager a scripted task, so that a test
 * can see when the manager lets go of it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using testing::joaat;
using ::testing::Not;

// A task whose answers the test sets; counts how it is driven. Its flag is
// shared, not a test's local: a task the test leaves with the companion is
// destroyed when the next start-up replaces the manager.
struct ScriptedTask final : AsyncCompanionTask {
  ScriptedTask(int32_t ped, std::shared_ptr<bool> destroyed)
      : AsyncCompanionTask(ped), destroyed_(std::move(destroyed)) {}
  // The flag turns true at the moment the manager lets go of the task, whatever the reason. A null
  // flag is allowed for a task whose end no test watches.
  ~ScriptedTask() override {
    if (destroyed_ != nullptr) {
      *destroyed_ = true;
    }
  }
  void update() override { ++updates; }
  bool isDone() override { return done; }
  bool hasFailed() override { return failed; }
  // Ownership of the follow-up moves to the caller, so a second call would return null.
  std::unique_ptr<AsyncCompanionTask> finish() override { return std::move(followUp); }

  // The manager asks for these through isDone() and hasFailed(); a test flips them between ticks
  // through the reference that giveTask() returns.
  bool done = false;
  bool failed = false;
  int updates = 0;
  std::unique_ptr<AsyncCompanionTask> followUp;

 private:
  std::shared_ptr<bool> destroyed_;
};

class ManagerTest : public testing::CompanionTest {
 protected:
  // A companion at (0, y) from a saved record, after its first tick.
  // held: the dog stays where it is put rather than close in on the player, as a member of the
  // player's group does.
  int32_t companionAt(float y, bool held = false) {
    // The record has to be there before start(), which restores the dog from it; dog stays unset
    // for the helpers until then.
    dogRecord = testing::huskyRecord("Rex");
    start();
    dog = manager().companionPed;
    // The restored dog starts out near the player, so it is moved afterwards. The tick that
    // follows lets the manager measure the new distance, which inWhistleRange and the event
    // handling rely on.
    entity(dog).position = sim::Position{0.0f, y, 0.0f};
    entity(dog).stuck = held;
    tick();
    return dog;
  }
  // Needs companionAt() first, since the task is built for dog. Any task the manager already holds
  // is destroyed by the assignment. The returned reference is valid only until the manager drops
  // the task, so a test that expects a drop must watch the shared flag instead.
  ScriptedTask& giveTask(std::shared_ptr<bool> destroyed = nullptr) {
    auto task = std::make_unique<ScriptedTask>(dog, std::move(destroyed));
    ScriptedTask& ref = *task;
    manager().currentTask = std::move(task);
    return ref;
  }
  // Counts lines equal to the whole text; a line that merely contains it does not count.
  int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

// Shot animals.

struct ShotCase {
  const char* name;
  float distance;
  bool marked;
};

class ShotAnimalTest : public ManagerTest, public ::testing::WithParamInterface<ShotCase> {
 protected:
  // Places the deer on the x axis, with the player at the origin, so distance is its distance from
  // the player. The killer defaults to the player, the one case that may be marked.
  int32_t deadDeerAt(float distance, int32_t killer = sim::kPlayerPedHandle) {
    const int32_t deer = world.entities.addPed(
        sim::Ped().model(testing::kDeerModel).animal(testing::kDeerType).at(distance, 0).dead());
    world.companion.killers[deer] = killer;
    return deer;
  }
};

// The distance counts from the player, not from the dog. With the dog still at (0, 3), a deer at
// 19.99 would be sqrt(19.99² + 3²) = 20.21 from it and wrongly in range, and one at 70 would be
// 70.06 away and wrongly out.
TEST_P(ShotAnimalTest, MarksWithinTheFetchRangeBothEndsIncluded) {
  companionAt(3.0f);
  postGameEvent("EVENT_SHOT_FIRED_BULLET_IMPACT", {deadDeerAt(GetParam().distance)});
  tick();
  EXPECT_EQ(count(log(), "tutorial seen: fetch"), GetParam().marked ? 1 : 0);
  EXPECT_EQ(calls(native::TASK_FOLLOW_NAV_MESH_TO_COORD), GetParam().marked ? 1u : 0u)
      << "the dog is sent to it";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotAnimalTest,
                         ::testing::Values(ShotCase{"below_min", 19.99f, false},
                                           ShotCase{"at_min", 20.0f, true},
                                           ShotCase{"inside", 40.0f, true},
                                           ShotCase{"at_max", 70.0f, true},
                                           ShotCase{"above_max", 70.01f, false}),
                         testing::CaseName());

// Each animal breaks one condition and lies at 40 units, inside the range, so distance cannot be
// what rules it out. Tests written with TEST_F borrow this fixture for deadDeerAt(); GetParam()
// must not be called in them, as they have no parameter.
TEST_F(ShotAnimalTest, OnlyADeadHarmlessAnimalThePlayerKilledIsMarked) {
  settingChanges["MarkHuntedAnimals"] = "1";
  companionAt(3.0f);
  const int32_t byOther = deadDeerAt(40.0f, 0x2FFF);
  const int32_t alive = deadDeerAt(40.0f);
  entity(alive).dead = false;
  const int32_t predator = deadDeerAt(40.0f);
  entity(predator).dangerous = true;
  const int32_t person = deadDeerAt(40.0f);
  entity(person).animal = false;
  for (int32_t shot : {byOther, alive, predator, person}) {
    postGameEvent("EVENT_SHOT_FIRED_BULLET_IMPACT", {shot});
    // One tick for each shot, so that every event is judged on its own.
    tick();
  }
  EXPECT_EQ(count(log(), "tutorial seen: fetch"), 0);
}

TEST_F(ShotAnimalTest, ABusyDogIgnoresAShotWithinWhistlingRangeButNotBeyond) {
  companionAt(3.0f);
  bool busy = false;
  direct([&] {
    manager().behavior->stay();  // a scenario task
    busy = manager().behavior->isBusyWithTask();
  });
  // Without this check an idle dog that ignored the shot for some other reason would pass as a
  // busy one.
  ASSERT_TRUE(busy);
  postGameEvent("EVENT_SHOT_FIRED_BULLET_IMPACT", {deadDeerAt(40.0f)});
  tick();
  EXPECT_EQ(calls(native::TASK_FOLLOW_NAV_MESH_TO_COORD), 0u) << "busy and within whistling range";
  entity(dog).position = sim::Position{0.0f, 120.0f, 0.0f};
  // The event pass uses the range measured in the tick before. Without this tick the second shot
  // would still be judged as within whistling range and ignored.
  tick();
  ASSERT_FALSE(manager().inWhistleRange);
  postGameEvent("EVENT_SHOT_FIRED_BULLET_IMPACT", {deadDeerAt(40.0f)});
  tick();
  // The trace has not been cleared since the start, so the one call covers both shots: none for
  // the first, one for the second.
  EXPECT_EQ(calls(native::TASK_FOLLOW_NAV_MESH_TO_COORD), 1u) << "busy but out of range";
}

// The deer is a valid one at 40 units, which is marked in the parameterised test, so the setting
// alone makes the difference.
TEST_F(ShotAnimalTest, NothingIsMarkedWithTheSettingOff) {
  settingChanges["MarkHuntedAnimals"] = "0";
  companionAt(3.0f);
  postGameEvent("EVENT_SHOT_FIRED_BULLET_IMPACT", {deadDeerAt(40.0f)});
  tick();
  EXPECT_EQ(count(log(), "tutorial seen: fetch"), 0);
}

// Whistle and range.

struct RangeCase {
  const char* name;
  float distance;
  bool inRange;
};

class WhistleRangeTest : public ManagerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(WhistleRangeTest, TheRangeIsStrictAndOutsideItTheWhistleGetsAHint) {
  // Held, because a dog that took even a small step towards the player would turn the 100.0 case
  // into one that is in range.
  companionAt(GetParam().distance, /*held=*/true);
  EXPECT_EQ(manager().inWhistleRange, GetParam().inRange);
  const auto dropped = std::make_shared<bool>(false);
  giveTask(dropped);
  whistleEvent();
  // Two ticks, because a help text posted during one tick may reach the game only in the next.
  tick(2);
  const bool hinted = count(helpTexts(), lang("tutorial.companion_out_of_whistling_range")) == 1;
  EXPECT_EQ(hinted, !GetParam().inRange);
  EXPECT_EQ(*dropped, GetParam().inRange) << "an answered whistle drops the task";
  // Only the follow order ends the dog's look-at.
  EXPECT_EQ(calls(native::TASK_CLEAR_LOOK_AT) != 0, GetParam().inRange) << "and the dog follows";
}

INSTANTIATE_TEST_SUITE_P(Cases, WhistleRangeTest,
                         ::testing::Values(RangeCase{"just_inside", 99.99f, true},
                                           RangeCase{"exactly_at_range", 100.0f, false}),
                         testing::CaseName());

struct InteriorCase {
  const char* name;
  const char* allowed;
  bool answered;
};

class InteriorWhistleTest : public ManagerTest,
                            public ::testing::WithParamInterface<InteriorCase> {};

TEST_P(InteriorWhistleTest, InsideAnInteriorTheSettingDecides) {
  // Set before companionAt(), which starts the plug-in.
  settingChanges["AllowEnteringInteriors"] = GetParam().allowed;
  companionAt(5.0f);
  player().inInterior = true;
  const auto dropped = std::make_shared<bool>(false);
  giveTask(dropped);
  whistleEvent();
  tick(2);
  // Indoors with the setting off the dog waits outside (its own reaction,
  // which replaces the task too) instead of following.
  EXPECT_EQ(calls(native::TASK_CLEAR_LOOK_AT) != 0, GetParam().answered);
  // True in both cases, so the lost task does not tell whether the whistle was answered; the
  // cleared look-at does.
  EXPECT_TRUE(*dropped);
  EXPECT_THAT(helpTexts(), Not(Contains(lang("tutorial.companion_out_of_whistling_range"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, InteriorWhistleTest,
                         ::testing::Values(InteriorCase{"not_allowed", "0", false},
                                           InteriorCase{"allowed", "1", true}),
                         testing::CaseName());

// The dog is out of range on purpose: an accepted whistle would then bring up the hint, so its
// absence shows that both events were ignored.
TEST_F(ManagerTest, AWhistleByAnotherPedOrWithoutDataIsIgnored) {
  companionAt(200.0f);
  const int32_t stranger = world.entities.addPed(sim::Ped().at(1, 1));
  whistleEvent(stranger);
  tick();
  postGameEvent("EVENT_PED_WHISTLE", {world.player.ped});  // one slot, not two
  tick(2);
  EXPECT_THAT(helpTexts(), Not(Contains(lang("tutorial.companion_out_of_whistling_range"))));
}

TEST_F(ManagerTest, TwoWhistleEventsInOneTickAreBothHandled) {
  companionAt(5.0f);
  whistleEvent();
  whistleEvent();
  // Cleared after posting, so the trace holds just the reads made by the tick below.
  session.game().clearTrace();
  tick();
  int whistleReads = 0;
  for (const auto& call : session.game().trace()) {
    // Counts reads from event group 0 that ask for two slots, the size of a whistle's data. The
    // comparison adds 1 or 0, and two whistles must give 2.
    whistleReads += call.hash == native::GET_EVENT_DATA && call.args[0] == 0 && call.args[3] == 2;
  }
  EXPECT_EQ(whistleReads, 2);
}

TEST_F(ManagerTest, TheWhistleControlSeesTheRangeMeasuredInTheSameTick) {
  companionAt(150.0f);
  ASSERT_FALSE(manager().inWhistleRange);
  // No tick follows the move, so inWhistleRange is still false when the event and the key press
  // arrive together.
  entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
  const auto dropped = std::make_shared<bool>(false);
  giveTask(dropped);
  whistleEvent();
  // Pressed for the coming frame, the same one in which the posted event is handled.
  world.controls.press(nextFrame(), joaat("INPUT_WHISTLE"));
  tick(2);
  // The event pass still saw last tick's range; the control saw this one's.
  EXPECT_EQ(count(helpTexts(), lang("tutorial.companion_out_of_whistling_range")), 1);
  // The event gave the hint and left the task alone; the control, coming after the new measurement
  // of 5 units, is what dropped it.
  EXPECT_TRUE(*dropped);
}

TEST_F(ManagerTest, TheGroupIsRejoinedOnlyWithinThirtyUnits) {
  companionAt(29.0f);
  // Takes the dog out of the group by hand. It is done again below, because the tick at 29 units
  // puts it back; at exactly 30 it must stay out.
  entity(dog).group = 0;
  tick();
  EXPECT_EQ(entity(dog).group, player().group);
  entity(dog).position = sim::Position{0.0f, 30.0f, 0.0f};
  entity(dog).group = 0;
  tick();
  EXPECT_EQ(entity(dog).group, 0);
}

// Retrieval.

TEST_F(ManagerTest, TheCueHeldForManyTicksRetrievesOnceOnItsFirstTick) {
  companionAt(80.0f);
  const auto dropped = std::make_shared<bool>(false);
  giveTask(dropped);
  // The cue stays on through all twenty ticks, yet only its turning on may count; a retrieval on
  // each tick would leave twenty teleports.
  world.player.retrieveCue = true;
  tick(20);
  ASSERT_EQ(world.companion.teleports.size(), 1u);
  const sim::Teleport& teleport = world.companion.teleports[0];
  EXPECT_EQ(teleport.ped, dog);
  EXPECT_NEAR(teleport.y, -10.0f, 1e-4f) << "ten units behind the player";
  EXPECT_TRUE(*dropped);
  EXPECT_EQ(calls(native::TASK_CLEAR_LOOK_AT), 1u) << "and follows";
  EXPECT_EQ(count(log(), "automatically retrieving dog"), 1);
  EXPECT_EQ(count(log(), "retrieving lost dog"), 1);
}

TEST_F(ManagerTest, TheCueRetrievesOnlyIfTheDogIsFarEnoughWhenItTurnsOn) {
  // At 59 units the dog is too near when the cue turns on. Moving it to 90 while the cue stays on
  // must not make up for that.
  companionAt(59.0f);
  world.player.retrieveCue = true;
  tick();
  entity(dog).position = sim::Position{0.0f, 90.0f, 0.0f};
  tick(10);
  EXPECT_TRUE(world.companion.teleports.empty());
  world.player.retrieveCue = false;
  // A tick with the cue off is needed before turning it on counts again.
  tick();
  world.player.retrieveCue = true;
  world.player.missionActive = true;
  tick();
  EXPECT_TRUE(world.companion.teleports.empty()) << "not during a mission";
  world.player.retrieveCue = false;
  world.player.missionActive = false;
  // The attempt refused during the mission used up that turning on, so the cue has to go off for a
  // tick once more.
  tick();
  world.player.retrieveCue = true;
  tick();
  EXPECT_EQ(world.companion.teleports.size(), 1u);
}

TEST_F(ManagerTest, WhileTheCueStaysOnItIsReadOnlyAtTheEndOfEachTick) {
  companionAt(80.0f);
  world.player.retrieveCue = true;
  tick();
  // Drops the calls of the tick in which the cue turned on, where the retrieval itself also asks.
  session.game().clearTrace();
  tick(3);
  // One read in each of three ticks; if the retrieval asked as well, there would be more than
  // three.
  EXPECT_EQ(calls(native::IS_PLAYER_CONTROL_ON), 3u)
      << "the retrieval asks only after a tick without it";
}

// The place must be found before anything else changes: a failed search leaves the dog where it
// was, with its task and without a follow order.
TEST_F(ManagerTest, ARetrievalWithNoPlaceBehindThePlayerChangesNothing) {
  companionAt(80.0f);
  const auto dropped = std::make_shared<bool>(false);
  giveTask(dropped);
  world.placement.noPlaceFound = true;
  world.player.retrieveCue = true;
  tick();
  EXPECT_TRUE(world.companion.teleports.empty());
  EXPECT_FALSE(*dropped);
  EXPECT_EQ(calls(native::TASK_CLEAR_LOOK_AT), 0u);
  EXPECT_THAT(log(), Contains("could not find proper spawn coords"));
}

// Tasks.

TEST_F(ManagerTest, ARunningTaskIsUpdatedAndAFinishedOneHandsOverToItsFollowUp) {
  companionAt(5.0f);
  const auto firstDestroyed = std::make_shared<bool>(false);
  ScriptedTask& first = giveTask(firstDestroyed);
  tick(2);
  EXPECT_EQ(first.updates, 2);
  auto followUp = std::make_unique<ScriptedTask>(dog, nullptr);
  // Kept as a plain pointer before ownership moves into the first task, to recognise the follow-up
  // later.
  ScriptedTask* second = followUp.get();
  first.followUp = std::move(followUp);
  first.done = true;
  tick();
  // The first task is gone after this tick, so the reference to it must not be used any more.
  EXPECT_TRUE(*firstDestroyed);
  EXPECT_EQ(manager().currentTask.get(), second);
  tick();
  EXPECT_EQ(second->updates, 1) << "driven from the next tick on";
}

TEST_F(ManagerTest, AFailedTaskIsDroppedAndTheTrackingTargetWithIt) {
  companionAt(5.0f);
  const int32_t target = world.entities.addPed(sim::Ped().at(40, 0));
  scriptTarget(target);
  tick();
  // Slot 0 holds the prompt type, 34 here, and slot 2 the target ped.
  postGameEvent("EVENT_PLAYER_PROMPT_TRIGGERED", {34, 0, target, 0, 0, 0, 0, 0, 0, 0});
  tick();
  ASSERT_EQ(manager().behavior->trackTarget(), target);
  tick();
  EXPECT_EQ(manager().behavior->trackTarget(), target) << "kept while a task runs";
  const auto destroyed = std::make_shared<bool>(false);
  // The assignment inside giveTask() also destroys the running tracking task. done stays false, so
  // failure alone has to end the scripted one.
  giveTask(destroyed).failed = true;
  tick();
  EXPECT_TRUE(*destroyed);
  EXPECT_EQ(manager().currentTask, nullptr);
  EXPECT_EQ(manager().behavior->trackTarget(), 0);
}

// The cross-script target.

struct TargetCase {
  const char* name;
  float distance;
  bool dead;
  bool taken;
};

class TrackableTargetTest : public ManagerTest, public ::testing::WithParamInterface<TargetCase> {};

// The limit includes 150 and is measured from the player. From the dog at (0, 5) the same target
// would be sqrt(150² + 5²) = 150.08 away and refused.
TEST_P(TrackableTargetTest, IsTakenWithin150UnitsWhileAlive) {
  companionAt(5.0f);
  sim::Ped ped = sim::Ped().at(GetParam().distance, 0);
  if (GetParam().dead) {
    ped.dead();
  }
  const int32_t target = world.entities.addPed(ped);
  scriptTarget(target);
  tick();
  EXPECT_EQ(manager().trackableTarget, GetParam().taken ? target : 0);
  // The event is logged before the target is judged, so the line appears for refused targets too.
  EXPECT_THAT(log(), Contains("received event: " BRINDLEMOOR_TRACKING_EVENT_NAME));
  EXPECT_EQ(count(log(), "trackable target is either dead or too far, skipping"),
            GetParam().taken ? 0 : 1);
  EXPECT_EQ(count(log(), "tutorial seen: trackable_target"), GetParam().taken ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackableTargetTest,
                         ::testing::Values(TargetCase{"at_150", 150.0f, false, true},
                                           TargetCase{"at_150_01", 150.01f, false, false},
                                           TargetCase{"dead", 10.0f, true, false}),
                         testing::CaseName());

// The three events are handled in one tick in the order they were sent, so the second target
// replaces the first. The foreign name leaves neither a target nor a log line.
TEST_F(ManagerTest, ALaterScriptEventOverridesAnEarlierOneAndOtherNamesAreIgnored) {
  companionAt(5.0f);
  const int32_t first = world.entities.addPed(sim::Ped().at(10, 0));
  const int32_t second = world.entities.addPed(sim::Ped().at(20, 0));
  const int32_t other = world.entities.addPed(sim::Ped().at(30, 0));
  scriptTarget(first);
  scriptTarget(second);
  scriptTarget(other, "SOMEONE_ELSES_EVENT");
  tick();
  EXPECT_EQ(manager().trackableTarget, second);
  EXPECT_EQ(count(log(), "received event: " BRINDLEMOOR_TRACKING_EVENT_NAME), 2);
}

// A sender that names the aimed-at entity each time the aim moves sends the
// same target again and again: each event is logged, one hint per new target.
TEST_F(ManagerTest, TheSameTargetNamedAgainChangesNothing) {
  companionAt(5.0f);
  const int32_t first = world.entities.addPed(sim::Ped().at(10, 0));
  const int32_t second = world.entities.addPed(sim::Ped().at(20, 0));
  // Fewer than the log takes of one kind of line a minute.
  for (int i = 0; i < kLogLinesPerKindPerMinute; ++i) {
    scriptTarget(first);
    tick();
  }
  EXPECT_EQ(manager().trackableTarget, first);
  EXPECT_EQ(count(log(), "tutorial seen: trackable_target"), 1);
  EXPECT_EQ(count(log(), "received event: " BRINDLEMOOR_TRACKING_EVENT_NAME),
            kLogLinesPerKindPerMinute);
  // Repeating the same target must not queue the hint again, however many events name it.
  EXPECT_EQ(helpTexts().size(), 1u);
  scriptTarget(second);
  tick(2);
  EXPECT_EQ(manager().trackableTarget, second);
  EXPECT_EQ(count(log(), "tutorial seen: trackable_target"), 2) << "a new target is hinted at";
}

TEST_F(ManagerTest, TheTrackableTargetExpiresWhenItGetsTooFarOrDies) {
  companionAt(5.0f);
  const int32_t target = world.entities.addPed(sim::Ped().at(100, 0));
  scriptTarget(target);
  tick();
  ASSERT_EQ(manager().trackableTarget, target);
  entity(target).position.x = 150.5f;
  tick();
  EXPECT_EQ(manager().trackableTarget, 0);

  // An expired target is not taken up again by itself, even back in range; it has to be named
  // anew. The event is handled in the tick below, by which time the target is at 100.
  scriptTarget(target);
  entity(target).position.x = 100.0f;
  tick();
  ASSERT_EQ(manager().trackableTarget, target);
  entity(target).dead = true;
  tick();
  EXPECT_EQ(manager().trackableTarget, 0);
}

// The low-health hint.

TEST_F(ManagerTest, TheLowHealthHintShowsOnceOnTheFallBelowTheThreshold) {
  companionAt(5.0f);
  entity(dog).health = 60;  // 0.2 of 300, threshold 0.3
  // Ten ticks below the threshold, one hint: the fall counts, not the state.
  tick(10);
  EXPECT_EQ(count(helpTexts(), lang("tutorial.companion_low_health")), 1);
}

TEST_F(ManagerTest, AHurtDogOutOfRangeGetsTheLowHealthHintOnceUntilItRecovers) {
  companionAt(150.0f);
  entity(dog).health = 60;
  tick(50);
  EXPECT_EQ(count(helpTexts(), lang("tutorial.companion_low_health")), 1);
  // 120 of 300 is 0.4, above the threshold of 0.3, which lets the next fall to 0.2 give the hint a
  // second time.
  entity(dog).health = 120;  // back above the threshold
  tick(3);
  entity(dog).health = 60;
  tick(3);
  EXPECT_EQ(count(helpTexts(), lang("tutorial.companion_low_health")), 2);
}

// The health of 60 would give the hint to a standing dog, so being down is what holds it back.
TEST_F(ManagerTest, ADownDogGetsNoLowHealthHint) {
  companionAt(5.0f);
  entity(dog).health = 60;
  entity(dog).down = true;
  tick(5);
  EXPECT_EQ(count(helpTexts(), lang("tutorial.companion_low_health")), 0);
}

// Writhe and triggered prompts.

TEST_F(ManagerTest, TheCompanionWrithingShowsTheForcedBleedoutHint) {
  // Marked as seen beforehand, so an ordinary hint would stay silent; the log line shows that this
  // one is forced.
  seenTutorials("dog_bleedout=1\n");
  companionAt(5.0f);
  postGameEvent("EVENT_TRIGGERED_ANIMAL_WRITHE", {dog, 0});
  tick();
  const int32_t other = world.entities.addPed(sim::Ped().at(1, 1));
  postGameEvent("EVENT_TRIGGERED_ANIMAL_WRITHE", {other, 0});
  tick();
  // Still one after the second event: another ped's writhing does not count.
  EXPECT_EQ(count(log(), "tutorial seen: dog_bleedout"), 1);
}

TEST_F(ManagerTest, ATrackingPromptTriggeredInTheGameStartsTracking) {
  companionAt(5.0f);
  const int32_t target = world.entities.addPed(sim::Ped().at(40, 0));
  const int32_t excluded = world.entities.addPed(sim::Ped().at(40, 0));
  world.companion.promptTargetsExcluded.insert(excluded);
  postGameEvent("EVENT_PLAYER_PROMPT_TRIGGERED", {34, 0, excluded, 0, 0, 0, 0, 0, 0, 0});
  tick();
  postGameEvent("EVENT_PLAYER_PROMPT_TRIGGERED", {35, 0, target, 0, 0, 0, 0, 0, 0, 0});
  tick();
  // Covers both refusals at once: the right type with an excluded target, then type 35 with a good
  // one.
  EXPECT_EQ(count(log(), "tracking task triggered"), 0);
  postGameEvent("EVENT_PLAYER_PROMPT_TRIGGERED", {34, 0, target, 0, 0, 0, 0, 0, 0, 0});
  tick();
  EXPECT_EQ(count(log(), "tracking task triggered"), 1);
  EXPECT_THAT(log(), Contains("tutorial seen: tracking"));
}

// A failing step.

// A saved value that only the danger scan reads, and that no check at
// restore mended: every scan (3 s) fails on it while a cougar is near. It is
// reported once in the minute, and the steps after the scan (the prompts,
// the HUD meter, the script events) run in the failing ticks too.
TEST_F(ManagerTest, AStepThatFailsAtEveryScanIsReportedOnceAndTheTickGoesOnWithout) {
  companionAt(5.0f, true);
  world.player.targetEntity = dog;
  addPredator(0.0f, -30.0f);
  // Written after the restore, so that the value reaches the scan as it stands.
  direct([] { companionData->setText(dogkey::kWillAttackPredators, "yes"); });
  // The next tick runs in the frame after the current one, so the loop below, which includes both
  // ends, covers exactly the ticks of this minute.
  const uint64_t first = world.frame + 1;
  const int frames = static_cast<int>(60000 / session.game().frameMs());
  tick(frames);
  int drawn = 0;
  for (uint64_t frame = first; frame <= world.frame; ++frame) {
    drawn += world.hud.drawnIn(frame).empty() ? 0 : 1;
  }
  EXPECT_EQ(drawn, frames) << "the meter is drawn in the ticks whose scan failed too";
  const std::string where = "Dog.dat: 'will_attack_predators' is 'yes', not a number";
  EXPECT_EQ(count(log(), where), 1);
  EXPECT_EQ(count(log(), "Something wrong happened"), 1);
  ASSERT_EQ(world.ui.notifications.size(), 1u);
  EXPECT_EQ(world.ui.notifications[0].text,
            "[Brindlemoor] Fatal: invalid stoi argument, check the logs for more info.");
  // Five seconds past the minute, when the repeats held back so far are summed up in one line.
  tick(static_cast<int>(5000 / session.game().frameMs()));
  EXPECT_THAT(log(), Contains(::testing::StartsWith("the last failure repeated ")));
}

}  // namespace
}  // namespace bm
