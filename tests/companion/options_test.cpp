// The options players ask for, each turned off: the dog does what the
// setting says and nothing else changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "sim/companion_state.h"
#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// The game names a scenario by its hash, so the text is hashed here to compare it with
// scenarioOf().
constexpr uint32_t kGrowl = sim::joaat("WORLD_ANIMAL_DOG_BARK_GROWL");
// A little more than the shipped scan interval of 3000 ms.
constexpr int kFirstDangerScanFrames = 3100 / 33 + 2;

class OptionsTest : public CompanionTest {};

TEST_F(OptionsTest, WithoutHintsNoHelpTextIsShownAndNoHintMarkedSeen) {
  // Settings are changed before start(), so that the plug-in comes up with them.
  settingChanges["ShowHints"] = "0";
  start();
  const int32_t stray = dogAhead(2.0f);
  world.player.targetEntity = stray;
  tick(2);
  pat(stray);
  tick(3);
  ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr) << "bonding itself goes on";
  EXPECT_THAT(helpTexts(), IsEmpty());
  EXPECT_FALSE(anyLogStartingWith("tutorial seen: "));
  EXPECT_FALSE(session.folder().readFile("Brindlemoor/TutorialFlags.dat").find("bond_") !=
               std::string::npos);
}

TEST_F(OptionsTest, WithoutHintsTheOutOfRangeTextIsNotShownEither) {
  settingChanges["ShowHints"] = "0";
  // 150 units is beyond the whistling range, where the whistle would bring up the hint if the
  // setting allowed it, as the next test shows.
  adoptRex(0.0f, 150.0f);
  start();
  whistleEvent();
  tick(2);
  EXPECT_THAT(helpTexts(), IsEmpty());
}

TEST_F(OptionsTest, OutOfRangeOnFootTheHintNamesNoHorsePrompt) {
  adoptRex(0.0f, 150.0f);
  start();
  whistleEvent();
  tick(2);
  ASSERT_EQ(helpTexts().size(), 1u);
  EXPECT_EQ(helpTexts()[0], lang("tutorial.companion_out_of_whistling_range"));
  EXPECT_EQ(helpTexts()[0].find("Call back"), std::string::npos)
      << "on foot there is no Call back prompt";
}

TEST_F(OptionsTest, WithoutAttackingPredatorsTheDogOnlyWarns) {
  settingChanges["AttackPredators"] = "0";
  adoptRex();
  addPredator(10.0f, 0.0f);
  start();
  // 3100 / 33 + 2 is 95 ticks, or 3135 ms at 33 ms each, so the first scan at 3000 ms has run and
  // an attack would have begun.
  tick(kFirstDangerScanFrames);
  EXPECT_EQ(attackedBy(dog), 0);
  // The growl may start later than the scan, so it gets more frames to appear.
  EXPECT_TRUE(session.game().runUntil([&] { return scenarioOf(dog) == kGrowl; }, 90));
}

TEST_F(OptionsTest, WithoutAutoRetrieveAFarDogStaysWhereItIs) {
  settingChanges["AutoRetrieve"] = "0";
  // At 80 units, with the setting on, the cue would fetch the dog.
  adoptRex(0.0f, 80.0f);
  start();
  world.player.retrieveCue = true;
  tick(20);
  EXPECT_THAT(world.companion.teleports, IsEmpty());
  EXPECT_FALSE(logged("automatically retrieving dog"));
}

TEST_F(OptionsTest, WithoutTheBlipTheDogHasNone) {
  settingChanges["ShowBlip"] = "0";
  adoptRex();
  start();
  EXPECT_TRUE(world.blips.on(dog).empty());
  // Checked on both sides: the game has no blip on the dog and the manager holds no handle.
  EXPECT_EQ(manager().companionBlip, 0);
}

}  // namespace
}  // namespace bm::testing
