/*
 * Checks the helpers for speech, ped tasks, animation and keyboard input by letting them call a
 * simulated game and then reading back what that game recorded. Helpers that return within the
 * frame are called straight from the test body, which the fixture allows by accepting direct
 * calls. Helpers that wait for later frames go through runOnScript, which parks the body in a
 * global, registers the script and runs a fixed number of frames. Such a body hands its results
 * back through static locals, which the test resets first and checks after the frames have run.
 */
#include "behavior/speech.h"
#include "behavior/ped_orders.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "sim/game.h"
#include "tests/support/case_name.h"
#include "tests/support/dog_scenarios.h"
#include "tests/support/plugin_test.h"
#include "world/game_names.h"
#include "world/keyboard.h"
#include "world/messages.h"

namespace bm {
namespace {

constexpr int32_t kPlayer = 0x1001;
constexpr int32_t kDog = 0x2001;  // the first ped the world issues
using testing::kBarkingUp;
using testing::kSitting;
using testing::kSniffing;

void* const kModule = reinterpret_cast<void*>(0x1000);

// The body a test runs on the script fiber, once; then the script idles.
std::function<void()> scriptBody;
// The script is registered as a plain function pointer, so the body reaches it through the global
// scriptBody. The endless wait keeps the function from returning, so the body runs once however
// many frames follow.
void runScriptBody() {
  scriptBody();
  for (;;) {
    host::scriptWait(0);
  }
}

class SpeechTest : public ::testing::Test {
 protected:
  SpeechTest() {
    testing::failOnSimFault(game);
    game.acceptDirectCalls(true);
    // The tests name the dog by the constant kDog, so this ped has to be added before any other;
    // otherwise they would address the wrong handle.
    EXPECT_EQ(world.entities.addPed(sim::Ped().animal(testing::kHuskyType)), kDog);
  }

  // The frame count must cover every wait inside the body. If it is too small, the body is still
  // suspended when the test reads its results.
  void runOnScript(std::function<void()> body, int frames) {
    scriptBody = std::move(body);
    game.registerScript(kModule, &runScriptBody);
    game.runFrames(frames);
  }

