// The sim is as strict as the game where a wrong plug-in could otherwise
// pass: each wrong form below is a fault that names the native, and the
// game's own answers to failures and missing things are not the easy ones.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/native.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/known_models.h"
#include "tests/support/case_name.h"

namespace sim {
namespace {

constexpr uint32_t kSitting = joaat("WORLD_ANIMAL_DOG_SITTING");

// Tests call natives straight from their own body, and each fault the sim raises lands in faults,
// to be counted afterwards. A test about a fault therefore needs a set-up that raises none, and
// the other tests can check that the list stayed empty.
class StrictGameTest : public ::testing::Test {
 public:  // the cases of the table below reach in
  StrictGameTest() {
    game.setFaultHandler([this](const std::string& message) { faults.push_back(message); });
    // Test bodies do not run on the script fiber, where a native called directly is a fault by
    // default here; the NativeOffTheScriptFiber case switches this back off to get that fault.
    game.acceptDirectCalls(true);
  }

  // The value is good only in the frame that made it, so a test that runs frames must call this
  // again before handing a text to a native.
  uint64_t text(const char* value) {
    return bm::invoke<uint64_t>(native::VAR_STRING, 10, "LITERAL_STRING", value);
  }
  // A prompt as the plug-in registers it, its registration ended or not.
  int32_t prompt(bool ended) {
    const int32_t handle = bm::invoke<int32_t>(native::_UI_PROMPT_REGISTER_BEGIN);
    // The label has to be set before the registration ends: afterwards the same call is a fault,
    // as the LabelAfterRegistrationEnded case shows.
    bm::invoke(native::_UI_PROMPT_SET_TEXT, handle, text("Stay"));
    if (ended) {
      bm::invoke(native::_UI_PROMPT_REGISTER_END, handle);
    }
    return handle;
  }

