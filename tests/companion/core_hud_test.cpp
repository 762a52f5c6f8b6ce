/*
 * Checks the companion's core meter: where its layers lie, which textures and colours follow from
 * health and core, and when it is drawn at all. Most tests call lookedAtCompanion, which starts
 * the game with a saved dog, has the player target it and ticks until the textures are loaded;
 * they then change some world state, tick and read the sprites of the current frame. Changes to
 * settings or tuning values must be made before that call, since it starts the plug-in. The layout
 * table and the index functions are tested without a game.
 */
#include "companion/core_hud.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/companion_test.h"

namespace bm {
namespace {

struct LayoutRow {
  const char* name;
  const HudBox* box;
  float left;
  float top;
  float width;
  float height;
};

TEST(CoreHudLayout, MatchesTheLayoutTable) {
  const CoreHudLayout& l = coreHudLayout;
  // All boxes share the track's horizontal centre: 0.139 + 0.0242 / 2 = 0.1511, and for the
  // background 0.14021 + 0.02178 / 2 = 0.1511. Relative to the track the background and core state
  // are 0.9 as large, the meter 1.05, the agitation icon 1.1 and the blip 0.5. The blip alone sits
  // lower, its centre at about 0.9657 against 0.9485 for the others.
  const LayoutRow rows[] = {
      {"background", &l.background, 0.140210f, 0.929151f, 0.021780f, 0.038720f},
      {"track", &l.track, 0.139000f, 0.927000f, 0.024200f, 0.043022f},
      {"meter", &l.meter, 0.138395f, 0.925924f, 0.025410f, 0.045173f},
      {"core state", &l.coreState, 0.140210f, 0.929151f, 0.021780f, 0.038720f},
      {"agitation", &l.agitation, 0.137790f, 0.924849f, 0.026620f, 0.047324f},
      {"blip", &l.blip, 0.145050f, 0.954964f, 0.012100f, 0.021511f},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The table is rounded to six decimals, which alone can be off by 5e-7; the tolerance leaves a
    // little more for float arithmetic.
    EXPECT_NEAR(row.box->left, row.left, 6e-7f);
    EXPECT_NEAR(row.box->top, row.top, 6e-7f);
    EXPECT_NEAR(row.box->width, row.width, 6e-7f);
    EXPECT_NEAR(row.box->height, row.height, 6e-7f);
  }
}

class CoreHudTest : public testing::CompanionTest {
 protected:
  // Without regeneration the health a test sets is still the same when the next tick reads it.
  CoreHudTest() { metaChanges["health_regen_rate"] = "0"; }

  // A companion with this core and a maximum health of 100, the player
  // looking at it, after the dictionaries have loaded.
  int32_t lookedAtCompanion(int core) {
    dogRecord = testing::huskyRecord("Rex", core);
    // With a maximum of 100, health values in the tests read directly as percentages.
    dogRecord["max_health"] = "100";
    start();
    dog = manager().companionPed;
    entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
    world.player.targetEntity = dog;
    // One tick would draw the sprites but not yet visibly; the dictionaries need a few frames to
    // load.
    tick(5);
    return dog;
  }
  // Holds only what was drawn in the current frame, so call it after the tick whose drawing is to
  // be checked.
  std::vector<sim::DrawnSprite> lastFrame() { return world.hud.drawnIn(world.frame); }
  std::string textureOf(const std::string& dictionary) {
    for (const auto& sprite : lastFrame()) {
      if (sprite.dictionary == dictionary) {
        return sprite.texture;
      }
    }
    // An empty name matches no expected texture, so a missing layer shows up as a failed
    // comparison.
    return "";
  }
};

TEST_F(CoreHudTest, DrawsTheFiveLayersInOrderWithTheirBoxesAndColours) {
  lookedAtCompanion(100);
  const auto sprites = lastFrame();
  ASSERT_EQ(sprites.size(), 5u);
  struct Expected {
    const char* dictionary;
    const char* texture;
    const HudBox* box;
    HudColour colour;
  };
  const CoreHudLayout& l = coreHudLayout;
  // The rows are in drawing order, later layers lying over earlier ones. Other tests rely on these
  // positions: index 1 is the track and index 3 the core state.
  const Expected expected[] = {
      {"rpg_textures", "rpg_background", &l.background, {0, 0, 0, 255}},
      {"rpg_meter_track", "rpg_meter_track_9", &l.track, {109, 109, 109, 255}},
      {"rpg_meter", "rpg_meter_99", &l.meter, {229, 229, 229, 255}},
      {"rpg_core_health", "core_state_15", &l.coreState, {229, 229, 229, 255}},
      {"blips", "blip_animal", &l.blip, {229, 229, 229, 255}},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].texture);
    const sim::DrawnSprite& s = sprites[i];
    EXPECT_EQ(s.dictionary, expected[i].dictionary);
    EXPECT_EQ(s.texture, expected[i].texture);
    // Sprites are placed by their centre while the layout keeps left and top edges, hence the
    // added half width and half height.
    EXPECT_FLOAT_EQ(s.centreX, expected[i].box->left + expected[i].box->width * 0.5f);
    EXPECT_FLOAT_EQ(s.centreY, expected[i].box->top + expected[i].box->height * 0.5f);
    EXPECT_FLOAT_EQ(s.width, expected[i].box->width);
    EXPECT_FLOAT_EQ(s.height, expected[i].box->height);
    EXPECT_EQ(s.heading, 0.0f);
    EXPECT_EQ(s.red, expected[i].colour.red);
    EXPECT_EQ(s.green, expected[i].colour.green);
    EXPECT_EQ(s.blue, expected[i].colour.blue);
    EXPECT_EQ(s.alpha, expected[i].colour.alpha);
    EXPECT_EQ(s.lastArgument, 1);
    EXPECT_TRUE(s.visible);
  }
  ASSERT_FALSE(world.hud.coreDisplay.empty());
  EXPECT_EQ(world.hud.coreDisplay.back(), std::make_pair(world.frame, true));
}

