#include "sim/behavior_state.h"

#include "sim/world.h"

namespace sim {

void InventoryState::give(int32_t inventory, uint32_t item, int64_t count) {
  items[inventory][static_cast<int32_t>(item)] += count;
}

int64_t InventoryState::count(int32_t inventory, uint32_t item) const {
  auto held = items.find(inventory);
  if (held == items.end()) {
    return 0;
  }
  auto it = held->second.find(static_cast<int32_t>(item));
  return it == held->second.end() ? 0 : it->second;
}

const Interaction* InteractionState::latestOf(int32_t ped) const {
  for (auto it = started.rbegin(); it != started.rend(); ++it) {
    if (it->ped == ped) {
      return &*it;
    }
  }
  return nullptr;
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
