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
#include "support/case_name.h"

namespace sim {
namespace {

constexpr Hash kPromptBegin = 0x04F97DE45A519419;
constexpr Hash kPromptSetText = 0x5DD02A8318420DD7;
constexpr Hash kPromptSetControl = 0xB5352B7494A08258;
constexpr Hash kPromptSetAttribute = 0x560E76D5E2E1803F;
constexpr Hash kPromptEnd = 0xF7AA2696A22AD8B9;
constexpr Hash kPromptSetGroup = 0x2F11D3A254169EA4;
constexpr Hash kPromptSetVisible = 0x71215ACCFDE075EE;
constexpr Hash kPromptSetEnabled = 0x8A0FB4D03A630D21;
constexpr Hash kPromptStandardCompleted = 0xC92AC953F0A982AE;
constexpr Hash kPromptHoldCompleted = 0xE0F65F0640EF0617;
constexpr Hash kLiteralText = 0xFA925AC00EB830B9;
constexpr Hash kShowHelpText = 0x049D5C615BD38BAD;
constexpr Hash kRandom = 0xD53343AA4FB7DD28;
constexpr Hash kPlayScenario = 0x524B54361229154F;
constexpr Hash kUsingScenario = 0x34D6AC1157C8226C;
constexpr Hash kTaskStatus = 0x77F1BEB8863288D5;
constexpr Hash kOpenKeyboard = 0x044131118D8DB3CD;
constexpr Hash kKeyboardStatus = 0x37DF360F235A3893;
constexpr Hash kKeyboardResult = 0xAFB4CF58A4A292B1;
constexpr Hash kHashOfName = 0xFD340785ADF8CFB7;
constexpr Hash kPlacement = 0xB61C8E878A4199CA;
constexpr Hash kPlayerTarget = 0xAE663DDD99C8A670;
constexpr Hash kRequestModel = 0xFA28FE3A6246FC30;
constexpr Hash kModelLoaded = 0x1283B8B89DD5D1B6;
constexpr uint32_t kSitting = joaat("WORLD_ANIMAL_DOG_SITTING");

class StrictGameTest : public ::testing::Test {
 public:  // the cases of the table below reach in
  StrictGameTest() {
    game.setFaultHandler([this](const std::string& message) { faults.push_back(message); });
    game.acceptDirectCalls(true);
  }

  uint64_t text(const char* value) {
    return bm::invoke<uint64_t>(kLiteralText, 10, "LITERAL_STRING", value);
  }
  // A prompt as the plug-in registers it, its registration ended or not.
  int32_t prompt(bool ended) {
    const int32_t handle = bm::invoke<int32_t>(kPromptBegin);
    bm::invoke(kPromptSetText, handle, text("Stay"));
    if (ended) {
      bm::invoke(kPromptEnd, handle);
    }
    return handle;
  }

