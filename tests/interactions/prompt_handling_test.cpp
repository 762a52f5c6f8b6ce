// Which prompts the player sees and can use around the companion, and the
// follow, stay, praise, track and revive commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "brindlemoor_api.h"
#include "sim/companion_state.h"
#include "sim/natives.h"
#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

constexpr uint32_t kSitting = sim::joaat("WORLD_ANIMAL_DOG_SITTING");

class PromptHandlingTest : public CompanionTest {
 protected:
  PromptHandlingTest() { adoptRex(); }

  // Another script names the target for tracking; the event pass runs after
  // the prompts, so the track prompt answers a tick later.
  void offerTrackable(int32_t target) {
    // The event is due in the next frame. With the game at frame 10 it is read in frame 11, after
    // that frame's prompts, and the track prompt can first appear in frame 12, which is why two
    // ticks follow.
    world.events.post(sim::kScriptEventQueue, session.game().frame() + 1,
                      sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                       sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), target));
    tick(2);
  }
  // Finds a fragment anywhere in a line, for tests that care about the kind of line and not its
  // full name. The lines are kept in a local so that begin() and end() belong to the same vector.
  bool saidAny(const std::string& fragment) const {
    const std::vector<std::string> lines = spokenLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    });
  }
};

// The baseline for the other tests: an idle dog close by, no food, no target. Each pair that
// shares a control shows one side only, stay without follow and praise without feed.
TEST_F(PromptHandlingTest, AStandingDogNearThePlayerOffersItsCommands) {
  start();
  EXPECT_TRUE(usable(label::kStay));
  EXPECT_TRUE(usable(label::kPraise));
  EXPECT_TRUE(usable(label::kRename));
  EXPECT_TRUE(usable(label::kDismiss));
  EXPECT_FALSE(shown(label::kFollow));
  EXPECT_FALSE(shown(label::kFeed)) << "no food";
  EXPECT_FALSE(shown(label::kRevive));
  EXPECT_FALSE(shown(label::kTrack));
}

// The two distances pin the limit as exclusive: at 1.9 the prompt can be used, at exactly 2.0 it
// is shown but disabled.
struct ReviveCase {
  const char* name;
  float distance;
  bool enabled;
};
void PrintTo(const ReviveCase& c, std::ostream* os) {
  *os << c.name;
}

class ReviveReachTest : public PromptHandlingTest,
                        public ::testing::WithParamInterface<ReviveCase> {};

// While the dog is down only the revive prompt is there, usable within 2.0.
TEST_P(ReviveReachTest, OnlyTheRevivePromptShowsWhileTheDogIsDown) {
  const int32_t deer = addAnimal(kDeerModel, kDeerType, 10.0f, 0.0f);
  // The targeted deer puts the attack prompt on screen first. Without it the later check that
  // attack is hidden would pass even if a dog going down hid nothing.
  world.player.targetEntity = deer;
  start();
  ASSERT_TRUE(shown(label::kAttack));
  placeDog(GetParam().distance, 0.0f);
  entity(dog).down = true;
  // Stay is completed in the same tick in which the dog goes down, when the prompt was still on
  // screen from the tick before. The dog's state has to win, so the order must not make it sit.
  complete(label::kStay);
  tick();
  EXPECT_TRUE(shown(label::kRevive));
  EXPECT_EQ(usable(label::kRevive), GetParam().enabled);
  for (const char* hidden : {label::kFeed, label::kPraise, label::kFollow, label::kStay,
                             label::kRename, label::kDismiss, label::kTrack, label::kAttack}) {
    EXPECT_FALSE(shown(hidden)) << hidden;
  }
  EXPECT_NE(scenarioOf(dog), kSitting) << "a hidden stay prompt gives no order";
}

INSTANTIATE_TEST_SUITE_P(Distances, ReviveReachTest,
                         ::testing::Values(ReviveCase{"within_reach_1_9", 1.9f, true},
                                           ReviveCase{"out_of_reach_2_0", 2.0f, false}),
                         CaseName());

