// The HUD: texture dictionaries as they load, the sprites drawn in each
// frame and the horse-core display flag.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct DrawnSprite {
  std::string dictionary;
  std::string texture;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float heading = 0.0f;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  int32_t alpha = 0;
  int32_t lastArgument = 0;
  uint64_t frame = 0;
  // The dictionary was loaded, so the sprite shows on screen.
  bool visible = false;
};

struct HudState {
  // Frames of requests a dictionary needs before it counts as loaded.
  int loadFrames = 3;
  std::map<std::string, std::set<uint64_t>, std::less<>> requestFrames;
  // Off, draws are only counted: a benchmark measures the plug-in alone.
  bool recordDraws = true;
  int drawCount = 0;
  std::vector<DrawnSprite> sprites;
  // Every value given to the horse-core display native, with its frame.
  std::vector<std::pair<uint64_t, bool>> coreDisplay;

  bool loaded(std::string_view dictionary) const;
  // The sprites drawn in one frame, in draw order, loaded or not.
  std::vector<DrawnSprite> drawnIn(uint64_t frame) const;
};

}  // namespace sim
