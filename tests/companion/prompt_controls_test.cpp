// Each prompt's control comes from its setting; the shipped defaults are
// the controls the prompts have always had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/joaat.h"
#include "support/companion_test.h"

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
