// The companion's meter in the lower left of the screen, drawn from the
// game's own meter textures: background, track, the health meter (one of
// 100 textures), the health core's state (one of 16) or the agitation icon,
// and an animal blip at the bottom. Sprites last one frame, so the meter is
// drawn anew every tick while it is visible.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

struct HudColour {
  int32_t red;
  int32_t green;
  int32_t blue;
  int32_t alpha;
};

// One layer of the meter, in fractions of the screen (origin top left).
struct HudBox {
  float left;
  float top;
  float width;
  float height;
};

struct CoreHudLayout {
  HudBox background;
  HudBox track;
  HudBox meter;
  HudBox coreState;
  HudBox agitation;
  HudBox blip;
};

// The shipped layout, computed once before the plug-in's entry runs.
extern const CoreHudLayout coreHudLayout;
// The layout the settings CoreMeterX, CoreMeterY and CoreMeterScale give.
const CoreHudLayout& activeCoreHudLayout();

inline constexpr HudColour kHudBackgroundColour{0, 0, 0, 255};
inline constexpr HudColour kHudTrackColour{109, 109, 109, 255};
inline constexpr HudColour kHudLightColour{229, 229, 229, 255};
inline constexpr HudColour kHudRedColour{255, 0, 0, 255};

class HealthCoreHud {
 public:
  void setPed(int32_t ped) { ped_ = ped; }
  void setAgitated(int32_t agitated) { agitated_ = agitated; }
  void show() { visible_ = true; }
  void hide() { visible_ = false; }
  // Draws this frame's meter when visible; nothing when the health fraction
  // gives no meter texture (dead, or above the maximum).
  void draw();

  int32_t ped() const { return ped_; }
  int32_t agitated() const { return agitated_; }
  bool visible() const { return visible_; }

 private:
  int32_t ped_ = 0;
  int32_t agitated_ = 0;
  bool visible_ = false;
};

// Meter texture index for a health fraction; -1 when no texture fits.
int32_t meterIndex(float healthFraction);
// Core state texture index, 0 to 15, for a core fraction.
int32_t coreStateIndex(float coreFraction);

struct CompanionManager;

// Shows the meter while the player looks at the companion, it is alerted or
// its health is low, and draws it.
void updateCoreHud(CompanionManager& manager);

}  // namespace bm
