/*
 * Checks how the companion comes into the world, is set up, vanishes, dies and is tried again when
 * its model will not load. Tests write the saved record and place peds before start(), which
 * either adopts a living marked ped or spawns a new one. Later ticks notice a missing or dead ped:
 * a missing one is spawned again from the record, a dead one is cleared along with most of its
 * record. The outcome is read from the simulated entities, blips and prompts, the log and the
 * saved file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brindlemoor_api.h"
#include "storage/data_folder.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::huskyRecord;
using testing::joaat;
using testing::kHuskyModel;
using ::testing::Not;
using testing::recordText;

// A task that never ends and tells when it is destroyed.
struct EndlessTask final : AsyncCompanionTask {
  // The flag is a plain pointer, so it must outlive the task: a test has to make the manager drop
  // the task before its local flag goes out of scope.
  EndlessTask(int32_t ped, bool* destroyed) : AsyncCompanionTask(ped), destroyed_(destroyed) {}
  ~EndlessTask() override { *destroyed_ = true; }
  bool isDone() override { return false; }

 private:
  bool* destroyed_;
};

class PresenceTest : public testing::CompanionTest {
 protected:
  // A ped that carries the companion mark without having been spawned by the plug-in, as if it
  // were left from an earlier run.
  int32_t markedDog(float x, float y, bool dead = false) {
    sim::Ped ped = sim::Ped().model(kHuskyModel).animal(testing::kHuskyType).at(x, y);
    if (dead) {
      ped.dead();
    }
    const int32_t marked = world.entities.addPed(ped);
    entity(marked).values[BRINDLEMOOR_COMPANION_VALUE] = 1;
    return marked;
  }
  // Peds placed with addPed() do not count, so 0 means that the plug-in made no dog of its own.
  int spawnedCount() { return static_cast<int>(world.entities.spawnedPeds().size()); }
};

TEST_F(PresenceTest, WithoutASavedModelNothingIsSpawnedOrMarked) {
  // A name without a model is not enough to make a dog from.
  dogRecord = {{"name", "Rex"}};
  start();
  EXPECT_EQ(manager().companionPed, 0);
  EXPECT_EQ(spawnedCount(), 0);
  EXPECT_EQ(calls(native::DECOR_SET_INT), 0u) << "no ped marked";
}

TEST_F(PresenceTest, RestoreAdoptsAMarkedLivingPedAndIgnoresAMarkedDeadOne) {
  const int32_t dead = markedDog(3.0f, 0.0f, true);
  // The same model, alive and nearer than the marked dog, but without the mark: neither looks nor
  // distance may decide the adoption.
  world.entities.addPed(sim::Ped().model(kHuskyModel).animal(testing::kHuskyType).at(4, 0));
  const int32_t living = markedDog(5.0f, 0.0f);
  dogRecord = huskyRecord("Rex");
  start();
  EXPECT_EQ(manager().companionPed, living);
  EXPECT_NE(manager().companionPed, dead);
  EXPECT_EQ(spawnedCount(), 0) << "no second dog";
  EXPECT_EQ(entity(living).promptName, "Rex") << "the saved name is given back";
}

// A hand-edited name and a translated label of any length reach the game
// cut, between characters: a name at 64 bytes, a label at 128.
TEST_F(PresenceTest, LongNamesAndLabelsAreCutBetweenCharacters) {
  std::string name = "Rex";
  for (int i = 0; i < 5000; ++i) {
    name += "\xC2\xB0";  // a two-byte character, its lead byte the lowest there is
  }
  const std::string lang = session.folder().readFile("Brindlemoor/Lang.dat");
  const std::string stay = "interaction.stay.promptLabel=Stay";
  ASSERT_NE(lang.find(stay + "\n"), std::string::npos);
  // Rewritten before start(), so that the plug-in reads the long label when it comes up.
  session.folder().writeFile(
      "Brindlemoor/Lang.dat",
      std::string(lang).replace(lang.find(stay), stay.size(), stay + std::string(10000, '!')));
  markedDog(3.0f, 0.0f);
  dogRecord = huskyRecord(name);
  start();
  std::string cutName = "Rex";
  // Rex takes 3 bytes and thirty two-byte characters 60, which makes 63. One more would end at 65,
  // past the limit of 64, so the cut falls a byte short rather than split it.
  for (int i = 0; i < 30; ++i) {
    cutName += "\xC2\xB0";
  }
  EXPECT_EQ(entity(manager().companionPed).promptName, cutName);
  bool stayFound = false;
  for (const sim::SimPrompt& made : world.prompts.prompts) {
    EXPECT_LE(made.label.size(), 128u) << made.label.substr(0, 20);
    EXPECT_EQ(made.label.back() == '\xC2', false) << "no half character at the end";
    // Stay and 124 exclamation marks make exactly 128 bytes; with one-byte characters the full
    // limit is used.
    stayFound = stayFound || made.label == "Stay" + std::string(124, '!');
  }
  EXPECT_TRUE(stayFound);
}

TEST_F(PresenceTest, RestoreSpawnsWhenOnlyADeadMarkedPedIsAround) {
  markedDog(3.0f, 0.0f, true);
  dogRecord = huskyRecord("Rex");
  start();
  ASSERT_EQ(spawnedCount(), 1);
  const sim::Entity& ped = entity(manager().companionPed);
  EXPECT_TRUE(ped.spawned);
  EXPECT_EQ(ped.model, kHuskyModel);
  EXPECT_EQ(ped.outfitPreset, 1);
  EXPECT_EQ(ped.values.at(BRINDLEMOOR_COMPANION_VALUE), 1);
  EXPECT_EQ(ped.promptName, "Rex");
  EXPECT_NEAR(ped.position.y, 1.0f, 1e-5f) << "one unit in front of the player";
}

TEST_F(PresenceTest, WithNoPlaceFoundTheSavedDogSpawnsInFrontOfThePlayerNotAtTheOrigin) {
  // Far from the origin, so that a spawn at (0, 0, 0) after the failed search could not pass for
  // one beside the player. The fallback is one unit ahead: y 300 becomes 301.
  player().position = sim::Position{500.0f, 300.0f, 10.0f};
  world.placement.noPlaceFound = true;
  dogRecord = huskyRecord("Rex");
  start();
  ASSERT_EQ(spawnedCount(), 1);
  const sim::Entity& ped = entity(manager().companionPed);
  EXPECT_FLOAT_EQ(ped.position.x, 500.0f);
  EXPECT_FLOAT_EQ(ped.position.y, 301.0f);
  EXPECT_FLOAT_EQ(ped.position.z, 10.0f);
}

TEST_F(PresenceTest, SetupMakesThePedACompanionOfThePlayer) {
  dogRecord = huskyRecord("Rex", 64);
  dogRecord["max_health"] = "250";  // not the model\'s own maximum: the record decides
  settingChanges["InvincibleDog"] = "1";
  start();
  dog = manager().companionPed;
  ASSERT_NE(dog, 0);
  const sim::Entity& ped = entity(dog);
  // Checked first, because two peds without a group would both have 0 and pass the comparison
  // below.
  EXPECT_NE(ped.group, 0);
  EXPECT_EQ(ped.group, player().group) << "the player leads the group the dog joined";
  const sim::PedSetup& setup = world.companion.setups.at(dog);
  EXPECT_EQ(setup.owner, world.player.index);
  EXPECT_FALSE(setup.ownerReleased);
  EXPECT_EQ(setup.relationshipValue, world.companion.playerRelationshipValue);
  EXPECT_TRUE(setup.invincible);
  EXPECT_EQ(setup.configFlags.at(154), true);
  EXPECT_EQ(ped.maxHealth, 250);
  EXPECT_EQ(ped.health, 250);
  // The 64 given to huskyRecord() above, kept apart from the health of 250.
  EXPECT_EQ(ped.values.at(BRINDLEMOOR_HEALTH_CORE_VALUE), 64);
  EXPECT_FLOAT_EQ(ped.floatSettings.at(165), 5.0f);
  EXPECT_FLOAT_EQ(ped.floatSettings.at(74), 1.0f);
  EXPECT_FLOAT_EQ(manager().lastHealth, 250.0f);
  EXPECT_EQ(manager().coreHud.ped(), dog);

  const auto blips = world.blips.on(dog);
  ASSERT_EQ(blips.size(), 1u);
  EXPECT_EQ(blips[0]->name, "Rex") << "the saved name, not the default";
  EXPECT_EQ(world.companion.blipModifiers.at(blips[0]->handle), std::vector<uint32_t>{194242067});

  EXPECT_TRUE(manager().prompts.get(PromptId::Stay)->shown());
  EXPECT_TRUE(manager().prompts.get(PromptId::Praise)->shown());
  // The tick's prompt handling has run since: it shows rename and dismiss
  // within 3.0 of the player and leaves the rest hidden.
  EXPECT_TRUE(manager().prompts.get(PromptId::Rename)->shown());
  EXPECT_TRUE(manager().prompts.get(PromptId::Dismiss)->shown());
  for (const Prompt* hidden :
       {manager().prompts.get(PromptId::Feed), manager().prompts.get(PromptId::Follow),
        manager().prompts.get(PromptId::Track), manager().prompts.get(PromptId::Revive),
        manager().prompts.get(PromptId::Retrieve)}) {
    EXPECT_FALSE(hidden->shown());
  }
  EXPECT_EQ(manager().prompts.get(PromptId::Stay)->groupEntity(), dog);
  // Call back serves a dog that is out of reach, so it is not tied to the dog as Stay is.
  EXPECT_EQ(manager().prompts.get(PromptId::Retrieve)->groupEntity(), 0);
  EXPECT_EQ(world.prompts.find(manager().prompts.get(PromptId::Retrieve)->handle())->label,
            "Call back Rex");
  EXPECT_EQ(manager().prompts.get(PromptId::Retrieve)->mode(), 2);
}

TEST_F(PresenceTest, AVanishedCompanionIsSpawnedAgainBeforeAnyDeathTest) {
  dogRecord = huskyRecord("Rex");
  start();
  const int32_t first = manager().companionPed;
  const int32_t oldBlip = manager().companionBlip;
  bool taskDestroyed = false;
  manager().currentTask = std::make_unique<EndlessTask>(first, &taskDestroyed);
  const CompanionBehavior* oldBehavior = manager().behavior.get();
  // Marked dead before it is removed: if the death test ran first, the companion would be cleared
  // and its record lost instead of a new dog being spawned.
  entity(first).dead = true;
  world.entities.remove(first);
  tick();
  const int32_t second = manager().companionPed;
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(taskDestroyed) << "the old ped's task goes with it";
  EXPECT_EQ(manager().behavior->ped(), second);
  EXPECT_NE(manager().behavior.get(), oldBehavior);
  EXPECT_EQ(entity(second).promptName, "Rex") << "the fresh ped carries the saved name";
  ASSERT_EQ(world.blips.on(second).size(), 1u);
  EXPECT_EQ(world.blips.on(second)[0]->name, "Rex") << "and so does its marker";
  EXPECT_FALSE(world.blips.find(oldBlip)->exists);
  EXPECT_THAT(log(), Not(Contains("companion died")));
  EXPECT_EQ(dogDat(), recordText(huskyRecord("Rex"))) << "the record stays";
}

TEST_F(PresenceTest, ADeadCompanionIsClearedKeepingOnlyTheLastingKeys) {
  dogRecord = huskyRecord("Rex", 40);
  start();
  dog = manager().companionPed;
  const int32_t blip = manager().companionBlip;
  // Taken now, because the manager gives null for its prompts once the companion is cleared.
  const int32_t trackHandle = manager().prompts.get(PromptId::Track)->handle();
  // Shown first; otherwise the check that it ends up hidden would prove nothing.
  direct([&] { manager().prompts.get(PromptId::Track)->show(); });
  entity(dog).dead = true;
  tick();
  EXPECT_EQ(manager().companionPed, 0);
  EXPECT_EQ(entity(dog).values.at(BRINDLEMOOR_COMPANION_VALUE), 0);
  EXPECT_FALSE(world.blips.find(blip)->exists);
  // Name, model and maximum health are gone, so the next start has no dog to restore. The health
  // core keeps the 40 of the old record.
  EXPECT_EQ(dogDat(),
            "fetch_range_max=70\nfetch_range_min=20\nhealth_core=40\npreset_index=1\n"
            "whistling_range=100\nwill_attack_predators=1\n");
  EXPECT_THAT(log(), Contains("companion died"));
  EXPECT_THAT(log(), Contains("companion has been cleared"));
  for (const PromptId id : {PromptId::Stay, PromptId::Praise, PromptId::Track}) {
    EXPECT_EQ(manager().prompts.get(id), nullptr);
  }
  EXPECT_FALSE(world.prompts.find(trackHandle)->visible) << "hidden before it is given back";
  EXPECT_TRUE(world.prompts.deleted.count(trackHandle));
  tick();
  EXPECT_THAT(helpTexts(), Contains(lang("tutorial.companion_died")));
}

// The tick hands the pending help text to the game before the companion's
// update: a text the update posts shows in the next frame, not its own.
TEST_F(PresenceTest, TheDeathTextShowsInTheFrameAfterTheTickThatSawTheDeath) {
  adoptRex();
  start();
  entity(dog).dead = true;
  tick();
  ASSERT_TRUE(logged("companion died"));
  // Read after the tick, so this is the frame that saw the death; the text must carry the number
  // after it.
  const uint64_t died = world.frame;
  EXPECT_THAT(helpTexts(), ::testing::IsEmpty());
  tick();
  ASSERT_EQ(world.ui.helpTexts.size(), 1u);
  EXPECT_EQ(world.ui.helpTexts[0].text, lang("tutorial.companion_died"));
  EXPECT_EQ(world.ui.helpTexts[0].frame, died + 1);
}

TEST_F(PresenceTest, AHundredRespawnsKeepTheGamesPromptCountFlat) {
  dogRecord = huskyRecord("Rex");
  start();
  // Counted with one companion in place. If a respawn left its old prompts behind, the count would
  // grow in each of the hundred rounds.
  const int live = sim::livePromptCount(world);
  for (int i = 0; i < 100; ++i) {
    world.entities.remove(manager().companionPed);
    tick();
    ASSERT_NE(manager().companionPed, 0);
  }
  EXPECT_EQ(sim::livePromptCount(world), live);
  // The opposite mistake, giving a prompt back twice, would show here.
  EXPECT_EQ(world.prompts.unknownDeletes, 0);
}

class SpawnRetryTest : public PresenceTest {
 protected:
  // Done in the constructor, so the model already fails when the test body calls start().
  SpawnRetryTest() { world.models.markNeverLoads(kHuskyModel); }
  // Takes a copy of the model's entry, changes it and defines it again; with no load frames the
  // next request succeeds without a wait.
  void letModelLoad() {
    sim::ModelInfo husky = world.models.info(kHuskyModel);
    husky.neverLoads = false;
    husky.loadFrames = 0;
    world.models.define(kHuskyModel, husky);
  }
  // Counts attempts that have given up, not those begun: the line is logged when the wait for the
  // model runs out, so a successful try adds nothing.
  int attempts() {
    int count = 0;
    for (const auto& line : log()) {
      count += line.rfind("model did not load in time", 0) == 0 ? 1 : 0;
    }
    return count;
  }
  // Game seconds until the next spawn attempt has given up.
  double secondsToNextFailure() {
    const int before = attempts();
    const uint64_t from = world.gameTimeMs;
    // The frame limit keeps a plug-in that stopped trying from hanging the test; the time returned
    // is then far too long and fails the caller's upper bound.
    session.game().runUntil([&] { return attempts() > before; }, 20000);
    return static_cast<double>(world.gameTimeMs - from) / 1000.0;
  }
};

TEST_F(SpawnRetryTest, AtStartUpThePluginStartsAloneAndTriesAgainLaterWithLongerPauses) {
  dogRecord = huskyRecord("Rex");
  start();
  EXPECT_EQ(manager().companionPed, 0);
  EXPECT_TRUE(manager().respawnPending);
  EXPECT_EQ(attempts(), 1);
  // Each try waits 5 to 6 s for the model; the pauses double from 10 s.
  for (double pause : {10.0, 20.0, 40.0, 60.0, 60.0}) {
    const double seconds = secondsToNextFailure();
    EXPECT_GE(seconds, pause + 5.0);
    EXPECT_LE(seconds, pause + 7.5);
  }
  const auto lines = log();
  // Six attempts have failed by now, yet the message is logged once.
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "companion could not be spawned, trying again later"),
      1);
  EXPECT_EQ(dogDat(), recordText(huskyRecord("Rex")));
}

TEST_F(SpawnRetryTest, AModelThatLoadsOnTheThirdTryGivesTheCompanionBackWithItsName) {
  dogRecord = huskyRecord("Rex");
  start();
  // The try at start() was the first failure and this is the second, so the model becomes
  // available during the pause before the third.
  secondsToNextFailure();
  ASSERT_EQ(attempts(), 2);
  letModelLoad();
  session.game().runUntil([&] { return manager().companionPed != 0; }, 2000);
  ASSERT_NE(manager().companionPed, 0);
  EXPECT_FALSE(manager().respawnPending);
  EXPECT_EQ(entity(manager().companionPed).promptName, "Rex");
  EXPECT_EQ(attempts(), 2);
  EXPECT_EQ(spawnedCount(), 1);
}

TEST_F(SpawnRetryTest, AVanishedCompanionWhoseRespawnFailsIsRetried) {
  // Undoes the constructor's block, since this test needs a companion that can vanish.
  letModelLoad();
  dogRecord = huskyRecord("Rex");
  start();
  ASSERT_NE(manager().companionPed, 0);
  world.models.markNeverLoads(kHuskyModel);
  world.entities.remove(manager().companionPed);
  // The respawn waits several seconds for the model, so the test runs on until that first attempt
  // has given up.
  session.game().runUntil([&] { return attempts() == 1; }, 1000);
  tick();
  EXPECT_EQ(manager().companionPed, 0) << "never a companion with ped 0";
  EXPECT_TRUE(manager().respawnPending);
  letModelLoad();
  session.game().runUntil([&] { return manager().companionPed != 0; }, 2000);
  EXPECT_NE(manager().companionPed, 0);
}

}  // namespace
}  // namespace bm
