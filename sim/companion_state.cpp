#include "sim/companion_state.h"

#include <algorithm>
#include <cstring>

namespace sim {

SimEvent gameEvent(uint32_t type, const std::vector<int32_t>& values) {
  SimEvent event;
  event.type = type;
  for (int32_t value : values) {
    event.slots.push_back(static_cast<uint32_t>(value));
  }
  return event;
}

SimEvent scriptEvent(uint32_t type, uint32_t nameHash, int32_t target) {
  SimEvent event;
  event.type = type;
  event.slots.assign(50, 0);
  const uint32_t packed[2] = {nameHash, static_cast<uint32_t>(target)};
  std::memcpy(event.slots.data(), packed, sizeof packed);
  return event;
}

void EventQueues::post(int32_t queue, uint64_t frame, SimEvent event) {
  frames[queue][frame].push_back(std::move(event));
}

const std::vector<SimEvent>* EventQueues::at(int32_t queue, uint64_t frame) const {
  if (queue != kGameEventQueue && queue != kScriptEventQueue) {
    return nullptr;
  }
  auto it = frames[queue].find(frame);
  return it == frames[queue].end() ? nullptr : &it->second;
}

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
