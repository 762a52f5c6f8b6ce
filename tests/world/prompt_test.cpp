/*
 * Checks Prompt by the native calls it makes and by the record the sim keeps of the prompt. The
 * trace of calls gives exact order, arguments and counts, and inGame() gives the record, which
 * some tests also write to in order to act as the player. The tests go from registration through
 * completion and the pushing of enabled and visible to the prompt's group. Time passes only when a
 * test runs frames, so a hold is a number of frames and each isCompleted() is one poll at the
 * current frame.
 */
#include "world/prompt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sim/game.h"
#include "sim/joaat.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"
#include "world/messages.h"

namespace bm {
namespace {

constexpr uint32_t kControl = sim::joaat("INPUT_CONTEXT_X");

class PromptTest : public ::testing::Test {
 protected:
  // No script is registered here: the tests use prompts straight from the test body, so the game
  // has to accept direct calls.
  PromptTest() {
    testing::failOnSimFault(game);
    game.acceptDirectCalls(true);
  }

  // Gives a reference into the sim's own state, so input written through it, such as pressed or
  // holdWindow, is what the next poll finds.
  sim::SimPrompt& inGame(const Prompt& prompt) {
    sim::SimPrompt* found = game.world().prompts.find(prompt.handle());
    EXPECT_NE(found, nullptr);
    return *found;
  }
  // Sums the queries of all three kinds, so that 0 means the prompt answered without asking the
  // game, whichever mode it has.
  std::size_t completionQueries() const {
    return game.callCount(native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED) +
           game.callCount(native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED) +
           game.callCount(native::_UI_PROMPT_HAS_MASH_MODE_COMPLETED);
  }

