/*
 * Finds a ped's newest interaction and runs scheduled world changes once their frame has come.
 */
#include "sim/behavior_state.h"

#include "sim/world.h"

namespace sim {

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
    // Removed before it runs, so a change may itself call at() without disturbing this loop.
    changes_.erase(changes_.begin());
    change(world);
  }
}

}  // namespace sim