  Game game;
  World& world = game.world();
  std::vector<std::string> faults;
};

struct WrongForm {
  const char* name;
  Hash hash;  // the native the fault must name
  std::function<void(StrictGameTest&)> call;
};

void PrintTo(const WrongForm& c, std::ostream* os) {
  *os << c.name;
}

class WrongFormTest : public StrictGameTest, public ::testing::WithParamInterface<WrongForm> {};

TEST_P(WrongFormTest, IsAFaultNamingTheNative) {
  GetParam().call(*this);
  ASSERT_EQ(faults.size(), 1u);
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(GetParam().hash));
  EXPECT_NE(faults[0].find(hex), std::string::npos) << faults[0];
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WrongFormTest,
    ::testing::Values(
        WrongForm{"NativeOffTheScriptFiber", kHashOfName,
                  [](StrictGameTest& fixture) {
                    fixture.game.acceptDirectCalls(false);
                    bm::invoke<uint32_t>(kHashOfName, "a");
                  }},
        WrongForm{"PressCompletionWithoutZero", kPromptStandardCompleted,
                  [](StrictGameTest& fixture) {
                    bm::invoke<int32_t>(kPromptStandardCompleted, fixture.prompt(true), 1);
                  }},
        WrongForm{"ShowBeforeRegistrationEnded", kPromptSetVisible,
                  [](StrictGameTest& fixture) {
                    bm::invoke(kPromptSetVisible, fixture.prompt(false), 1);
                  }},
        WrongForm{"EnableBeforeRegistrationEnded", kPromptSetEnabled,
                  [](StrictGameTest& fixture) {
                    bm::invoke(kPromptSetEnabled, fixture.prompt(false), 1);
                  }},
        WrongForm{"CompletionBeforeRegistrationEnded", kPromptHoldCompleted,
                  [](StrictGameTest& fixture) {
                    bm::invoke<int32_t>(kPromptHoldCompleted, fixture.prompt(false));
                  }},
        WrongForm{"LabelAfterRegistrationEnded", kPromptSetText,
                  [](StrictGameTest& fixture) {
                    const int32_t handle = fixture.prompt(true);
                    bm::invoke(kPromptSetText, handle, fixture.text("Sit"));
                  }},
        WrongForm{"ControlAfterRegistrationEnded", kPromptSetControl,
                  [](StrictGameTest& fixture) {
                    bm::invoke(kPromptSetControl, fixture.prompt(true), 7u);
                  }},
        WrongForm{"AttributeAfterRegistrationEnded", kPromptSetAttribute,
                  [](StrictGameTest& fixture) {
                    bm::invoke(kPromptSetAttribute, fixture.prompt(true), 18, 1);
                  }},
        WrongForm{"TextValueOfAnEarlierFrame", kShowHelpText,
                  [](StrictGameTest& fixture) {
                    uint64_t display[4] = {5000, 0, 0, 0};
                    uint64_t record[4] = {0, fixture.text("Hello"), 0, 0};
                    fixture.game.runFrames(1);
                    bm::invoke(kShowHelpText, display, record, 1);
                  }},
        WrongForm{"QueuedDrawOutsideTheRange", kRandom,
                  [](StrictGameTest& fixture) {
                    fixture.world.random.scripted.push_back(5);
                    bm::invoke<int32_t>(kRandom, 0, 5);
                  }},
        WrongForm{"OrderToAPedNeverIssued", kPlayScenario,
                  [](StrictGameTest&) {
                    bm::invoke(kPlayScenario, 0x4001, kSitting, -1, 1, 1, 0.0f, 1);
                  }},
        WrongForm{"NativeAfterTheKeyboardClosedWithoutAYield", kHashOfName,
                  [](StrictGameTest& fixture) {
                    fixture.world.keyboard.answer = KeyboardAnswer{false, "Rex", 0, false};
                    bm::invoke(kOpenKeyboard, 1, fixture.text("Title"), fixture.text("Text"), "Dog",
                               "", "", "", 20);
                    bm::invoke<int32_t>(kKeyboardStatus);
                    bm::invoke<const char*>(kKeyboardResult);  // the keyboard's own: allowed
                    bm::invoke<uint32_t>(kHashOfName, "a");
                  }}),
    bm::testing::CaseName());

TEST_F(StrictGameTest, GroupAndStateMayChangeAfterRegistration) {
  const int32_t handle = prompt(true);
  bm::invoke(kPromptSetGroup, handle, 5, 0);
  bm::invoke(kPromptSetVisible, handle, 1);
  bm::invoke(kPromptSetEnabled, handle, 0);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(StrictGameTest, APedThatIsGoneTakesNoOrderAndAnswersZero) {
  const int32_t dog = world.entities.addPed(Ped().animal(kHuskyType));
  bm::invoke(kPlayScenario, dog, kSitting, -1, 1, 1, 0.0f, 1);
  world.entities.remove(dog);
  EXPECT_EQ(bm::invoke<int32_t>(kUsingScenario, dog, kSitting), 0)
      << "a vanished dog is not sitting";
  EXPECT_EQ(bm::invoke<int32_t>(kTaskStatus, dog, 0x3B3A458Fu, 0), 0);
  bm::invoke(kPlayScenario, dog, kSitting, -1, 1, 1, 0.0f, 1);
  EXPECT_EQ(world.activity.scenarioInUse(dog, game.gameTimeMs()), kSitting)
      << "the order before it vanished is all there is";
  EXPECT_TRUE(faults.empty());
}

TEST_F(StrictGameTest, AHashThatNamesNoModelNeverLoads) {
  bm::invoke(kRequestModel, 0x12345678u, 0);
  world.models.define(kHuskyModel, ModelInfo{});
  bm::invoke(kRequestModel, kHuskyModel, 0);
  game.runFrames(100);
  EXPECT_FALSE(bm::invoke<bool>(kModelLoaded, 0x12345678u));
  EXPECT_TRUE(bm::invoke<bool>(kModelLoaded, kHuskyModel));
}

TEST_F(StrictGameTest, AFailedNativeLeavesJunkInItsOutParameters) {
  world.placement.noPlaceFound = true;
  uint64_t spot[3] = {};
  EXPECT_FALSE(bm::invoke<bool>(kPlacement, 1.0f, 2.0f, 3.0f, 0, spot, 16));
  EXPECT_NE(spot[0] | spot[1] | spot[2], 0u);
  uint64_t target = 0;
  EXPECT_FALSE(bm::invoke<bool>(kPlayerTarget, world.player.index, &target));
  EXPECT_NE(target, 0u);
}

TEST_F(StrictGameTest, ACancelledKeyboardStillHoldsTheTypedText) {
  world.keyboard.answer = KeyboardAnswer{false, "Rex", 0, false};
  bm::invoke(kOpenKeyboard, 1, text("Title"), text("Text"), "Dog", "", "", "", 20);
  EXPECT_EQ(bm::invoke<int32_t>(kKeyboardStatus), 2);
  EXPECT_STREQ(bm::invoke<const char*>(kKeyboardResult), "Rex");
}

TEST_F(StrictGameTest, TheTextPoolHoldsOneFrameOfTexts) {
  for (int frame = 0; frame < 200; ++frame) {
    for (int i = 0; i < 10; ++i) {
      text("a HUD label");
    }
    game.runFrames(1);
  }
  EXPECT_EQ(world.ui.texts.size(), 0u);
  const uint64_t value = text("now");
  EXPECT_EQ(world.ui.texts.find(value), "now");
  EXPECT_EQ(world.ui.texts.size(), 1u);
}

}  // namespace
}  // namespace sim
