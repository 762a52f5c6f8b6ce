/*
 * Follows a pat on a dog through to a bond. An interaction event is posted and the next tick
 * should offer the Bond prompt on that dog and keep its handle in bondingDog; completing the
 * prompt and ticking again should move the dog to companionPed and write its record. Events and
 * completions only take effect in a tick, so each test sets up its world first, ticks, then reads
 * the manager, the log and the saved file. Other cases check what must not lead to a bond, a saved
 * record with model 0, and the first bond hint.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brindlemoor_api.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using testing::joaat;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class BondingTest : public testing::CompanionTest {};

TEST_F(BondingTest, PattingADogOffersTheBondPromptOnIt) {
  start();
  dog = dogAhead(2.0f);
  pat(dog);
  tick();
  ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr);
  EXPECT_EQ(manager().bondingDog, dog);
  const Prompt& prompt = *manager().prompts.get(PromptId::Bond);
  EXPECT_EQ(prompt.groupEntity(), dog);
  EXPECT_TRUE(prompt.shown());
  EXPECT_TRUE(prompt.enabled());
  EXPECT_EQ(prompt.control(), joaat("INPUT_WHISTLE"));
  EXPECT_EQ(world.prompts.find(prompt.handle())->label, "Bring Along");
  EXPECT_THAT(log(), Contains("bonding prompt available"));
  EXPECT_THAT(log(), Contains("tutorial seen: bond_2"));
}

// Each row breaks just one condition of a valid pat (the player's ped, the dog patting
// interaction, a dog) and keeps the other two, so a failing row names the check that let it
// through.
struct IgnoredPat {
  const char* name;
  bool byOtherPed;
  const char* interaction;
  bool dog;
};

class IgnoredPatTest : public BondingTest, public ::testing::WithParamInterface<IgnoredPat> {};

TEST_P(IgnoredPatTest, OffersNothingAndLogsNothing) {
  start();
  const IgnoredPat& c = GetParam();
  // The deer stands two metres ahead as the dog does, so its kind and not its distance sets the
  // case apart.
  const int32_t animal =
      c.dog ? dogAhead(2.0f)
            : world.entities.addPed(
                  sim::Ped().model(testing::kDeerModel).animal(testing::kDeerType).at(0, 2));
  const int32_t stranger = world.entities.addPed(sim::Ped().at(3, 3));
  // The three slots are who interacts, the animal and the interaction's hash, which is cast
  // because event slots are signed.
  postGameEvent("EVENT_PED_ANIMAL_INTERACTION", {c.byOtherPed ? stranger : world.player.ped, animal,
                                                 static_cast<int32_t>(joaat(c.interaction))});
  // Taken after start-up, so its messages do not count; a single line added by the tick fails the
  // comparison.
  const auto before = log();
  tick();
  EXPECT_EQ(manager().prompts.get(PromptId::Bond), nullptr);
  EXPECT_EQ(manager().bondingDog, 0);
  EXPECT_EQ(log(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredPatTest,
    ::testing::Values(IgnoredPat{"another_ped_pats", true, "Interaction_Dog_Patting", true},
                      IgnoredPat{"another_interaction", false, "Interaction_Horse_Brushing", true},
                      IgnoredPat{"not_a_dog", false, "Interaction_Dog_Patting", false}),
    testing::CaseName());

TEST_F(BondingTest, AnEventWithoutDataIsLogged) {
  start();
  dog = dogAhead(2.0f);
  postGameEvent("EVENT_PED_ANIMAL_INTERACTION", {world.player.ped, dog});  // two slots, not three
  tick();
  EXPECT_EQ(manager().prompts.get(PromptId::Bond), nullptr);
  EXPECT_THAT(log(), Contains("WARN: animalInteraction event has no data"));
}

TEST_F(BondingTest, APlayerBusyForBondingOrWithACompanionIsIgnored) {
  dogRecord = testing::huskyRecord();
  start();
  const int32_t companion = manager().companionPed;
  ASSERT_NE(companion, 0);
  const int32_t stray = dogAhead(2.0f);
  pat(stray);
  tick();
  EXPECT_EQ(manager().prompts.get(PromptId::Bond), nullptr) << "a companion exists";

  // Clearing the companion by hand takes away the first reason to ignore the pat, which leaves
  // bondingBlocked as the one under test.
  manager().companionPed = 0;
  world.player.bondingBlocked = true;
  pat(stray);
  tick();
  EXPECT_EQ(manager().prompts.get(PromptId::Bond), nullptr)
      << "the game says the player cannot bond now";
}

TEST_F(BondingTest, CompletingThePromptMakesTheDogTheCompanionAndSavesItsRecord) {
  start();
  dog = dogAhead(2.0f);
  bondWith(dog);
  EXPECT_EQ(manager().bondingDog, 0);
  // The finished prompt is hidden but stays registered: get() must still return it here.
  EXPECT_FALSE(manager().prompts.get(PromptId::Bond)->shown());
  // A new bond starts with no bond points, written out.
  std::string record = testing::recordText(testing::huskyRecord());
  // The whole file is compared as text, so the place of the new line matters: it belongs directly
  // before fetch_range_max.
  record.insert(record.find("fetch_range_max"), "bonding_points=0\n");
  EXPECT_EQ(dogDat(), record);
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_COMPANION_VALUE), 1);
  EXPECT_THAT(log(), Contains("animal bonded"));
  EXPECT_THAT(log(), Contains("tutorial seen: bond_3"));
}

// The dog vanishes in the very frame the player completes the bond: there
// is no companion, and no record of a model 0 that every later start
// would try to spawn.
TEST_F(BondingTest, ADogGoneWhenTheBondCompletesLeavesNoCompanionAndNoRecord) {
  start();
  dog = dogAhead(2.0f);
  pat(dog);
  tick();
  complete(*manager().prompts.get(PromptId::Bond));
  world.entities.remove(dog);
  tick(3);
  EXPECT_EQ(manager().companionPed, 0);
  EXPECT_EQ(manager().bondingDog, 0);
  EXPECT_EQ(dogDat(), "");
  EXPECT_THAT(log(), Not(Contains("animal bonded")));
}

// A record saved with model 0 is no companion: nothing is spawned or
// waited for, now or later.
TEST_F(BondingTest, ASavedModelZeroIsNoCompanion) {
  dogRecord = testing::huskyRecord();
  dogRecord["model"] = "0";
  start();
  // Turns 70 seconds of game time into whole ticks; at 33 ms a frame that would be 2121.
  tick(static_cast<int>(70000 / session.game().frameMs()));
  EXPECT_EQ(manager().companionPed, 0);
  EXPECT_FALSE(manager().respawnPending);
  EXPECT_EQ(calls(native::REQUEST_MODEL), 0u);
  EXPECT_THAT(log(), Not(Contains("companion could not be spawned, trying again later")));
}

TEST_F(BondingTest, TheBondingTickRunsTheLivingCompanionStepsAtOnce) {
  start();
  dog = dogAhead(2.0f);
  pat(dog);
  tick();
  complete(*manager().prompts.get(PromptId::Bond));
  // Forced to false after the completion is queued, so that a true value afterwards can only come
  // from the tick that bonds.
  manager().inWhistleRange = false;
  tick();
  ASSERT_EQ(manager().companionPed, dog);
  EXPECT_TRUE(manager().inWhistleRange) << "the range was measured in the bonding tick";
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), 100);
  EXPECT_FALSE(world.hud.coreDisplay.empty()) << "the HUD step ran";
}

TEST_F(BondingTest, TheBondPromptMovesToASecondDogAndTheFirstIsReleased) {
  start();
  const int32_t first = dogAhead(2.0f);
  const int32_t second = dogAt(2.0f, 2.0f);
  pat(first);
  tick();
  // The handle is copied now because after the second pat get(Bond) returns the other dog's
  // prompt, and the first could no longer be reached through the manager.
  const int32_t firstPrompt = manager().prompts.get(PromptId::Bond)->handle();
  pat(second);
  tick();
  EXPECT_EQ(manager().bondingDog, second);
  EXPECT_EQ(manager().prompts.get(PromptId::Bond)->groupEntity(), second);
  EXPECT_FALSE(world.prompts.find(firstPrompt)->visible);
  EXPECT_TRUE(world.prompts.deleted.count(firstPrompt));
  complete(*manager().prompts.get(PromptId::Bond));
  tick();
  EXPECT_EQ(manager().companionPed, second);
  EXPECT_EQ(world.prompts.unknownDeletes, 0);
}

TEST_F(BondingTest, TheFirstBondHintShowsWhenThePlayerTargetsADogUntilSeen) {
  start();
  dog = dogAhead(5.0f);
  tick();
  // With the dog near but not targeted there is no hint yet, which shows that nearness alone does
  // not bring it up.
  EXPECT_THAT(log(), Not(Contains("tutorial seen: bond_1")));
  world.player.targetEntity = dog;
  tick();
  EXPECT_THAT(log(), Contains("tutorial seen: bond_1"));
  // The dog stays targeted during the five further ticks, so only the seen flag can keep this
  // count from growing.
  const auto count = calls(native::GET_RANDOM_INT_IN_RANGE);
  tick(5);
  EXPECT_EQ(calls(native::GET_RANDOM_INT_IN_RANGE), count) << "a seen bond_1 is not even drawn for";
}

}  // namespace
}  // namespace bm
