/*
 * Decides each tick whether the companion's meter is visible and draws it as a stack of sprites.
 * updateCoreHud passes the alert state and visibility to the HealthCoreHud, whose draw turns the
 * health and core fractions into texture indexes. Boxes are fractions of the screen, worked out
 * from one base square and kept until the settings are loaded again. The texture names are built
 * at compile time, in tables whose sizes match the index ranges.
 */
#include "companion/core_hud.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "storage/conversions.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

KeptNumber<float> lowHealthThreshold{metakey::kLowHealthThreshold};

// The shipped place and size (the settings' defaults).
constexpr float kBaseLeft = 0.139f;
constexpr float kBaseTop = 0.927f;
constexpr float kBaseWidth = 0.0242f;
// Square on a 16:9 screen.
constexpr float kAspect = 16.0f * (1.0f / 9.0f);

// The square every layer is centred on.
struct BaseSquare {
  float left;
  float top;
  float width;
  float height;
};

// "prefix0" to "prefix<Count - 1>", written by the compiler: the meter's and
// the core's textures, each a fixed text (a recording tells them apart by
// their addresses).
template <std::size_t Count>
struct NumberedNames {
  // Room for 23 characters and the closing zero; the longest name here, "core_state_15", takes 13.
  char names[Count][24];
};

// Digits are found last first and written back in reverse: 42 is stored as '2', '4' and comes out
// as "rpg_meter_42". The do loop runs once even for 0, which gives "0". The zero-filled table
// supplies the end of each text.
template <std::size_t Count>
consteval NumberedNames<Count> numberedNames(const char* prefix) {
  NumberedNames<Count> table{};
  for (std::size_t number = 0; number < Count; ++number) {
    char* out = table.names[number];
    std::size_t length = 0;
    while (prefix[length] != '\0') {
      out[length] = prefix[length];
      ++length;
    }
    char digits[4] = {};
    std::size_t count = 0;
    std::size_t rest = number;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    while (count > 0) {
      out[length++] = digits[--count];
    }
  }
  return table;
}

// Table is a reference template parameter, so it must have static storage; its characters last as
// long as the program.
template <const auto& Table, std::size_t... Number>
consteval std::array<FixedText, sizeof...(Number)> textsOf(std::index_sequence<Number...>) {
  return {FixedText(Table.names[Number])...};
}

// Entry n ends in n, so an index from meterIndex (0 to 99) or coreStateIndex (0 to 15) picks its
// texture without an offset.
inline constexpr auto kMeterNames = numberedNames<100>("rpg_meter_");
inline constexpr auto kCoreStateNames = numberedNames<16>("core_state_");
inline constexpr std::array kMeterTextures = textsOf<kMeterNames>(std::make_index_sequence<100>());
inline constexpr std::array kCoreStateTextures =
    textsOf<kCoreStateNames>(std::make_index_sequence<16>());

// The scale products are formed in double and rounded once to single.
float scaled(float value, double factor) {
  return static_cast<float>(static_cast<double>(value) * factor);
}

// Growing a layer moves its left and top edges outwards by half the growth. With left 0.139 and
// width 0.0242 the centre is at 0.1511, and a layer 0.02662 wide starts at 0.13779.
HudBox centredOnBase(const BaseSquare& base, float width, float height) {
  const float centreX = base.left + base.width * 0.5f;
  const float centreY = base.top + base.height * 0.5f;
  return HudBox{centreX - width * 0.5f, centreY - height * 0.5f, width, height};
}

HudBox scaledBox(const BaseSquare& base, double factor) {
  return centredOnBase(base, scaled(base.width, factor), scaled(base.height, factor));
}

// left and top place the base square's corner, so a greater size moves the centre right and down.
CoreHudLayout computeLayout(float left, float top, float size) {
  // On a 1920 by 1080 screen 0.0242 is about 46 pixels wide, and 0.0242 * 16 / 9 = 0.043 is about
  // 46 pixels high.
  const float width = kBaseWidth * size;
  const BaseSquare base{left, top, width, width * kAspect};
  CoreHudLayout layout{};
  layout.background = scaledBox(base, 0.9);
  layout.track = scaledBox(base, 1.0);
  layout.meter = scaledBox(base, 1.05);
  layout.coreState = scaledBox(base, 0.9);
  const float agitationWidth = scaled(base.width, 1.1);
  layout.agitation = centredOnBase(base, agitationWidth, agitationWidth * kAspect);
  const float blipWidth = base.width * 0.5f;
  const float blipHeight = blipWidth * kAspect;
  // A quarter of the blip hangs below the meter layer. In the shipped layout that layer ends at
  // about 0.9711 and the blip is 0.0215 high, so it starts at about 0.9550.
  layout.blip =
      HudBox{base.left + base.width * 0.5f - blipWidth * 0.5f,
             layout.meter.top + layout.meter.height - 0.75f * blipHeight, blipWidth, blipHeight};
  return layout;
}

// A meter setting, checked when the settings were loaded; the shipped
// value when it is absent.
float meterSetting(std::string_view name, float shipped) {
  // A setting present but empty also counts as absent.
  return settingView(name).empty() ? shipped : settingFloat(name);
}

