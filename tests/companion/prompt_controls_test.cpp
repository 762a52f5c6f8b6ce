// Each prompt's control comes from its setting; the shipped defaults are
// the controls the prompts have always had.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "brindlemoor_api.h"
#include "sim/joaat.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

namespace label = testing::label;

struct ExpectedControl {
  const char* prompt;
  const char* control;
};

class PromptControlTest : public testing::CompanionTest {
 protected:
  PromptControlTest() { adoptRex(); }

  uint32_t controlOf(const std::string& text) {
    const sim::SimPrompt* found = prompt(text);
    return found == nullptr ? 0 : found->control;
  }
};

// Two prompts get other controls; the rest keep theirs.
TEST_F(PromptControlTest, TwoSetControlsAreRegisteredAndTheOthersKeepTheirs) {
  settingChanges["StayPromptControlName"] = "INPUT_JUMP";
  settingChanges["RetrievePromptControlName"] = "INPUT_FRONTEND_UP";
  start();
  const std::vector<ExpectedControl> expected = {
      {label::kStay, "INPUT_JUMP"},
      {label::kRetrieve, "INPUT_FRONTEND_UP"},
      {label::kFollow, "INPUT_CONTEXT_X"},
      {label::kPraise, "INPUT_INTERACT_OPTION1"},
      {label::kFeed, "INPUT_INTERACT_OPTION1"},
      {label::kDismiss, "INPUT_INTERACT_OPTION2"},
      {label::kRename, "INPUT_LOOK_BEHIND"},
      {label::kTrack, "INPUT_INTERACT_OPTION2"},
      {label::kRevive, "INPUT_CONTEXT_X"},
  };
  for (const ExpectedControl& e : expected) {
    EXPECT_EQ(controlOf(e.prompt), sim::joaat(e.control))
        << e.prompt << " should use " << e.control;
  }
}

// The most prompts on the screen at once with one control in one group.
int mostSharingAControl(const sim::World& world) {
  std::map<std::pair<int32_t, uint32_t>, int> shown;
  int most = 0;
  for (const sim::SimPrompt& p : world.prompts.prompts) {
    if (p.visible && world.prompts.deleted.count(p.handle) == 0) {
      most = std::max(most, ++shown[{p.group, p.control}]);
    }
  }
  return most;
}

// With the shipped controls Track and Dismiss are both on
// INPUT_INTERACT_OPTION2: while Track is offered, Dismiss (which erases the
// companion) is off the screen, so a hold meant to track never dismisses.
TEST_F(PromptControlTest, DismissMakesWayForTrackOnTheirSharedControl) {
  start();
  ASSERT_TRUE(usable(label::kDismiss));
  const int32_t quarry = addAnimal(testing::kDeerModel, testing::kDeerType, 0.0f, 40.0f);
  scriptTarget(quarry);
  tick(2);
  EXPECT_TRUE(usable(label::kTrack));
  EXPECT_FALSE(shown(label::kDismiss));
  EXPECT_EQ(mostSharingAControl(world), 1);
  EXPECT_FALSE(manager().prompts.get(PromptId::Dismiss)->isCompleted()) << "not while outranked";

  entity(quarry).dead = true;
  tick(2);
  EXPECT_FALSE(shown(label::kTrack));
  EXPECT_TRUE(usable(label::kDismiss)) << "back once Track is gone";
}

// Every prompt on one key: in whatever state, one prompt of the dog's
// group is on the screen, the first in the order Revive, Stay, Follow, ...
struct OneKeyCase {
  const char* name;
  void (*situation)(testing::CompanionTest& test, sim::World& world, int32_t dog);
  const char* shownPrompt;
};
void PrintTo(const OneKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class OneKeyTest : public PromptControlTest, public ::testing::WithParamInterface<OneKeyCase> {};

TEST_P(OneKeyTest, NeverShowsTwoPromptsOnTheKeyAtOnce) {
  for (const char* setting :
       {"AccompanyPromptControlName", "StayPromptControlName", "FollowPromptControlName",
        "PraisePromptControlName", "FeedPromptControlName", "DismissPromptControlName",
        "RenamePromptControlName", "TrackPromptControlName", "RevivePromptControlName",
        "RetrievePromptControlName", "AttackPromptControlName"}) {
    settingChanges[setting] = "INPUT_INTERACT_OPTION2";
  }
  start();
  GetParam().situation(*this, world, dog);
  for (int i = 0; i < 60; ++i) {
    tick();
    ASSERT_EQ(mostSharingAControl(world), 1) << "tick " << i;
  }
  EXPECT_TRUE(shown(GetParam().shownPrompt));
}

void idleNear(testing::CompanionTest&, sim::World&, int32_t) {}
void sitting(testing::CompanionTest&, sim::World& world, int32_t dog) {
  sim::PedTask task;
  task.kind = "scenario";
  task.scriptTask = sim::kScenarioInPlaceTask;
  task.scenario = sim::joaat("WORLD_ANIMAL_DOG_SITTING");
  world.activity.give(dog, task, world.gameTimeMs);
}
void down(testing::CompanionTest&, sim::World& world, int32_t dog) {
  world.entities.get(dog).down = true;
}
// Food in the satchel, a quarry to track and a deer the player aims at.
void everythingOnOffer(testing::CompanionTest&, sim::World& world, int32_t) {
  world.inventories.give(sim::kPlayerInventory, sim::joaat("provision_gamey_bird_meat"), 1);
  const int32_t quarry = world.entities.addPed(
      sim::Ped().model(testing::kDeerModel).animal(testing::kDeerType).at(0.0f, 40.0f));
  world.events.post(sim::kScriptEventQueue, world.frame + 1,
                    sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                     sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), quarry));
  const int32_t deer = world.entities.addPed(
      sim::Ped().model(testing::kDeerModel).animal(testing::kDeerType).at(10.0f, 0.0f));
  world.prompts.entityGroups[deer] = 950;
  world.player.targetEntity = deer;
}

INSTANTIATE_TEST_SUITE_P(Situations, OneKeyTest,
                         ::testing::Values(OneKeyCase{"idle_near", &idleNear, label::kStay},
                                           OneKeyCase{"sitting", &sitting, label::kFollow},
                                           OneKeyCase{"down", &down, label::kRevive},
                                           OneKeyCase{"everything_on_offer", &everythingOnOffer,
                                                      label::kStay}),
                         testing::CaseName());

class AccompanyControlTest : public testing::CompanionTest {};

// The bonding prompt too, on a dog the player pats.
TEST_F(AccompanyControlTest, TheBringAlongPromptUsesItsSetting) {
  dog = dogAhead(1.5f);
  settingChanges["AccompanyPromptControlName"] = "INPUT_JUMP";
  start();
  pat(dog);
  tick();
  ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr);
  const sim::SimPrompt* bond = world.prompts.find(manager().prompts.get(PromptId::Bond)->handle());
  ASSERT_NE(bond, nullptr);
  EXPECT_EQ(bond->control, sim::joaat("INPUT_JUMP"));
}

}  // namespace
}  // namespace bm