  sim::Game game;
};

struct RegistrationCase {
  int32_t mode;
  NativeHash registration;  // 0: none
  std::vector<uint64_t> registrationArgs;
  sim::PromptRegistration inGame;
};

void PrintTo(const RegistrationCase& c, std::ostream* os) {
  *os << "mode " << c.mode;
}

class PromptRegistrationTest : public PromptTest,
                               public ::testing::WithParamInterface<RegistrationCase> {};

// Compares the whole trace since the game was made, so an added, missing or reordered call in the
// constructor fails. Mode 0 expects eight calls; mode 7, which has no mode call, expects seven.
TEST_P(PromptRegistrationTest, RegistersInOrderWithoutPushingState) {
  const RegistrationCase& c = GetParam();
  Prompt prompt("Stay", kControl, c.mode);

  std::vector<NativeHash> expected = {native::_UI_PROMPT_REGISTER_BEGIN,
                                      native::_UI_PROMPT_SET_CONTROL_ACTION, native::VAR_STRING,
                                      native::_UI_PROMPT_SET_TEXT, native::_UI_PROMPT_SET_GROUP};
  if (c.registration != 0) {
    expected.push_back(c.registration);
  }
  expected.push_back(native::_UI_PROMPT_SET_ATTRIBUTE);
  expected.push_back(native::_UI_PROMPT_REGISTER_END);
  std::vector<NativeHash> calls;
  for (const sim::TracedCall& call : game.trace()) {
    calls.push_back(call.hash);
    if (call.hash == c.registration) {
      EXPECT_EQ(call.args, c.registrationArgs);
    }
  }
  EXPECT_EQ(calls, expected);

  const sim::SimPrompt& p = inGame(prompt);
  EXPECT_EQ(p.label, "Stay");
  EXPECT_EQ(p.control, kControl);
  EXPECT_EQ(p.group, 0);
  EXPECT_EQ(p.registration, c.inGame);
  EXPECT_EQ(p.attributes.at(18), 1);
  EXPECT_TRUE(p.registrationEnded);
  // The constructor leaves the game's enabled and visible state alone, although the prompt itself
  // already counts as enabled and hidden.
  EXPECT_EQ(p.statePushes, 0);
  EXPECT_TRUE(prompt.enabled());
  EXPECT_FALSE(prompt.shown());
  EXPECT_EQ(prompt.groupEntity(), 0);
}

const uint64_t kHandle = 0x3001;  // the first handle the sim issues

// Each case has its own game with a single prompt, which is why kHandle is known beforehand. Mode
// 7 shows that the rest of the registration still runs when no mode call belongs to the number.
INSTANTIATE_TEST_SUITE_P(
    Modes, PromptRegistrationTest,
    ::testing::Values(
        RegistrationCase{0,
                         native::_UI_PROMPT_SET_STANDARD_MODE,
                         {kHandle, 1},
                         sim::PromptRegistration::Standard},
        // A hold takes a real hold time, so a tap does not complete it.
        RegistrationCase{
            1, native::_UI_PROMPT_SET_HOLD_MODE, {kHandle, 1000}, sim::PromptRegistration::Hold},
        RegistrationCase{
            2, native::_UI_PROMPT_SET_HOLD_MODE, {kHandle, 1000}, sim::PromptRegistration::Hold},
        RegistrationCase{3,
                         native::_UI_PROMPT_SET_MASH_MANUAL_MODE,
                         {kHandle, 1, 0, 0, 0},
                         sim::PromptRegistration::ModeThree},
        RegistrationCase{7, 0, {}, sim::PromptRegistration::None}),
    [](const ::testing::TestParamInfo<RegistrationCase>& param) {
      // GoogleTest takes only letters, digits and underscores in a case name, and each name must
      // be unique.
      return "mode" + std::to_string(param.param.mode);
    });

// The player's input that completes a prompt of each mode, given in the
// frame the prompt is polled.
struct CompletionCase {
  const char* name;
  int32_t mode;
  void (*complete)(sim::Game&, sim::SimPrompt&);
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds the control down from now on and lets the hold time pass.
void holdThroughHoldTime(sim::Game& game, sim::SimPrompt& p) {
  // The window has no practical end, so the control is still down at every later poll of the test.
  p.holdWindow = sim::FrameWindow{game.frame(), UINT64_MAX};
  game.runFrames(static_cast<int>(sim::framesToHold(p.holdTimeMs, game.frameMs())));
}

class PromptCompletionTest : public PromptTest,
                             public ::testing::WithParamInterface<CompletionCase> {};

// The input is complete before the first poll and no frames run after it, so the answers change
// only with the prompt's own shown and enabled state.
TEST_P(PromptCompletionTest, CompletesOnlyWhileShownAndEnabled) {
  Prompt prompt("Follow", kControl, GetParam().mode);
  GetParam().complete(game, inGame(prompt));

  EXPECT_FALSE(prompt.isCompleted()) << "a new prompt is not shown";
  EXPECT_EQ(completionQueries(), 0u);
  prompt.show();
  prompt.setEnabled(false);
  EXPECT_FALSE(prompt.isCompleted()) << "disabled";
  prompt.setEnabled(true);
  // The refused polls above must not use up the completion: a mode 2 hold is reported once, and if
  // one of them had consumed it this poll would be false.
  EXPECT_TRUE(prompt.isCompleted());
  prompt.hide();
  EXPECT_FALSE(prompt.isCompleted()) << "hidden";
}

// Mode 2 is listed twice because it completes in two ways: by a full hold, or by
// modeThreeCompleted with no hold at all.
INSTANTIATE_TEST_SUITE_P(
    Modes, PromptCompletionTest,
    ::testing::Values(
        CompletionCase{"pressed", 0, [](sim::Game&, sim::SimPrompt& p) { p.pressed = true; }},
        CompletionCase{"hold", 1, holdThroughHoldTime},
        CompletionCase{"onceHold", 2, holdThroughHoldTime},
        CompletionCase{"onceHoldBeforeItCompletes", 2,
                       [](sim::Game&, sim::SimPrompt& p) { p.modeThreeCompleted = true; }},
        CompletionCase{"modeThree", 3,
                       [](sim::Game&, sim::SimPrompt& p) { p.modeThreeCompleted = true; }}),
    testing::CaseName());

TEST_F(PromptTest, PressCompletionAsksTheGameWithTheHandleAndZero) {
  Prompt prompt("Stay", kControl);
  prompt.show();
  // Drops the calls of the registration and of show(), so that the one call left is the query.
  game.clearTrace();
  prompt.isCompleted();
  ASSERT_EQ(game.trace().size(), 1u);
  EXPECT_EQ(game.trace()[0].hash, native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED);
  EXPECT_EQ(game.trace()[0].args,
            (std::vector<uint64_t>{static_cast<uint32_t>(prompt.handle()), 0}));
}

// A hold prompt (dismiss erases the companion) must not fire on a tap or a
// hold cut short.
TEST_F(PromptTest, AHoldPromptCompletesOnlyOnceHeldForItsHoldTime) {
  const uint64_t full = sim::framesToHold(kPromptHoldTimeMs, game.frameMs());
  struct Case {
    const char* name;
    uint64_t heldFrames;
    bool completes;
  };
  const Case cases[] = {
      {"tap", 1, false}, {"one frame short", full - 1, false}, {"full hold time", full, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new prompt for each case, so that a completion reported in one case cannot silence the
    // next.
    Prompt prompt("Dismiss", kControl, 2);
    prompt.show();
    sim::PromptState& prompts = game.world().prompts;
    prompts.holdOver(prompt.handle(), game.frame(), c.heldFrames);
    bool completed = false;
    for (uint64_t i = 0; i < full + 2; ++i) {
      // The poll stands first in the condition: the other way round, the short circuit would stop
      // polling after the first completion.
      completed = prompt.isCompleted() || completed;
      game.runFrames(1);
    }
    EXPECT_EQ(completed, c.completes);
  }
}

enum class Op { Show, Hide, Enable, Disable };

// A sequence of calls on a new prompt, with the state the game must end in and the number of
// pushes it took.
struct StateCase {
  const char* name;
  std::vector<Op> ops;
  bool gameEnabled;
  bool gameVisible;
  // Enabled and visible pushes together: the first apply pushes both, later
  // ones only what changed.
  int pushes;
};

void PrintTo(const StateCase& c, std::ostream* os) {
  *os << c.name;
}

class PromptStateTest : public PromptTest, public ::testing::WithParamInterface<StateCase> {};

// The game's enabled flag must be the prompt's own flag and its shown state together. In
// greyedOut, show pushes two values and disable one more, 3 in all. In enableWhileHidden, hide
// pushes two, and enable changes nothing the game sees, so it stays at 2.
TEST_P(PromptStateTest, HiddenPromptIsDisabledInTheGameAndOnlyChangesArePushed) {
  Prompt prompt("Praise", kControl);
  for (Op op : GetParam().ops) {
    switch (op) {
      case Op::Show:
        prompt.show();
        break;
      case Op::Hide:
        prompt.hide();
        break;
      case Op::Enable:
        prompt.setEnabled(true);
        break;
      case Op::Disable:
        prompt.setEnabled(false);
        break;
    }
  }
  EXPECT_EQ(inGame(prompt).enabled, GetParam().gameEnabled);
  EXPECT_EQ(inGame(prompt).visible, GetParam().gameVisible);
  EXPECT_EQ(inGame(prompt).statePushes, GetParam().pushes);
  // Whatever the first state, enabled goes first and visible after it.
  std::vector<NativeHash> firstPushes;
  for (const sim::TracedCall& call : game.trace()) {
    if (call.hash == native::_UI_PROMPT_SET_ENABLED ||
        call.hash == native::_UI_PROMPT_SET_VISIBLE) {
      firstPushes.push_back(call.hash);
    }
  }
  // Keeps the first two pushes. Had there been fewer, resize would pad with zeros and the
  // comparison would fail.
  firstPushes.resize(2);
  EXPECT_EQ(firstPushes, (std::vector<NativeHash>{native::_UI_PROMPT_SET_ENABLED,
                                                  native::_UI_PROMPT_SET_VISIBLE}));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PromptStateTest,
    ::testing::Values(
        StateCase{"show", {Op::Show}, true, true, 2},
        StateCase{"hide", {Op::Show, Op::Hide}, false, false, 4},
        StateCase{"greyedOut", {Op::Show, Op::Disable}, false, true, 3},
        StateCase{"disabledFirst", {Op::Disable, Op::Show}, false, true, 3},
        StateCase{"enableWhileHidden", {Op::Hide, Op::Enable}, false, false, 2},
        StateCase{"enableWhileHiddenThenShow", {Op::Hide, Op::Enable, Op::Show}, true, true, 4},
        StateCase{"disabledHiddenAndShownAgain",
                  {Op::Show, Op::Disable, Op::Hide, Op::Show},
                  false,
                  true,
                  5},
        // The hide in between changes what was last pushed, so the second
        // show is not taken for a repeat of the first.
        StateCase{"shownHiddenShownInOneTick", {Op::Show, Op::Hide, Op::Show}, true, true, 6},
        StateCase{"hiddenShownHiddenInOneTick", {Op::Hide, Op::Show, Op::Hide}, false, false, 6},
        StateCase{"repeatsPushNothing",
                  {Op::Hide, Op::Hide, Op::Disable, Op::Hide, Op::Disable},
                  false,
                  false,
                  2}),
    testing::CaseName());

// A mode 2 prompt must answer true once per hold, however long the control stays down, and be
// ready again after a single poll that finds it released.
TEST_F(PromptTest, LongHoldIsReportedOnceAndRearmedByOneReleasedPoll) {
  Prompt prompt("Dismiss", kControl, 2);
  prompt.show();
  sim::PromptState& prompts = game.world().prompts;
  const uint64_t full = sim::framesToHold(kPromptHoldTimeMs, game.frameMs());
  // Completed in the last five frames of the hold.
  prompts.holdOver(prompt.handle(), game.frame(), full + 4);
  game.runFrames(static_cast<int>(full - 1));

  // The first five polls fall in the completed part of the hold and only the first answers true.
  // The last two find the control released, which re-arms the prompt.
  std::vector<bool> answers;
  for (int i = 0; i < 7; ++i) {
    answers.push_back(prompt.isCompleted());
    game.runFrames(1);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, false, false, false}));

