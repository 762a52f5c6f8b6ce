// The ticks in which something happens to a steady companion: each kind of
// event is made to happen once, and the plug-in's heap allocations are
// counted in the tick that handles it and in the ticks after.
#pragma once

#include <cstdint>
#include <span>

#include "sim/linux/plugin_session.h"

namespace bm::bench {

struct EventKind {
  const char* name;
  const char* description;
  // Makes the event reach the plug-in in the next tick.
  void (*trigger)(sim::PluginSession& session, int32_t dog, int32_t deer);
};

std::span<const EventKind> eventKinds();

struct EventAllocations {
  uint64_t inTick = 0;
  uint64_t after = 0;  // over kTicksAfterEvent ticks
  bool handled = false;
};

inline constexpr int kTicksAfterEvent = 60;

// Sets up a companion following near the player, lets it settle, then
// triggers the event and counts; handled is false when the plug-in's tick
// did nothing more than a steady one (the event went unnoticed).
EventAllocations measureEvent(const EventKind& kind);

}  // namespace bm::bench
