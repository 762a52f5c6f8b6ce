/*
 * Answers the name hash, game timer and random range natives from the simulated world. A random
 * draw takes a test's queued values first and turns to the seeded engine once none are left.
 * Scheduled changes wait in frame order until the world's frame reaches them. The timer and random
 * handlers hold a reference to the World, so it must outlive their use.
 */
#include "sim/world.h"

#include <algorithm>
#include <string>

#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {

int32_t RandomSource::next(int32_t low, int32_t high) {
  if (!scripted.empty()) {
    const int32_t value = scripted.front();
    scripted.pop_front();
    // An empty or reversed range still admits low: for (5, 5) the bound is max(5, 6), so only a
    // queued 5 passes.
    if (value < low || value >= std::max(high, low + 1)) {
      throw NativeFault("the queued draw " + std::to_string(value) + " lies outside [" +
                        std::to_string(low) + ", " + std::to_string(high) + ")");
    }
    return value;
  }
  if (high <= low) {
    return low;
  }
  // The distribution includes both its ends, so high - 1 keeps high out.
  return std::uniform_int_distribution<int32_t>(low, high - 1)(engine);
}

void ScheduledChanges::at(uint64_t frame, std::function<void(World&)> change) {
  changes_.emplace(frame, std::move(change));
}

void ScheduledChanges::applyDue(World& world) {
  while (!changes_.empty() && changes_.begin()->first <= world.frame) {
    // Taken out of the map before it runs, so a change may schedule others; one already due runs
    // in this same loop.
    auto change = std::move(changes_.begin()->second);
    changes_.erase(changes_.begin());
    change(world);
  }
}

void registerCoreNatives(NativeTable& natives, World& world) {
  natives.add(native::GET_HASH_KEY, [](const NativeArgs& args, NativeResult& result) {
    const char* name = args.text(0);
    // The game reads the name through the pointer it is given.
    if (name == nullptr) {
      throw NativeFault("GET_HASH_KEY given no name");
    }
    result.setUnsigned(joaat(name));
  });

  // Milliseconds of game time, shifted as a test says; it wraps as the
  // game's 32-bit timer does.
  natives.add(native::GET_GAME_TIMER, [&world](const NativeArgs&, NativeResult& result) {
    result.setUnsigned(static_cast<uint32_t>(static_cast<int64_t>(world.gameTimeMs) +
                                             world.timers.gameTimerShiftMs));
  });

  natives.add(native::GET_RANDOM_INT_IN_RANGE,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setInt(world.random.next(args.i32(0), args.i32(1)));
              });
}

}  // namespace sim
