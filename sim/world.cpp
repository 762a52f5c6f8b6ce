#include "sim/world.h"

#include <algorithm>
#include <string>

#include "sim/native_table.h"

namespace sim {

// A value is the tag, the generation (the frame it was made in) and the
// index within that frame's texts.
uint64_t TextPool::add(std::string text) {
  texts_.push_back(std::move(text));
  return kTag | ((generation_ & 0xFFFFFFu) << 24) | texts_.size();
}

std::optional<std::string> TextPool::find(uint64_t value) const {
  if ((value & 0xFFFF000000000000ull) != kTag ||
      ((value >> 24) & 0xFFFFFFu) != (generation_ & 0xFFFFFFu)) {
    return std::nullopt;
  }
  const uint64_t index = value & 0xFFFFFFull;
  if (index == 0 || index > texts_.size()) {
    return std::nullopt;
  }
  return texts_[index - 1];
}

const std::string& TextPool::text(uint64_t value) const {
  if (!find(value)) {
    throw NativeFault("the text value is stale or was never made");
  }
  return texts_[(value & 0xFFFFFFull) - 1];
}

void TextPool::newFrame() {
  texts_.clear();
  ++generation_;
}

bool EntityValueRegistry::registered(const std::string& name) const {
  for (const EntityValueName& entry : names) {
    if (entry.name == name) {
      return true;
    }
  }
  return false;
}

int32_t RandomSource::next(int32_t low, int32_t high) {
  if (!scripted.empty()) {
    const int32_t value = scripted.front();
    scripted.pop_front();
    if (value < low || value >= std::max(high, low + 1)) {
      throw NativeFault("the queued draw " + std::to_string(value) + " lies outside [" +
                        std::to_string(low) + ", " + std::to_string(high) + ")");
    }
    return value;
  }
  if (high <= low) {
    return low;
  }
  return std::uniform_int_distribution<int32_t>(low, high - 1)(engine);
}

}  // namespace sim