  Game game;
  // Bound to the game's own world, so this member must stay declared after game: members are
  // initialised in the order of their declaration.
  World& world = game.world();
  std::vector<std::string> faults;
};

// One row of the table: call makes the wrong call on the fixture, and hash says which native the
// resulting fault must name. Whatever else call does to get there must be correct, since a second
// fault fails the test.
struct WrongForm {
  const char* name;
  Hash hash;  // the native the fault must name
  std::function<void(StrictGameTest&)> call;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const WrongForm& c, std::ostream* os) {
  *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam because StrictGameTest already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class WrongFormTest : public StrictGameTest, public ::testing::WithParamInterface<WrongForm> {};

TEST_P(WrongFormTest, IsAFaultNamingTheNative) {
  GetParam().call(*this);
  // An ASSERT, so that the test stops here when there is no fault and faults[0] below is never
  // read from an empty vector.
  ASSERT_EQ(faults.size(), 1u);
  char hex[24];
  // The search is for exact text, so the fault message must write the hash the same way: 0x and 16
  // upper-case digits, padded with zeros. That makes 18 characters and the terminator, 19 of the
  // 24 bytes.
  std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(GetParam().hash));
  EXPECT_NE(faults[0].find(hex), std::string::npos) << faults[0];
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WrongFormTest,
    ::testing::Values(
        WrongForm{"NativeOffTheScriptFiber", native::GET_HASH_KEY,
                  [](StrictGameTest& fixture) {
                    fixture.game.acceptDirectCalls(false);
                    bm::invoke<uint32_t>(native::GET_HASH_KEY, "a");
                  }},
        WrongForm{"PressCompletionWithoutZero", native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED,
                  [](StrictGameTest& fixture) {
                    // The prompt's registration is ended, which leaves the last argument, 1 where
                    // the native wants 0, as the only thing wrong.
                    bm::invoke<int32_t>(native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED,
                                        fixture.prompt(true), 1);
                  }},
        WrongForm{"ShowBeforeRegistrationEnded", native::_UI_PROMPT_SET_VISIBLE,
                  [](StrictGameTest& fixture) {
                    bm::invoke(native::_UI_PROMPT_SET_VISIBLE, fixture.prompt(false), 1);
                  }},
        WrongForm{"EnableBeforeRegistrationEnded", native::_UI_PROMPT_SET_ENABLED,
                  [](StrictGameTest& fixture) {
                    bm::invoke(native::_UI_PROMPT_SET_ENABLED, fixture.prompt(false), 1);
                  }},
        WrongForm{"CompletionBeforeRegistrationEnded", native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED,
                  [](StrictGameTest& fixture) {
                    bm::invoke<int32_t>(native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED,
                                        fixture.prompt(false));
                  }},
        WrongForm{"LabelAfterRegistrationEnded", native::_UI_PROMPT_SET_TEXT,
                  [](StrictGameTest& fixture) {
                    const int32_t handle = fixture.prompt(true);
                    bm::invoke(native::_UI_PROMPT_SET_TEXT, handle, fixture.text("Sit"));
                  }},
        WrongForm{"ControlAfterRegistrationEnded", native::_UI_PROMPT_SET_CONTROL_ACTION,
                  [](StrictGameTest& fixture) {
                    bm::invoke(native::_UI_PROMPT_SET_CONTROL_ACTION, fixture.prompt(true), 7u);
                  }},
        WrongForm{"AttributeAfterRegistrationEnded", native::_UI_PROMPT_SET_ATTRIBUTE,
                  [](StrictGameTest& fixture) {
                    bm::invoke(native::_UI_PROMPT_SET_ATTRIBUTE, fixture.prompt(true), 18, 1);
                  }},
        WrongForm{"TextValueOfAnEarlierFrame", native::_UI_FEED_POST_HELP_TEXT,
                  [](StrictGameTest& fixture) {
                    uint64_t display[4] = {5000, 0, 0, 0};
                    uint64_t record[4] = {0, fixture.text("Hello"), 0, 0};
                    // Ends the frame in which the text was made. The record still holds the old
                    // value, and posting it is the fault.
                    fixture.game.runFrames(1);
                    bm::invoke(native::_UI_FEED_POST_HELP_TEXT, bm::gameReadsSlots(display, 4),
                               bm::gameReadsSlots(record, 4), 1);
                  }},
        WrongForm{"QueuedDrawOutsideTheRange", native::GET_RANDOM_INT_IN_RANGE,
                  [](StrictGameTest& fixture) {
                    // The range's upper end is exclusive: for 0 and 5 the draws allowed are 0 to
                    // 4, so a queued 5 is just outside.
                    fixture.world.random.scripted.push_back(5);
                    bm::invoke<int32_t>(native::GET_RANDOM_INT_IN_RANGE, 0, 5);
                  }},
        WrongForm{"OrderToAPedNeverIssued", native::TASK_START_SCENARIO_IN_PLACE_HASH,
                  [](StrictGameTest&) {
                    // No ped was added in this case, so the handle was never given out. A ped that
                    // existed and was removed is treated differently: see
                    // APedThatIsGoneTakesNoOrderAndAnswersZero.
                    bm::invoke(native::TASK_START_SCENARIO_IN_PLACE_HASH, 0x4001, kSitting, -1, 1,
                               1, 0.0f, 1);
                  }},
        WrongForm{"NativeAfterTheKeyboardClosedWithoutAYield", native::GET_HASH_KEY,
                  [](StrictGameTest& fixture) {
                    // Not confirmed, with "Rex" typed and no frames to wait, so the first update
                    // after the keyboard opens already finds it closed.
                    fixture.world.keyboard.answer = KeyboardAnswer{false, "Rex", 0, false};
                    bm::invoke(native::DISPLAY_ONSCREEN_KEYBOARD, 1, fixture.text("Title"),
                               fixture.text("Text"), "Dog", "", "", "", 20);
                    // This update reports the keyboard closed; from here until the script yields,
                    // an unrelated native is a fault.
                    bm::invoke<int32_t>(native::UPDATE_ONSCREEN_KEYBOARD);
                    bm::invoke<const char*>(
                        native::GET_ONSCREEN_KEYBOARD_RESULT);  // the keyboard's own: allowed
                    // The single fault expected: no frame has run since the update above.
                    bm::invoke<uint32_t>(native::GET_HASH_KEY, "a");
                  }}),
    bm::testing::CaseName());

TEST_F(StrictGameTest, GroupAndStateMayChangeAfterRegistration) {
  const int32_t handle = prompt(true);
  bm::invoke(native::_UI_PROMPT_SET_GROUP, handle, 5, 0);
  bm::invoke(native::_UI_PROMPT_SET_VISIBLE, handle, 1);
  bm::invoke(native::_UI_PROMPT_SET_ENABLED, handle, 0);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// A handle that was once issued stays harmless after its ped is removed: queries answer 0 and
// orders raise no fault, unlike a handle that was never issued.
TEST_F(StrictGameTest, APedThatIsGoneTakesNoOrderAndAnswersZero) {
  const int32_t dog = world.entities.addPed(Ped().animal(kHuskyType));
  bm::invoke(native::TASK_START_SCENARIO_IN_PLACE_HASH, dog, kSitting, -1, 1, 1, 0.0f, 1);
  world.entities.remove(dog);
  EXPECT_EQ(bm::invoke<int32_t>(native::IS_PED_USING_SCENARIO_HASH, dog, kSitting), 0)
      << "a vanished dog is not sitting";
  EXPECT_EQ(bm::invoke<int32_t>(native::GET_SCRIPT_TASK_STATUS, dog, 0x3B3A458Fu, 0), 0);
  bm::invoke(native::TASK_START_SCENARIO_IN_PLACE_HASH, dog, kSitting, -1, 1, 1, 0.0f, 1);
  EXPECT_EQ(world.activity.scenarioInUse(dog, game.gameTimeMs()), kSitting)
      << "the order before it vanished is all there is";
  EXPECT_TRUE(faults.empty());
}

TEST_F(StrictGameTest, AHashThatNamesNoModelNeverLoads) {
  bm::invoke(native::REQUEST_MODEL, 0x12345678u, 0);
  // The control: this model is defined and requested alongside the unknown hash, so its loading
  // shows that 100 frames are enough and that the other's failure is not a matter of time.
  world.models.define(kHuskyModel, ModelInfo{});
  bm::invoke(native::REQUEST_MODEL, kHuskyModel, 0);
  game.runFrames(100);
  EXPECT_FALSE(bm::invoke<bool>(native::HAS_MODEL_LOADED, 0x12345678u));
  EXPECT_TRUE(bm::invoke<bool>(native::HAS_MODEL_LOADED, kHuskyModel));
}

TEST_F(StrictGameTest, AFailedNativeLeavesJunkInItsOutParameters) {
  world.placement.noPlaceFound = true;
  // Starts as zeros, so a bit set afterwards can only come from the native. The check ORs the
  // three slots, so junk in one of them is enough.
  uint64_t spot[3] = {};
  EXPECT_FALSE(bm::invoke<bool>(native::GET_SAFE_COORD_FOR_PED, 1.0f, 2.0f, 3.0f, 0,
                                bm::gameWritesSlots(spot, 3), 16));
  EXPECT_NE(spot[0] | spot[1] | spot[2], 0u);
  // Zero is what a plug-in might take for "no target"; the failed call must overwrite it, so that
  // only the returned bool can be relied on.
  uint64_t target = 0;
  EXPECT_FALSE(bm::invoke<bool>(native::GET_PLAYER_TARGET_ENTITY, world.player.index,
                                bm::gameWrites(&target)));
  EXPECT_NE(target, 0u);
}

TEST_F(StrictGameTest, ACancelledKeyboardStillHoldsTheTypedText) {
  world.keyboard.answer = KeyboardAnswer{false, "Rex", 0, false};
  bm::invoke(native::DISPLAY_ONSCREEN_KEYBOARD, 1, text("Title"), text("Text"), "Dog", "", "", "",
             20);
  // 2 is the answer for a cancelled keyboard. The result read next is still "Rex", so a caller has
  // to go by this status and not by whether there is text.
  EXPECT_EQ(bm::invoke<int32_t>(native::UPDATE_ONSCREEN_KEYBOARD), 2);
  EXPECT_STREQ(bm::invoke<const char*>(native::GET_ONSCREEN_KEYBOARD_RESULT), "Rex");
}

TEST_F(StrictGameTest, TheTextPoolHoldsOneFrameOfTexts) {
  // Makes 2000 texts, ten a frame. The pool must be empty after the last frame has run, which
  // shows that texts do not pile up over a long session.
  for (int frame = 0; frame < 200; ++frame) {
    for (int i = 0; i < 10; ++i) {
      text("a HUD label");
    }
    game.runFrames(1);
  }
  EXPECT_EQ(world.ui.texts.size(), 0u);
  const uint64_t value = text("now");
  // Looked up before another frame runs, so the value still leads to its text, and it is the only
  // one in the pool.
  EXPECT_EQ(world.ui.texts.find(value), "now");
  EXPECT_EQ(world.ui.texts.size(), 1u);
}

}  // namespace
}  // namespace sim