TEST_F(PromptHandlingTest, RevivingTheDogPraisesItAndBringsTheCommandsBack) {
  // 1.5 is inside the revive reach of 2.0, so the prompt is usable once the dog is down.
  placeDog(1.5f, 0.0f);
  start();
  entity(dog).down = true;
  tick();
  complete(label::kRevive);
  tick();
  ASSERT_EQ(world.commands.revivals.size(), 1u);
  EXPECT_EQ(world.commands.revivals[0].ped, dog);
  EXPECT_EQ(world.commands.revivals[0].reviver, dog) << "the game is given the dog twice";
  EXPECT_FALSE(entity(dog).down);
  EXPECT_TRUE(saidAny("COMPLIMENT")) << "revive ends in praise";
  // The revival has just been carried out in the previous tick; one more lets the prompts follow
  // the dog's new state before they are checked.
  tick();
  EXPECT_FALSE(shown(label::kRevive));
  EXPECT_TRUE(usable(label::kStay));
}

// 2.99 and 3.0 pin the limit as exclusive, and 40 shows that praise has no such limit while rename
// and dismiss stay hidden.
struct ReachCase {
  const char* name;
  float distance;
  bool near;
};
void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

class NearReachTest : public PromptHandlingTest, public ::testing::WithParamInterface<ReachCase> {};

// Praise is offered at any distance; rename and dismiss only nearer than 3.0.
TEST_P(NearReachTest, RenameAndDismissOnlyNearerThanThree) {
  placeDog(GetParam().distance, 0.0f);
  start();
  EXPECT_TRUE(usable(label::kPraise));
  EXPECT_FALSE(shown(label::kFeed));
  EXPECT_EQ(shown(label::kRename), GetParam().near);
  EXPECT_EQ(shown(label::kDismiss), GetParam().near);
}

INSTANTIATE_TEST_SUITE_P(Distances, NearReachTest,
                         ::testing::Values(ReachCase{"near_2_99", 2.99f, true},
                                           ReachCase{"far_at_3_0", 3.0f, false},
                                           ReachCase{"far_at_40", 40.0f, false}),
                         CaseName());

// Only the dog's sex differs between the cases, so it is the dog and not the player that decides
// the ending of the spoken line.
struct SexCase {
  const char* name;
  bool male;
  const char* stayLine;
  const char* followLine;
};
void PrintTo(const SexCase& c, std::ostream* os) {
  *os << c.name;
}

class StayFollowTest : public PromptHandlingTest, public ::testing::WithParamInterface<SexCase> {};

// Stay makes the dog sit; the follow prompt then takes the stay prompt's
// place on the same control and makes it follow again.
TEST_P(StayFollowTest, StayAndFollowSwapOnTheSameControl) {
  entity(dog).male = GetParam().male;
  start();
  // A command takes two ticks to show in full. The first carries it out, so the scenario and the
  // spoken line change; the second builds the prompts from the new state, and only then has follow
  // replaced stay. The way back below runs in the same two steps.
  complete(label::kStay);
  tick();
  EXPECT_EQ(scenarioOf(dog), kSitting);
  EXPECT_EQ(spokenLines().back(), GetParam().stayLine);
  tick();
  EXPECT_TRUE(usable(label::kFollow));
  EXPECT_FALSE(shown(label::kStay));
  // The stay prompt is hidden at this point but prompt() still finds it, which is what allows the
  // two controls to be compared.
  EXPECT_EQ(prompt(label::kFollow)->control, prompt(label::kStay)->control);

  complete(label::kFollow);
  tick();
  EXPECT_EQ(spokenLines().back(), GetParam().followLine);
  EXPECT_NE(scenarioOf(dog), kSitting);
  tick();
  EXPECT_TRUE(usable(label::kStay));
  EXPECT_FALSE(shown(label::kFollow));
}

INSTANTIATE_TEST_SUITE_P(
    Sexes, StayFollowTest,
    ::testing::Values(SexCase{"male", true, "HORSE_STAY_HERE_MALE", "HORSE_FOLLOW_ME_MALE"},
                      SexCase{"female", false, "HORSE_STAY_HERE_FEMALE", "HORSE_FOLLOW_ME_FEMALE"}),
    CaseName());