TEST_F(CoreHudTest, TheSettingsMoveAndSizeTheMeter) {
  settingChanges = {{"CoreMeterX", "0.5"}, {"CoreMeterY", "0.25"}, {"CoreMeterScale", "2"}};
  lookedAtCompanion(100);
  const auto sprites = lastFrame();
  ASSERT_EQ(sprites.size(), 5u);
  // The track is the base square itself: its left and top edges are the
  // settings, its size twice the shipped one.
  const sim::DrawnSprite& track = sprites[1];
  EXPECT_EQ(track.dictionary, "rpg_meter_track");
  EXPECT_FLOAT_EQ(track.width, 2.0f * coreHudLayout.track.width);
  EXPECT_FLOAT_EQ(track.height, 2.0f * coreHudLayout.track.height);
  EXPECT_FLOAT_EQ(track.centreX - track.width * 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(track.centreY - track.height * 0.5f, 0.25f);
  for (const sim::DrawnSprite& sprite : sprites) {
    // These loose bounds catch a layer left behind: at the shipped place its centre would be near
    // 0.151 across and 0.95 down, failing both.
    EXPECT_GT(sprite.centreX, 0.5f) << sprite.texture << ": every layer moved with it";
    EXPECT_LT(sprite.centreY, 0.4f) << sprite.texture;
  }
}

struct MeterCase {
  const char* name;
  int health;
  const char* texture;  // empty: nothing drawn at all
};

class MeterIndexTest : public CoreHudTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MeterIndexTest, TheHealthPicksTheMeterTexture) {
  lookedAtCompanion(100);
  entity(dog).health = GetParam().health;
  tick();
  if (*GetParam().texture == '\0') {
    EXPECT_TRUE(lastFrame().empty()) << "not even the background";
  } else {
    EXPECT_EQ(textureOf("rpg_meter"), GetParam().texture);
  }
}

// The texture number is one below the percentage: 100 gives 99, 50 gives 49 and 1 gives 0. Health
// 0 has no texture left, and then the whole meter is missing, not just this layer.
INSTANTIATE_TEST_SUITE_P(Cases, MeterIndexTest,
                         ::testing::Values(MeterCase{"full", 100, "rpg_meter_99"},
                                           MeterCase{"half", 50, "rpg_meter_49"},
                                           MeterCase{"one", 1, "rpg_meter_0"},
                                           MeterCase{"zero", 0, ""}),
                         testing::CaseName());

struct CoreCase {
  const char* name;
  int core;
  const char* texture;
  bool red;
};

class CoreStateTest : public CoreHudTest, public ::testing::WithParamInterface<CoreCase> {};

TEST_P(CoreStateTest, TheCorePicksTheStateTextureAndItsColour) {
  lookedAtCompanion(GetParam().core);
  const auto sprites = lastFrame();
  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[3].texture, GetParam().texture);
  // Green tells the two colours apart most clearly: 0 in the red warning, 229 in the normal grey.
  EXPECT_EQ(sprites[3].green, GetParam().red ? 0 : 229);
  EXPECT_EQ(sprites[3].red, GetParam().red ? 255 : 229);
}

// Cores 30 and 31 share a texture, being 4.8 and 4.96 sixteenths, but lie on either side of the
// colour limit: 30 is red, 31 is not.
INSTANTIATE_TEST_SUITE_P(Cases, CoreStateTest,
                         ::testing::Values(CoreCase{"full", 100, "core_state_15", false},
                                           CoreCase{"thirty", 30, "core_state_3", true},
                                           CoreCase{"thirty_one", 31, "core_state_3", false},
                                           CoreCase{"empty", 0, "core_state_0", true}),
                         testing::CaseName());

