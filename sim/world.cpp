#include "sim/world.h"

namespace sim {

uint64_t TextPool::add(std::string text) {
  texts_.push_back(std::move(text));
  return kTag | texts_.size();
}

std::optional<std::string> TextPool::find(uint64_t value) const {
  if ((value & 0xFFFF000000000000ull) != kTag) {
    return std::nullopt;
  }
  const uint64_t index = value & 0x0000FFFFFFFFFFFFull;
  if (index == 0 || index > texts_.size()) {
    return std::nullopt;
  }
  return texts_[index - 1];
}

bool EntityValueRegistry::registered(std::string_view name) const {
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
    return value;
  }
  if (high <= low) {
    return low;
  }
  return std::uniform_int_distribution<int32_t>(low, high - 1)(engine);
}

}  // namespace sim