TEST_F(PromptHandlingTest, ABusyPlayerSeesTheCommandsButCannotUseThem) {
  const int32_t deer = addAnimal(kDeerModel, kDeerType, 10.0f, 0.0f);
  // The quarry stands 40 away, beyond the 20 that tracking asks for, and the deer gives the attack
  // prompt its target. Both prompts must be usable before the player turns busy, or finding them
  // disabled later would prove nothing.
  const int32_t quarry = addAnimal(kDeerModel, kDeerType, 0.0f, 40.0f);
  world.player.targetEntity = deer;
  start();
  offerTrackable(quarry);
  ASSERT_TRUE(usable(label::kTrack));
  ASSERT_TRUE(usable(label::kAttack));
  // Busy is a state of the player's ped and not of the dog: the prompts stay on screen and only
  // their use is taken away.
  world.commands.busyPeds.insert(sim::kPlayerPedHandle);
  tick();
  for (const char* disabled : {label::kPraise, label::kStay, label::kTrack, label::kAttack}) {
    EXPECT_TRUE(shown(disabled)) << disabled;
    EXPECT_FALSE(usable(disabled)) << disabled;
  }
  EXPECT_TRUE(usable(label::kRename)) << "never disabled by the busy test";
  // Dismiss shares Track's control; with the quarry too near to track it
  // comes back, disabled too.
  EXPECT_FALSE(shown(label::kDismiss));
  // At 10 the quarry is under the limit of 20, so the track prompt gives up the control and
  // dismiss can be seen again.
  entity(quarry).position = sim::Position{0.0f, 10.0f, 0.0f};
  tick();
  EXPECT_TRUE(shown(label::kDismiss));
  EXPECT_FALSE(usable(label::kDismiss));

  complete(label::kStay);
  tick();
  // The sitting scenario is set directly, so the dog sits whatever became of a stay completed on a
  // disabled prompt. The next tick then shows follow, disabled like the rest.
  playScenario(dog, "WORLD_ANIMAL_DOG_SITTING");
  tick();
  EXPECT_TRUE(shown(label::kFollow));
  EXPECT_FALSE(usable(label::kFollow));
}

// The commands are read before this tick's enabling: a stay completed in
// the tick the player turns busy still counts, as the prompt was usable
// when the player pressed it.
TEST_F(PromptHandlingTest, CommandsAreReadBeforeTheTicksEnabling) {
  // After start() the stay prompt is usable. The busy mark and the completed prompt then both land
  // before a single tick, so the result depends only on which of the two that tick looks at first.
  start();
  world.commands.busyPeds.insert(sim::kPlayerPedHandle);
  complete(label::kStay);
  tick();
  EXPECT_EQ(scenarioOf(dog), kSitting);
  EXPECT_FALSE(usable(label::kFollow)) << "from now on the busy player cannot use it";
}

// A case alerts the dog in one of two ways, by the combat flag or by a scenario it plays; a null
// scenario means that none is started.
struct AlertCase {
  const char* name;
  bool inCombat;
  const char* scenario;
};
void PrintTo(const AlertCase& c, std::ostream* os) {
  *os << c.name;
}

class AlertedDogTest : public PromptHandlingTest,
                       public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertedDogTest, AnAlertedDogCannotBeToldToStay) {
  start();
  entity(dog).inCombat = GetParam().inCombat;
  if (GetParam().scenario != nullptr) {
    playScenario(dog, GetParam().scenario);
  }
  tick();
  EXPECT_TRUE(shown(label::kStay));
  EXPECT_FALSE(usable(label::kStay));
  // Being alerted blocks the stay order alone; praise on the same dog remains usable, unlike when
  // the player is busy.
  EXPECT_TRUE(usable(label::kPraise));
}

INSTANTIATE_TEST_SUITE_P(
    States, AlertedDogTest,
    ::testing::Values(AlertCase{"in_combat", true, nullptr},
                      AlertCase{"growling", false, "WORLD_ANIMAL_DOG_BARK_GROWL"},
                      AlertCase{"barking_at_the_ground", false, "WORLD_ANIMAL_DOG_BARKING_GROUND"}),
    CaseName());

// The limit is exclusive: a target at exactly 20.0 gets no prompt and one at 20.5 does. In both
// cases shown and usable agree, since nothing else disables the prompt here.
struct TrackCase {
  const char* name;
  float distance;
  bool shown;
};
void PrintTo(const TrackCase& c, std::ostream* os) {
  *os << c.name;
}