// Requests the dictionary while it is not loaded and draws in any case:
// nothing waits for a texture. Five a frame, so written into the caller.
[[gnu::always_inline]] inline void drawSprite(FixedText dictionary, FixedText texture,
                                              const HudBox& box, const HudColour& colour) {
  if (invoke<int32_t>(native::HAS_STREAMED_TEXTURE_DICT_LOADED, dictionary) == 0) {
    invoke(native::REQUEST_STREAMED_TEXTURE_DICT, dictionary, 0);
  }
  // DRAW_SPRITE takes the centre of the sprite, while a HudBox holds its top left corner, so half
  // the size is added.
  invokeOnScreen(native::DRAW_SPRITE, dictionary, texture, box.left + box.width * 0.5f,
                 box.top + box.height * 0.5f, box.width, box.height, 0.0f, colour.red, colour.green,
                 colour.blue, colour.alpha, 1);
}

}  // namespace

const CoreHudLayout coreHudLayout = computeLayout(kBaseLeft, kBaseTop, 1.0f);

// The reference is to one static layout, so a holder sees its values change after a later call
// that finds new settings.
const CoreHudLayout& activeCoreHudLayout() {
  // Worked out again only when the settings were loaded again.
  static uint64_t generation = 0;
  // Paired with generation 0: while settingsGeneration() is still 0, the shipped layout is
  // returned.
  static CoreHudLayout layout = coreHudLayout;
  if (generation != settingsGeneration()) {
    generation = settingsGeneration();
    layout = computeLayout(meterSetting(settingname::kCoreMeterX, kBaseLeft),
                           meterSetting(settingname::kCoreMeterY, kBaseTop),
                           meterSetting(settingname::kCoreMeterScale, 1.0f));
  }
  return layout;
}

// Full health, 1.0, gives 99 and 0.5 gives 49. Health 0 gives -1, and 1.1 gives 109, which is past
// the last texture and so also -1.
int32_t meterIndex(float healthFraction) {
  // A maximum health of 0 gives NaN or infinity: no texture, like a dead dog.
  const int32_t index = saturatedInt(static_cast<double>(healthFraction * 100.0f - 1.0f), -1);
  return index < 0 || index > 99 ? -1 : index;
}

// Unlike the meter, the core has a texture for any value: 1.0 gives 15, 0.5 gives 7, and 0 gives
// -1, clamped to 0.
int32_t coreStateIndex(float coreFraction) {
  return std::clamp(saturatedInt(static_cast<double>(coreFraction * 16.0f - 1.0f)), 0, 15);
}

// The calls go from back to front, so their order decides which layer covers another. The ped must
// have been set with setPed before.
void HealthCoreHud::draw() {
  if (!visible_) {
    return;
  }
  const float health = healthFraction(ped_);
  // The core is kept on the ped as a whole number of hundredths: 50 becomes 0.5.
  const float coreFraction = static_cast<float>(invoke<int32_t>(native::DECOR_GET_INT, ped_,
                                                                FixedText(kHealthCoreValue))) *
                             0.01f;
  const int32_t meter = meterIndex(health);
  // Leaves before the first sprite, so no background or blip is drawn without a meter.
  if (meter < 0) {
    return;
  }
  const CoreHudLayout& layout = activeCoreHudLayout();
  drawSprite("rpg_textures", "rpg_background", layout.background, kHudBackgroundColour);
  drawSprite("rpg_meter_track", "rpg_meter_track_9", layout.track, kHudTrackColour);
  drawSprite("rpg_meter", kMeterTextures[static_cast<std::size_t>(meter)], layout.meter,
             kHudLightColour);
  // The agitation icon takes the place of the core's state, which is not seen while the dog is
  // alerted.
  if (agitated_ == 1) {
    drawSprite("rpg_textures", "rpg_agitation", layout.agitation, kHudRedColour);
  } else {
    // A core of 30 is already low: 30 * 0.01f is just under 0.3 in single precision.
    const bool low = static_cast<double>(coreFraction) < 0.3;
    drawSprite("rpg_core_health",
               kCoreStateTextures[static_cast<std::size_t>(coreStateIndex(coreFraction))],
               layout.coreState, low ? kHudRedColour : kHudLightColour);
  }
  drawSprite("blips", "blip_animal", layout.blip, kHudLightColour);
}

// Needs a companion with its behaviour, which is dereferenced unchecked; the tick calls this only
// while companionPed is not 0.
void updateCoreHud(CompanionManager& manager) {
  CompanionBehavior& behavior = *manager.behavior;
  HealthCoreHud& hud = manager.coreHud;
  hud.setAgitated(behavior.isAlerted() ? 1 : 0);
  // Any one reason is enough, so an alerted or badly hurt dog shows its meter even when the player
  // looks elsewhere.
  const bool shown = playerTargetEntity() == manager.companionPed ||
                     ask<int32_t, native::IS_PLAYER_FREE_AIMING_AT_ENTITY>(
                         playerIndex(), manager.companionPed) != 0 ||
                     behavior.isAlerted() ||
                     healthFraction(behavior) < lowHealthThreshold.of(*metaData);
  if (shown) {
    hud.show();
    // The game's horse cores are switched together with the meter, on every call and in both
    // branches.
    invokeOnScreen(native::_SHOW_HORSE_CORES, 1);
  } else {
    hud.hide();
    invokeOnScreen(native::_SHOW_HORSE_CORES, 0);
  }
  // Called after the choice above, so a change takes effect in the same frame; when hidden, draw
  // returns at once.
  hud.draw();
}

}  // namespace bm