  sim::Game game;
  sim::World& world = game.world();
};

TEST_F(SpeechTest, SpeechBlockNamesTheSpeakerTwice) {
  const char* line = "HORSE_FOLLOW_ME_MALE";
  playSpeechLine(kPlayer, line, 0);

  ASSERT_EQ(world.activity.speech.size(), 1u) << "the game rejected the block";
  const sim::SpokenLine& spoken = world.activity.speech[0];
  EXPECT_EQ(spoken.speaker, kPlayer);
  EXPECT_EQ(spoken.line, line);
  // The first slot holds the address of the text, not a copy, so the comparison works only with
  // the same pointer that was passed in. The speaker's handle is widened to 64 bits, which is why
  // stray high bits in its slot would fail the test.
  const std::array<uint64_t, 8> expected = {reinterpret_cast<uintptr_t>(line), 0, 1, 0x67F3AB43,
                                            static_cast<uint64_t>(kPlayer),    1, 1, 0};
  EXPECT_EQ(spoken.block, expected) << "high halves and the eighth slot are zero";
}

TEST_F(SpeechTest, SequenceIsPerformedAndReleased) {
  // Tasks inside the callback are given to ped 0, not to the dog: they are collected into the open
  // sequence, which kDog then performs. A task that missed the sequence would count in strayTasks.
  performTaskSequence(kDog, [] {
    lookAtEntity(0, kPlayer, 2000);
    playScenario(0, kSniffing, 1500);
    playScenario(0, kBarkingUp, 2500);
  });

  EXPECT_EQ(world.activity.openSequences(), 0u);
  EXPECT_EQ(world.activity.strayTasks, 0);
  EXPECT_EQ(world.activity.sequenceProgress(kDog, game.gameTimeMs()), 1) << "the look is at once";
  EXPECT_TRUE(isUsingScenario(kDog, kSniffing));
  EXPECT_EQ(world.activity.lookTarget(kDog, game.gameTimeMs()), kPlayer);
  game.runFrames(46);  // 1518 ms
  EXPECT_TRUE(isUsingScenario(kDog, kBarkingUp)) << "the released sequence goes on";
  // 80 more frames of 33 ms bring the total to 126 frames or 4158 ms, past the 1500 + 2500 ms of
  // the two scenarios, so no sequence is running and the progress is -1.
  game.runFrames(80);
  EXPECT_EQ(world.activity.sequenceProgress(kDog, game.gameTimeMs()), -1);
}

TEST_F(SpeechTest, ManyLegsLeaveNoSequenceOpen) {
  // More legs than the game's pool holds, as a long tracking run gives.
  const int legs = static_cast<int>(sim::PedActivityState::kSequencePoolSize) * 2;
  for (int leg = 0; leg < legs; ++leg) {
    performTaskSequence(kDog, [] { playScenario(0, kSniffing, 2000); });
  }
  // With twice as many legs as the pool has places, a sequence kept after each leg would use up
  // the pool halfway and show in exhaustedOpens.
  EXPECT_EQ(world.activity.sequencesOpened, legs);
  EXPECT_EQ(world.activity.exhaustedOpens, 0);
  EXPECT_EQ(world.activity.openSequences(), 0u);
  EXPECT_TRUE(isUsingScenario(kDog, kSniffing));
}

TEST_F(SpeechTest, EndlessScenarioLastsUntilTheTasksEnd) {
  // A duration of -1 sets no end, so only endTasks stops the scenario.
  playScenario(kDog, kSitting, -1);
  game.runFrames(3000);  // over a minute and a half
  EXPECT_TRUE(isUsingScenario(kDog, kSitting));
  EXPECT_EQ(scriptTaskStatus(kDog, sim::kScenarioInPlaceTask), sim::kTaskPerforming);
  endTasks(kDog);
  EXPECT_FALSE(isUsingScenario(kDog, kSitting));
  EXPECT_EQ(scriptTaskStatus(kDog, sim::kScenarioInPlaceTask), sim::kTaskFinished);
}

constexpr const char* kDictionary = "amb_creature_mammal@world_dog_eating_ground@idle_a";

struct AnimationCase {
  const char* name;
  enum { Loaded, LoadsAfterFrames, NeverLoads } dictionary;
  uint32_t startDelayMs;  // where in the calendar second the load starts
  // Both bounds are inclusive and in game time; equal bounds demand an exact wait.
  uint64_t minWaitMs;
  uint64_t maxWaitMs;
  bool loadedAtPlay;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AnimationCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayAnimationTest : public SpeechTest, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(PlayAnimationTest, LoadWaitIsBoundedAndTheClipAlwaysPlays) {
  const AnimationCase& c = GetParam();
  if (c.dictionary == AnimationCase::Loaded) {
    world.animations.alreadyLoaded(kDictionary);
  } else if (c.dictionary == AnimationCase::LoadsAfterFrames) {
    world.animations.loadsAfter(kDictionary, 4);
  } else {
    world.animations.neverLoads(kDictionary);
  }
  static uint64_t startedMs;
  static uint64_t returnedMs;
  static uint32_t delayMs;
  startedMs = returnedMs = 0;
  delayMs = c.startDelayMs;
  // 200 frames of 33 ms give 6600 ms, enough for the longest case: a 940 ms delay and a wait of up
  // to 2000 ms.
  runOnScript(
      [] {
        if (delayMs > 0) {
          host::scriptWait(delayMs);
        }
        startedMs = sim::Game::current()->gameTimeMs();
        playAnimation(kDog, "idle_a", kDictionary, 15000, 2.0f, -2.0f, 1);
        returnedMs = sim::Game::current()->gameTimeMs();
      },
      200);

  ASSERT_EQ(world.animations.plays.size(), 1u);
  // If playAnimation had not returned, returnedMs would still be 0 and the unsigned difference
  // would wrap to a huge value, failing the upper bound.
  const uint64_t waitedMs = returnedMs - startedMs;
  EXPECT_GE(waitedMs, c.minWaitMs);
  EXPECT_LE(waitedMs, c.maxWaitMs);
  const sim::ClipPlay& play = world.animations.plays[0];
  EXPECT_EQ(play.ped, kDog);
  EXPECT_EQ(play.dictionary, kDictionary);
  EXPECT_EQ(play.clip, "idle_a");
  EXPECT_EQ(play.blendIn, 2.0f);
  EXPECT_EQ(play.blendOut, -2.0f);
  EXPECT_EQ(play.durationMs, 15000);
  EXPECT_EQ(play.flags, 1);
  EXPECT_EQ(play.dictionaryLoaded, c.loadedAtPlay);
  if (c.dictionary == AnimationCase::Loaded) {
    EXPECT_EQ(game.callCount(native::REQUEST_ANIM_DICT), 0u);
  }
}

// The start delays vary where in a second the wait begins. Starting 940 ms into a second, the next
// one begins after 60 ms; a wait that ended there would miss the 1000 ms minimum.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, PlayAnimationTest,
    ::testing::Values(AnimationCase{"loaded", AnimationCase::Loaded, 0, 0, 0, true},
                      AnimationCase{"loadsAfterFourFrames", AnimationCase::LoadsAfterFrames, 0,
                                    4 * 33, 4 * 33, true},
                      // More than one whole second of the stopwatch: 1 to 2 s of game time.
                      AnimationCase{"neverLoadsEarlyInTheSecond", AnimationCase::NeverLoads, 0,
                                    1000, 2000, false},
                      AnimationCase{"neverLoadsMidSecond", AnimationCase::NeverLoads, 450, 1000,
                                    2000, false},
                      AnimationCase{"neverLoadsLateInTheSecond", AnimationCase::NeverLoads, 940,
                                    1000, 2000, false}),
    testing::CaseName());

struct KeyboardCase {
  const char* name;
  sim::KeyboardAnswer answer;
  std::optional<std::string> expected;
};

void PrintTo(const KeyboardCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadTextInputTest : public SpeechTest, public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(ReadTextInputTest, WaitsForThePlayerAndCopiesTheConfirmedText) {
  world.keyboard.answer = GetParam().answer;
  // The outer optional tells whether the call returned at all, the inner one whether it gave a
  // text. A cancelled keyboard is therefore distinct from a script still waiting.
  static std::optional<std::optional<std::string>> entered;
  static uint64_t returnedFrame;
  entered.reset();
  runOnScript(
      [] {
        entered = readTextInput("Enter Name", "Enter your dog's new name", "Dog", 20);
        returnedFrame = sim::Game::current()->frame();
        // The tick goes on with other natives; the sim rejects them until
        // the script has yielded after the closing poll.
        randomInRange(0, 4);
      },
      12);

  ASSERT_TRUE(entered.has_value()) << "still inside the keyboard";
  EXPECT_EQ(*entered, GetParam().expected);
  ASSERT_TRUE(world.keyboard.closedFrame.has_value());
  EXPECT_EQ(returnedFrame, *world.keyboard.closedFrame + 1) << "one yield after the closing poll";
  EXPECT_EQ(world.keyboard.opens, 1);
  EXPECT_EQ(world.keyboard.title, "Enter Name");
  EXPECT_EQ(world.keyboard.description, "Enter your dog's new name");
  EXPECT_EQ(world.keyboard.initialText, "Dog");
  EXPECT_EQ(world.keyboard.maxLength, 20);
  // One poll per frame until the keyboard closed.
  std::vector<uint64_t> pollFrames;
  for (const sim::TracedCall& call : game.trace()) {
    if (call.hash == native::UPDATE_ONSCREEN_KEYBOARD) {
      pollFrames.push_back(call.frame);
    }
  }
  // The first poll comes before any frame has passed, hence the extra one: an answer after 3
  // frames takes 4 polls.
  ASSERT_EQ(pollFrames.size(), static_cast<std::size_t>(GetParam().answer.afterFrames) + 1);
  for (std::size_t i = 1; i < pollFrames.size(); ++i) {
    EXPECT_EQ(pollFrames[i], pollFrames[i - 1] + 1);
  }
}

// An empty confirmed text must stay distinct from no text. The cancelled case still carries "Rex",
// so a helper that ignored the cancellation would return it and fail.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadTextInputTest,
    ::testing::Values(KeyboardCase{"confirmed", {true, "Rex", 3, false}, "Rex"},
                      KeyboardCase{"confirmedEmpty", {true, "", 2, false}, ""},
                      KeyboardCase{"cancelled", {false, "Rex", 3, false}, std::nullopt},
                      KeyboardCase{"confirmedWithoutText", {true, "Rex", 1, true}, std::nullopt}),
    testing::CaseName());

TEST_F(SpeechTest, KeyboardResultIsStaleAfterTheConfirmingFrame) {
  // The sim's side of the rule readTextInput relies on.
  world.keyboard.answer = sim::KeyboardAnswer{true, "Rex", 0, false};
  invoke(native::DISPLAY_ONSCREEN_KEYBOARD, 1, literalText("Enter Name"),
         literalText("Enter your dog's new name"), "Dog", "", "", "", 20);
  ASSERT_EQ(invoke<int32_t>(native::UPDATE_ONSCREEN_KEYBOARD), kKeyboardConfirmed);
  EXPECT_STREQ(invoke<const char*>(native::GET_ONSCREEN_KEYBOARD_RESULT), "Rex");
  game.runFrames(1);
  // One frame later the result no longer reads "Rex", so a caller has to copy the text in the
  // frame of the confirming poll, before it yields.
  EXPECT_STRNE(invoke<const char*>(native::GET_ONSCREEN_KEYBOARD_RESULT), "Rex");
}

}  // namespace
}  // namespace bm