class TrackReachTest : public PromptHandlingTest,
                       public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TrackReachTest, TheTrackPromptIsForTargetsBeyondTwenty) {
  const int32_t quarry = addAnimal(kDeerModel, kDeerType, -GetParam().distance, 0.0f);
  start();
  offerTrackable(quarry);
  EXPECT_EQ(shown(label::kTrack), GetParam().shown);
  EXPECT_EQ(usable(label::kTrack), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Distances, TrackReachTest,
                         ::testing::Values(TrackCase{"at_20_0", 20.0f, false},
                                           TrackCase{"at_20_5", 20.5f, true}),
                         CaseName());

TEST_F(PromptHandlingTest, TrackingATargetDisablesItsPromptAndAFightHidesIt) {
  // 60 is well beyond the limit of 20, so distance cannot be what disables or hides the prompt in
  // this test.
  const int32_t quarry = addAnimal(kDeerModel, kDeerType, -60.0f, 0.0f);
  start();
  offerTrackable(quarry);
  complete(label::kTrack);
  tick();
  EXPECT_TRUE(shown(label::kTrack));
  EXPECT_FALSE(usable(label::kTrack)) << "the dog tracks that target already";

  // Fighting goes further than tracking the same target: the prompt is hidden and no longer just
  // disabled.
  entity(dog).inCombat = true;
  tick();
  EXPECT_FALSE(shown(label::kTrack));
}

// How the companion goes, and the prompt on screen just before it does.
struct GoneCase {
  const char* name;
  const char* shownBefore;
  bool down;        // down beside the player
  bool farOnHorse;  // 150 away while the player rides
  bool dismissed;   // otherwise it dies
};
void PrintTo(const GoneCase& c, std::ostream* os) {
  *os << c.name;
}

class GoneCompanionTest : public PromptHandlingTest,
                          public ::testing::WithParamInterface<GoneCase> {};

// Whatever was on screen, nothing of the companion's is left shown or
// registered in the game once it is gone, however many ticks pass.
TEST_P(GoneCompanionTest, NoPromptOutlivesTheCompanion) {
  const GoneCase& c = GetParam();
  const int32_t horse = world.entities.addPed(sim::Ped()
                                                  .model(sim::joaat("A_C_HORSE_ARABIAN_WHITE"))
                                                  .animal(sim::joaat("HORSE"))
                                                  .at(1.0f, 1.0f));
  // The horse is given a prompt group in each case, though only the riding case links the player
  // to it.
  world.prompts.entityGroups[horse] = 903;
  world.player.targetEntity = addAnimal(kDeerModel, kDeerType, 10.0f, 0.0f);
  start();
  ASSERT_TRUE(shown(label::kAttack));
  entity(dog).down = c.down;
  if (c.farOnHorse) {
    placeDog(150.0f, 0.0f);
    world.player.linkedEntity = horse;
  }
  tick();
  // Checks that the prompt the case is about is really up, so that its absence at the end means it
  // was removed and not that it never came.
  ASSERT_TRUE(shown(c.shownBefore));
  if (c.dismissed) {
    complete(label::kDismiss);
  } else {
    entity(dog).dead = true;
  }
  // 30 ticks are about a second. Checking right after the loss would miss a prompt that a later
  // tick puts back.
  tick(30);
  for (const char* gone :
       {label::kStay, label::kFollow, label::kPraise, label::kFeed, label::kDismiss, label::kRename,
        label::kTrack, label::kRevive, label::kRetrieve, label::kAttack}) {
    EXPECT_FALSE(shown(gone)) << gone;
  }
  // Hidden is not enough: a prompt can be out of sight and still registered, so the simulated
  // game's own count must come down to zero. The check after it catches a prompt given back twice.
  EXPECT_EQ(sim::livePromptCount(world), 0) << "every prompt is given back to the game";
  EXPECT_EQ(world.prompts.unknownDeletes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GoneCompanionTest,
    ::testing::Values(GoneCase{"dies_while_down", label::kRevive, true, false, false},
                      GoneCase{"dies_far_while_the_player_rides", label::kRetrieve, false, true,
                               false},
                      GoneCase{"dismissed", label::kDismiss, false, false, true}),
    CaseName());

}  // namespace
}  // namespace bm::testing
