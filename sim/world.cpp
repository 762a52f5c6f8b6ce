#include "sim/world.h"

#include <algorithm>
#include <string>

#include "sim/native_table.h"

namespace sim {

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

void ScheduledChanges::at(uint64_t frame, std::function<void(World&)> change) {
  changes_.emplace(frame, std::move(change));
}

void ScheduledChanges::applyDue(World& world) {
  while (!changes_.empty() && changes_.begin()->first <= world.frame) {
    auto change = std::move(changes_.begin()->second);
    changes_.erase(changes_.begin());
    change(world);
  }
}

}  // namespace sim
