#include "sim/companion_state.h"

#include <algorithm>
#include <cstring>

namespace sim {

bool GroupState::exists(int32_t group) const {
  return group != 0 && std::find(groups.begin(), groups.end(), group) != groups.end();
}

int32_t GroupState::create() {
  const int32_t group = nextHandle++;
  groups.push_back(group);
  created.push_back(group);
  return group;
}

bool HudState::loaded(std::string_view dictionary) const {
  auto it = requestFrames.find(dictionary);
  return it != requestFrames.end() && static_cast<int>(it->second.size()) >= loadFrames;
}

std::vector<DrawnSprite> HudState::drawnIn(uint64_t frame) const {
  std::vector<DrawnSprite> drawn;
  for (const DrawnSprite& sprite : sprites) {
    if (sprite.frame == frame) {
      drawn.push_back(sprite);
    }
  }
  return drawn;
}

}  // namespace sim