TEST(CoreHudIndices, StateIndicesBelowOneSixteenthClampToZero) {
  // 0.12 is 1.92 sixteenths and 0.13 is 2.08, so the index steps from 0 to 1 as the second full
  // sixteenth is reached. A meter value above 1 gives -1 instead of an index past the last
  // texture.
  EXPECT_EQ(coreStateIndex(12 * 0.01f), 0);
  EXPECT_EQ(coreStateIndex(13 * 0.01f), 1);
  EXPECT_EQ(meterIndex(1.01f), -1);
}

TEST_F(CoreHudTest, TheMeterShowsOnlyWhileAConditionHolds) {
  lookedAtCompanion(100);
  // Looking at the dog was the only condition that held, so the meter goes and the display is
  // switched off in the same frame.
  world.player.targetEntity = 0;
  tick();
  EXPECT_TRUE(lastFrame().empty());
  EXPECT_EQ(world.hud.coreDisplay.back(), std::make_pair(world.frame, false));
  EXPECT_FALSE(manager().coreHud.visible());

  world.player.focusEntity = dog;
  tick();
  EXPECT_EQ(lastFrame().size(), 5u);
  // Focus is cleared again so that low health is the only condition left for the next tick.
  world.player.focusEntity = 0;

  entity(dog).health = 20;  // below the low-health threshold
  tick();
  EXPECT_EQ(lastFrame().size(), 5u);
}

TEST_F(CoreHudTest, AnAlertedDogShowsTheRedAgitationIconUnlookedAt) {
  lookedAtCompanion(100);
  world.player.targetEntity = 0;
  entity(dog).inCombat = true;
  tick();
  const auto sprites = lastFrame();
  ASSERT_EQ(sprites.size(), 5u);
  // The agitation icon takes the core state's place in the drawing order, which is why the count
  // stays at five.
  EXPECT_EQ(sprites[3].texture, "rpg_agitation");
  EXPECT_EQ(sprites[3].red, 255);
  EXPECT_EQ(sprites[3].green, 0);
  EXPECT_FLOAT_EQ(sprites[3].width, coreHudLayout.agitation.width);
  EXPECT_EQ(manager().coreHud.agitated(), 1);
}

// The dismissal empties companionPed in the middle of the tick; the player
// targeting nothing (0) must not count as looking at the companion then.
TEST_F(CoreHudTest, TheTickThatDismissesTheDogDrawsNoMeterForIt) {
  lookedAtCompanion(100);
  // The dog is brought close and a tick follows before the Dismiss prompt is used, because the
  // prompt must exist when it is dereferenced below.
  entity(dog).position = sim::Position{0.0f, 2.0f, 0.0f};
  world.player.targetEntity = 0;
  tick();
  ASSERT_TRUE(lastFrame().empty());
  complete(*manager().prompts.get(PromptId::Dismiss));
  // Stops at the first frame without a companion, so lastFrame() below shows the very tick that
  // dismissed the dog.
  ASSERT_TRUE(session.game().runUntil([&] { return manager().companionPed == 0; }, 200));
  EXPECT_TRUE(lastFrame().empty()) << "the released dog is no companion";
  // The newest entry is from the frame before: the dismissing tick itself switches the display
  // neither on nor off.
  EXPECT_EQ(world.hud.coreDisplay.back(), std::make_pair(world.frame - 1, false));
}

TEST_F(CoreHudTest, WithShowCoresOffNothingIsDrawnAndTheDisplayIsLeftAlone) {
  settingChanges["ShowCores"] = "0";
  lookedAtCompanion(100);
  // Looks at the sprites of the whole run, not just the last frame. The display list must be empty
  // too, whereas a meter that is merely hidden records a false entry.
  EXPECT_TRUE(world.hud.sprites.empty());
  EXPECT_TRUE(world.hud.coreDisplay.empty());
}

TEST_F(CoreHudTest, DictionariesAreRequestedEachFrameUntilLoadedAndSpritesDrawnMeanwhile) {
  // Set up by hand because the five ticks in lookedAtCompanion would already have loaded the
  // dictionaries.
  dogRecord = testing::huskyRecord("Rex");
  start();
  dog = manager().companionPed;
  entity(dog).position = sim::Position{0.0f, 5.0f, 0.0f};
  session.game().clearTrace();
  world.player.targetEntity = dog;
  tick();
  EXPECT_EQ(lastFrame().size(), 5u);
  EXPECT_FALSE(lastFrame()[0].visible);
  EXPECT_EQ(calls(native::REQUEST_STREAMED_TEXTURE_DICT), 5u)
      << "rpg_textures, track, meter, core, blips";
  tick(4);
  EXPECT_TRUE(lastFrame()[0].visible);
  // Requests from the loading frames are already counted, so the check is that the number stops
  // growing, not that it is zero.
  const auto requests = calls(native::REQUEST_STREAMED_TEXTURE_DICT);
  tick(3);
  EXPECT_EQ(calls(native::REQUEST_STREAMED_TEXTURE_DICT), requests) << "no requests once loaded";
}

}  // namespace
}  // namespace bm