  // Holds that began long enough ago to be complete now.
  prompts.holdOver(prompt.handle(), game.frame() - (full - 1), full + 1);
  // This hold covers the current frame and the next, so the poll one frame on is false because the
  // hold was already reported, and the poll after that because the control is up.
  EXPECT_TRUE(prompt.isCompleted()) << "released polls re-arm the prompt";
  game.runFrames(1);
  EXPECT_FALSE(prompt.isCompleted());
  game.runFrames(1);
  EXPECT_FALSE(prompt.isCompleted());
  // Moves the hold so that it is complete in this very frame. The poll just above, in the same
  // frame, was the only released one since the last report.
  prompts.holdOver(prompt.handle(), game.frame() - (full - 1), full);
  EXPECT_TRUE(prompt.isCompleted()) << "one released poll is enough";
}

// groupEntity() follows the entity asked for even when the game has no group for it, while the
// group in the game stays at 77. Only entity 0 puts the prompt back into group 0.
TEST_F(PromptTest, EntityWithoutPromptGroupLeavesThePromptWhereItWas) {
  constexpr int32_t kDog = 0x4001;
  constexpr int32_t kStranger = 0x4002;
  game.world().prompts.entityGroups[kDog] = 77;
  Prompt prompt("Stay", kControl);

  prompt.setGroup(kDog);
  EXPECT_EQ(inGame(prompt).group, 77);
  prompt.setGroup(kStranger);
  EXPECT_EQ(prompt.groupEntity(), kStranger);
  EXPECT_EQ(inGame(prompt).group, 77);
  prompt.setGroup(0);
  EXPECT_EQ(prompt.groupEntity(), 0);
  EXPECT_EQ(inGame(prompt).group, 0);
}

// Setting the same entity again must cost no native call once its group is known, but a missing
// group must not be remembered as an answer.
TEST_F(PromptTest, TheGroupIsAskedAndPushedOnlyWhenItsEntityChanges) {
  constexpr int32_t kDog = 0x4001;
  constexpr int32_t kLater = 0x4002;
  game.world().prompts.entityGroups[kDog] = 77;
  Prompt prompt("Stay", kControl);
  // The constructor pushes a group itself, which would otherwise be counted below.
  game.clearTrace();

  prompt.setGroup(kDog);
  prompt.setGroup(kDog);
  EXPECT_EQ(game.callCount(native::_UI_PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY), 1u);
  EXPECT_EQ(game.callCount(native::_UI_PROMPT_SET_GROUP), 1u);

  // An entity that has no group yet is asked again until it has one.
  prompt.setGroup(kLater);
  prompt.setGroup(kLater);
  // One query for kDog and two for kLater, which had no group either time.
  EXPECT_EQ(game.callCount(native::_UI_PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY), 3u);
  game.world().prompts.entityGroups[kLater] = 78;
  prompt.setGroup(kLater);
  prompt.setGroup(kLater);
  EXPECT_EQ(inGame(prompt).group, 78);
  // Only the first of the two calls asks, since kLater now has a group.
  EXPECT_EQ(game.callCount(native::_UI_PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY), 4u);

  prompt.setGroup(kDog);
  EXPECT_EQ(inGame(prompt).group, 77);
  prompt.setGroup(0);
  prompt.setGroup(0);
  EXPECT_EQ(inGame(prompt).group, 0);
  // The four pushes are 77, 78, 77 and 0; the repeats and the two calls without a group add none.
  EXPECT_EQ(game.callCount(native::_UI_PROMPT_SET_GROUP), 4u);
}

}  // namespace
}  // namespace bm
