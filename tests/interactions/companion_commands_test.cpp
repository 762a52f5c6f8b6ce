// The attack, retrieve, dismiss and rename commands.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brindlemoor_api.h"
#include "sim/companion_state.h"
#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

// Plays the player's side of the companion's commands against a simulated world: aim at something,
// complete a prompt, let ticks pass, then read what the dog, the prompts, the log and the saved
// file show. Settings, files and most of the scene are prepared before start(), because the plugin
// works from what it finds there. A completed prompt is acted on in a later tick, so tick()
// follows complete() before any result is checked. The parameterized tests keep one sequence and
// vary the target, the order, the setting or the typed name.
constexpr int32_t kTargetPromptGroup = 902;

class CompanionCommandsTest : public CompanionTest {
 protected:
  CompanionCommandsTest() { adoptRex(); }

  // Gives each target a prompt group of its own, 902 plus its handle, so a test can tell which
  // target a prompt hangs on. A target of 0 means aiming at nothing and gets no group. The target
  // is returned so that the call can wrap the one that creates it.
  int32_t aimAt(int32_t target) {
    world.player.targetEntity = target;
    if (target != 0) {
      world.prompts.entityGroups[target] = kTargetPromptGroup + target;
    }
    return target;
  }
  // Searches everything spoken so far, not just the last line, and matches a part of it:
  // "COMPLIMENT" finds any line that contains the word.
  bool spokeAny(const std::string& fragment) const {
    for (const std::string& line : spokenLines()) {
      if (line.find(fragment) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// Declared ahead because the two types need each other: TargetCase names the fixture in its
// function's signature, and the fixture takes TargetCase as its parameter.
class AttackTargetTest;

// Each case makes the entity the player aims at; the dog stands at (2, 0)
// and unleash_range is 50.
struct TargetCase {
  const char* name;
  // Builds the target in the test's world and returns its handle, or 0 for no target. It runs
  // before start(), so it may also change the player, the models or the relations.
  std::function<int32_t(AttackTargetTest&)> make;
  bool offered;
  // Empty by default, so that a case which needs no changed setting can leave it out.
  std::map<std::string, std::string> settings = {};
};
void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

// The lambdas in the cases run outside the class, so what they call has to be public here.
class AttackTargetTest : public CompanionCommandsTest,
                         public ::testing::WithParamInterface<TargetCase> {
 public:
  int32_t man(float x) { return addMan(x, 0.0f); }
  // Places the deer on the dog's own line, y = 0, so its distance from the dog is x - 2. At 52
  // that is exactly 50 and still in range; at 52.5 it is 50.5 and out.
  int32_t deer(float x) { return addAnimal(kDeerModel, kDeerType, x, 0.0f); }
  int32_t companion() const { return dog; }
  sim::World& simWorld() { return world; }
};

TEST_P(AttackTargetTest, OnlyAFairTargetIsOffered) {
  settingChanges = GetParam().settings;
  const int32_t target = aimAt(GetParam().make(*this));
  start();
  tick();
  const sim::SimPrompt* attack = prompt(label::kAttack);
  // A prompt that was never built and one that is built but hidden both count as not offered.
  EXPECT_EQ(attack != nullptr && attack->visible, GetParam().offered);
  if (GetParam().offered) {
    // Ends the test here if there is no prompt, before the lines below read through the pointer.
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(attack->enabled);
    EXPECT_EQ(attack->group, kTargetPromptGroup + target);
    EXPECT_EQ(attack->control, sim::joaat("INPUT_CONTEXT_Y"));
    EXPECT_EQ(attack->registration, sim::PromptRegistration::Hold);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AttackTargetTest,
    ::testing::Values(
        TargetCase{"a_man", [](AttackTargetTest& test) { return test.man(10.0f); }, true},
        TargetCase{"nothing", [](AttackTargetTest&) { return 0; }, false},
        TargetCase{"the_companion", [](AttackTargetTest& test) { return test.companion(); }, false},
        TargetCase{"a_dead_deer",
                   [](AttackTargetTest& test) {
                     const int32_t d = test.deer(10.0f);
                     // The deer is well within range, 8 from the dog, so being dead is what rules
                     // it out.
                     test.simWorld().entities.get(d).dead = true;
                     return d;
                   },
                   false},
        TargetCase{"exactly_at_unleash_range",
                   [](AttackTargetTest& test) { return test.deer(52.0f); }, true},
        TargetCase{"beyond_unleash_range", [](AttackTargetTest& test) { return test.deer(52.5f); },
                   false},
        TargetCase{"player_indoors",
                   [](AttackTargetTest& test) {
                     test.simWorld().entities.player().inInterior = true;
                     return test.man(10.0f);
                   },
                   false},
        TargetCase{"player_indoors_with_interiors_allowed",
                   [](AttackTargetTest& test) {
                     // The same scene as the case before; the setting alone turns the answer
                     // round.
                     test.simWorld().entities.player().inInterior = true;
                     return test.man(10.0f);
                   },
                   true,
                   {{"AllowEnteringInteriors", "1"}}},
        TargetCase{"a_dutch_gang_member",
                   [](AttackTargetTest& test) {
                     const int32_t m = test.man(10.0f);
                     test.simWorld().entities.get(m).relationshipGroup =
                         sim::joaat("REL_GANG_DUTCHS");
                     return m;
                   },
                   false},
        TargetCase{"failing_the_first_check",
                   [](AttackTargetTest& test) {
                     const int32_t m = test.man(10.0f);
                     // Each of the two checks is failed by itself, here and in the next case, so
                     // passing just one of them is not enough for a target.
                     test.simWorld().commands.failsTargetCheckA.insert(m);
                     return m;
                   },
                   false},
        TargetCase{"failing_the_second_check",
                   [](AttackTargetTest& test) {
                     const int32_t m = test.man(10.0f);
                     test.simWorld().commands.failsTargetCheckB.insert(m);
                     return m;
                   },
                   false},
        TargetCase{"another_dog",
                   [](AttackTargetTest& test) {
                     return test.simWorld().entities.addPed(
                         sim::Ped().model(kHuskyModel).animal(kHuskyType).at(10.0f, 0.0f));
                   },
                   false},
        TargetCase{"an_excluded_model",
                   [](AttackTargetTest& test) {
                     // The flag sits on the model, not on the ped. A deer at this same spot is
                     // offered in a_deer_with_animals_only, so the flag makes the difference.
                     test.simWorld().models.define(kDeerModel, sim::ModelInfo{}).feedExcluded =
                         true;
                     return test.deer(10.0f);
                   },
                   false},
        TargetCase{"a_man_with_animals_only",
                   [](AttackTargetTest& test) { return test.man(10.0f); },
                   false,
                   {{"AttackPromptAnimalsOnly", "1"}}},
        TargetCase{"a_deer_with_animals_only",
                   [](AttackTargetTest& test) { return test.deer(10.0f); },
                   true,
                   {{"AttackPromptAnimalsOnly", "1"}}},
        TargetCase{"with_the_attack_prompt_off",
                   [](AttackTargetTest& test) { return test.man(10.0f); },
                   false,
                   {{"AllowAttackPrompt", "0"}}}),
    CaseName());

// Stricter than the case in the table above, which would also accept a hidden prompt: here none
// may exist after start and three more ticks.
TEST_F(CompanionCommandsTest, WithTheAttackPromptOffNoneIsEverBuilt) {
  settingChanges = {{"AllowAttackPrompt", "0"}};
  aimAt(addMan(10.0f, 0.0f));
  start();
  tick(3);
  EXPECT_EQ(prompt(label::kAttack), nullptr);
}

// Without a control named in the ini the prompt goes on the hash of the
// empty name; the name hashed is still a text, not a null pointer.
TEST_F(CompanionCommandsTest, WithNoControlNamedThePromptUsesTheEmptyName) {
  std::string ini = session.folder().readFile("Brindlemoor/Brindlemoor.ini");
  const std::size_t line = ini.find("AttackPromptControlName=");
  ASSERT_NE(line, std::string::npos);
  // Removes the whole line with its line break: the count runs from the start of the name to one
  // past the next '\n'. The file is written back before start(), so the plugin reads it without
  // the entry.
  ini.erase(line, ini.find('\n', line) + 1 - line);
  session.folder().writeFile("Brindlemoor/Brindlemoor.ini", ini);
  aimAt(addMan(10.0f, 0.0f));
  start();
  ASSERT_NE(prompt(label::kAttack), nullptr);
  EXPECT_EQ(prompt(label::kAttack)->control, sim::joaat(""));
  EXPECT_TRUE(shown(label::kAttack));
}

// A new target gets a new prompt and the old one is let go in the game;
// looking away and back at the same target keeps its prompt.
TEST_F(CompanionCommandsTest, SwitchingTargetsReplacesThePromptAndAimingBackKeepsIt) {
  const int32_t first = aimAt(addMan(10.0f, 0.0f));
  start();
  // Kept because prompt() gives the new prompt after the switch; the old one can then be found by
  // its handle alone.
  const int32_t firstPrompt = prompt(label::kAttack)->handle;
  EXPECT_EQ(prompt(label::kAttack)->group, kTargetPromptGroup + first);

  const int32_t second = aimAt(addAnimal(kDeerModel, kDeerType, 0.0f, 10.0f));
  tick();
  const sim::SimPrompt* replaced = world.prompts.find(firstPrompt);
  const int32_t secondPrompt = prompt(label::kAttack)->handle;
  EXPECT_NE(secondPrompt, firstPrompt);
  EXPECT_FALSE(replaced->visible);
  // Hiding the old prompt is not enough: it has to be deleted, and exactly once.
  EXPECT_EQ(world.prompts.deleted.count(firstPrompt), 1u);
  EXPECT_EQ(prompt(label::kAttack)->group, kTargetPromptGroup + second);
  EXPECT_TRUE(usable(label::kAttack));

  // Aiming at nothing hides the prompt without deleting it. The same handle on aiming back, with
  // no deletion recorded for it, shows that it was kept and not built again.
  aimAt(0);
  tick();
  EXPECT_FALSE(shown(label::kAttack));
  aimAt(second);
  tick();
  EXPECT_EQ(prompt(label::kAttack)->handle, secondPrompt);
  EXPECT_TRUE(usable(label::kAttack));
  EXPECT_EQ(world.prompts.deleted.count(secondPrompt), 0u);
}

TEST_F(CompanionCommandsTest, HoldingTheAttackPromptSendsTheDog) {
  // The spoken line depends on the dog's sex; a female dog gives the _FEMALE ending checked below.
  entity(dog).male = false;
  const int32_t target = aimAt(addMan(10.0f, 0.0f));
  start();
  complete(label::kAttack);
  tick();
  EXPECT_EQ(attackedBy(dog), target);
  EXPECT_EQ(spokenLines().back(), "HORSE_RUN_AWAY_FEMALE");
  // The order and the disabled prompt are checked a tick apart: by now the dog is fighting, and
  // the prompt stays in view but can't be used.
  tick();
  EXPECT_TRUE(shown(label::kAttack));
  EXPECT_FALSE(usable(label::kAttack)) << "not while the dog fights";
}

// A new order drops the running task: a scent the dog was following does
// not pull it out of a fight or up from sitting.
struct OrderCase {
  const char* name;
  bool attack;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class NewOrderTest : public CompanionCommandsTest,
                     public ::testing::WithParamInterface<OrderCase> {};

// Starts the dog on a scent, gives it one of the two orders, and checks the order twice: just
// after it was given and 150 ticks later. The first check shows that the order was taken, the
// second that the tracking task did not come back and undo it. The quarry lies far off at x = -80,
// away from the man at x = 10.
TEST_P(NewOrderTest, ANewOrderEndsTheTrackingTask) {
  const int32_t quarry = addAnimal(kDeerModel, kDeerType, -80.0f, 0.0f);
  const int32_t man = addMan(10.0f, 0.0f);
  start();
  // Posted for the next frame, so the ticks that follow meet it. The event carries its type, the
  // tracking name and the quarry's handle, and it makes the Track prompt usable.
  world.events.post(sim::kScriptEventQueue, session.game().frame() + 1,
                    sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                     sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), quarry));
  tick(2);
  complete(label::kTrack);
  tick();
  ASSERT_FALSE(usable(label::kTrack)) << "the dog tracks";
  if (GetParam().attack) {
    aimAt(man);
    // The attack prompt belongs to a target, so a tick has to build it before it can be completed.
    // Stay needs no such step.
    tick();
    complete(label::kAttack);
  } else {
    complete(label::kStay);
  }
  tick();
  const auto obeys = [&] {
    return GetParam().attack ? attackedBy(dog) == man
                             : scenarioOf(dog) == sim::joaat("WORLD_ANIMAL_DOG_SITTING");
  };
  ASSERT_TRUE(obeys());
  tick(150);
  EXPECT_TRUE(obeys());
}

INSTANTIATE_TEST_SUITE_P(Orders, NewOrderTest,
                         ::testing::Values(OrderCase{"attack", true}, OrderCase{"stay", false}),
                         CaseName());

// Adds one condition at a time: the dog near, then far without a horse, then far with one. The
// prompt appears at the last step only, so both the distance and the horse are needed.
TEST_F(CompanionCommandsTest, TheRetrievePromptIsOnTheHorseWhileTheDogIsOutOfRange) {
  const int32_t horse = world.entities.addPed(sim::Ped()
                                                  .model(sim::joaat("A_C_HORSE_ARABIAN_WHITE"))
                                                  .animal(sim::joaat("HORSE"))
                                                  .at(1.0f, 1.0f));
  world.prompts.entityGroups[horse] = 903;
  start();
  EXPECT_FALSE(shown(label::kRetrieve)) << "within whistle range";

  placeDog(150.0f, 0.0f);
  tick();
  EXPECT_FALSE(shown(label::kRetrieve)) << "no horse";

  // This link makes the ped the player's horse. Until now it stood beside the player and had a
  // prompt group, yet no prompt was shown on it.
  world.player.linkedEntity = horse;
  tick();
  ASSERT_TRUE(usable(label::kRetrieve));
  EXPECT_EQ(prompt(label::kRetrieve)->group, 903);
  complete(label::kRetrieve);
  tick();
  EXPECT_TRUE(logged("retrieving lost dog"));
  // One teleport and no more: completing the prompt once must not move the dog again.
  ASSERT_EQ(world.companion.teleports.size(), 1u);
  EXPECT_EQ(world.companion.teleports[0].ped, dog);
}

struct DismissCase {
  const char* name;
  bool invincible;
};
void PrintTo(const DismissCase& c, std::ostream* os) {
  *os << c.name;
}

class DismissTest : public CompanionCommandsTest,
                    public ::testing::WithParamInterface<DismissCase> {};

// The dog goes back to the wild: the game gets it back by a copy of its
// handle, so the companion mark and the invincibility come off the real dog.
TEST_P(DismissTest, TheDismissedDogIsReleasedAndForgotten) {
  settingChanges = {{"InvincibleDog", GetParam().invincible ? "1" : "0"}};
  const int32_t quarry = addAnimal(kDeerModel, kDeerType, -60.0f, 0.0f);
  start();
  // Confirms the starting state. Without it, the check after the dismissal would also pass for a
  // dog that had never been invincible.
  ASSERT_EQ(world.companion.setups[dog].invincible, GetParam().invincible);
  world.events.post(sim::kScriptEventQueue, session.game().frame() + 1,
                    sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                     sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), quarry));
  tick(2);
  ASSERT_TRUE(shown(label::kTrack));
  // On Track's control, Dismiss waits until the quarry is too near to track.
  ASSERT_FALSE(shown(label::kDismiss));
  // At 10 from the origin instead of 60 the quarry is too near to track, which frees the control
  // for Dismiss.
  entity(quarry).position = sim::Position{-10.0f, 0.0f, 0.0f};
  tick();
  ASSERT_TRUE(shown(label::kDismiss));
  complete(label::kDismiss);
  tick();
  // Moves the quarry back to where Track was offered before. If Track stays away in the last loop,
  // that is due to the dismissal and not to the distance.
  entity(quarry).position = sim::Position{-60.0f, 0.0f, 0.0f};
  EXPECT_TRUE(logged("companion dismissed"));
  EXPECT_TRUE(logged("companion has been cleared"));
  ASSERT_FALSE(world.interactions.started.empty());
  const sim::Interaction& pat = world.interactions.started.back();
  EXPECT_EQ(pat.ped, sim::kPlayerPedHandle);
  EXPECT_EQ(pat.target, dog);
  EXPECT_EQ(pat.interaction, sim::joaat("Interaction_Dog_Patting"));
  EXPECT_EQ(entity(dog).group, 0);
  EXPECT_TRUE(world.companion.setups[dog].ownerReleased);
  // The hash is unsigned and the stored value signed; the cast keeps the bits and lets the two be
  // compared.
  EXPECT_EQ(world.companion.setups[dog].relationshipValue,
            static_cast<int32_t>(sim::joaat("REL_WILD_ANIMAL")));
  // Compares the whole list, so the dog has to be released once and nothing else with it.
  EXPECT_EQ(world.commands.released, std::vector<int32_t>{dog});
  EXPECT_EQ(entity(dog).values[BRINDLEMOOR_COMPANION_VALUE], 0);
  EXPECT_FALSE(world.companion.setups[dog].invincible);
  // With neither model nor name left in the saved file, no later start can take the dog up again
  // from it.
  EXPECT_EQ(dogDat().find("model="), std::string::npos);
  EXPECT_EQ(dogDat().find("name="), std::string::npos);

  // Gives the plugin a few more ticks, so a prompt that came back late would be caught too.
  tick(5);
  for (const char* gone : {label::kStay, label::kFollow, label::kPraise, label::kDismiss,
                           label::kRename, label::kFeed, label::kTrack}) {
    EXPECT_FALSE(shown(gone)) << gone << " stays on the released dog";
  }
}

INSTANTIATE_TEST_SUITE_P(Dogs, DismissTest,
                         ::testing::Values(DismissCase{"mortal", false},
                                           DismissCase{"invincible", true}),
                         CaseName());

struct RenameCase {
  const char* name;
  bool confirm;
  std::string typed;
  std::optional<std::string> kept;  // none: the rename changes nothing
};
void PrintTo(const RenameCase& c, std::ostream* os) {
  *os << c.name;
}

class RenameTest : public CompanionCommandsTest,
                   public ::testing::WithParamInterface<RenameCase> {};

// Runs one rename and follows the name to each place that holds it: the log, the saved file, the
// dog's prompt, its blip and a second start. When no name is kept, the same places are checked for
// no change, against the file and the number of spoken lines taken before the rename.
TEST_P(RenameTest, ATypedNameIsCleanedAndGivenEverywhere) {
  start();
  const std::string before = dogDat();
  const std::size_t spoken = world.activity.speech.size();
  // Set before the prompt is completed, so the answer is ready when the keyboard opens. The four
  // ticks leave time for opening it, reading the answer and acting on it.
  world.keyboard.answer = sim::KeyboardAnswer{GetParam().confirm, GetParam().typed};
  complete(label::kRename);
  tick(4);
  ASSERT_GE(world.keyboard.opens, 1);
  EXPECT_EQ(world.keyboard.initialText, "Rex") << "the dog's current name";
  EXPECT_EQ(world.keyboard.maxLength, 20);

  if (!GetParam().kept) {
    EXPECT_FALSE(anyLogStartingWith("companion renamed to: "));
    EXPECT_EQ(dogDat(), before);
    EXPECT_EQ(world.activity.speech.size(), spoken) << "no praise";
    return;
  }
  const std::string& name = *GetParam().kept;
  EXPECT_TRUE(logged("companion renamed to: " + name));
  // The line break in the search makes the name match to its end: "name=Rex" alone would also be
  // found in "name=Rex1".
  EXPECT_NE(dogDat().find("name=" + name + "\n"), std::string::npos) << dogDat();
  EXPECT_EQ(entity(dog).promptName, name);
  ASSERT_FALSE(world.blips.on(dog).empty());
  EXPECT_EQ(world.blips.on(dog).back()->name, name);
  EXPECT_TRUE(spokeAny("COMPLIMENT"));

  // The next start reads the name back from the saved file.
  const std::string saved = dogDat();
  // A new session with its own game and folder, so just the saved text carries over. The data
  // files, the fault check and a dog to adopt have to be set up again before it starts.
  sim::PluginSession restarted;
  failOnSimFault(restarted.game());
  restarted.folder().installDataFolder(BM_DATA_DIR);
  restarted.folder().writeFile("Brindlemoor/Dog.dat", saved);
  sim::defineHusky(restarted.world());
  const int32_t again = sim::addAdoptableHusky(restarted.world(), 2.0f, 0.0f);
  restarted.start();
  EXPECT_EQ(restarted.world().entities.get(again).promptName, name);
}

// Blanks are trimmed at the ends. The equals sign, which parts key from value in the saved file,
// and control characters are dropped without a blank in their place, so "Rex=1" becomes "Rex1". A
// name with nothing left counts as no name. In the last case the text before the final two-byte
// character is 19 bytes long, so a limit of 20 leaves half of that character, and the half is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{"confirmed", true, "Bolt", "Bolt"},
        RenameCase{"cancelled", false, "Bolt", std::nullopt},
        RenameCase{"empty", true, "", std::nullopt},
        RenameCase{"blanks_only", true, "   ", std::nullopt},
        RenameCase{"surrounding_blanks", true, "  Bolt  ", "Bolt"},
        RenameCase{"with_an_equals_sign", true, "Rex=1", "Rex1"},
        RenameCase{"with_a_tab_and_a_line_break", true, "Ace\tof\nSpades", "AceofSpades"},
        RenameCase{"control_characters_only", true, "\t\r\n", std::nullopt},
        // The keyboard's 20 bytes end inside the last character.
        RenameCase{"cut_inside_a_character", true, "Gr\xC3\xBC\xC3\xBCnwald-von-Ber\xC3\xBC",
                   "Gr\xC3\xBC\xC3\xBCnwald-von-Ber"}),
    CaseName());

// The rename saves the name itself: the praise that follows it earns no
// points within a minute of the last ones, so no save of theirs would keep
// the name past the next quit.
TEST_F(CompanionCommandsTest, ARenameIsSavedWhenItsPraiseEarnsNothing) {
  start();
  // This praise takes the points first, so the one that follows the rename comes too soon to earn
  // more.
  complete(label::kPraise);
  tick(2);
  std::string renamed = dogDat();
  const std::size_t name = renamed.find("name=Rex\n");
  ASSERT_NE(name, std::string::npos) << renamed;
  // Builds the expected file from the current one by changing the name alone; 9 is the length of
  // "name=Rex\n". Comparing whole files then shows both that the name was saved and that no other
  // value moved.
  renamed.replace(name, 9, "name=Bolt\n");
  world.keyboard.answer = sim::KeyboardAnswer{true, "Bolt"};
  complete(label::kRename);
  tick(4);
  // Makes sure that the rename took place before the files are compared.
  ASSERT_TRUE(logged("companion renamed to: Bolt"));
  EXPECT_EQ(dogDat(), renamed) << "the new name saved, no points earned";
}

}  // namespace
}  // namespace bm::testing
