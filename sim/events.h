// The game's two event queues (0: ped and player events, 1: script events),
// which tests fill frame by frame.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace sim {

// One event as a queue holds it: its type hash and its data slots. Data is
// delivered only to a reader that asks for exactly this many slots.
struct SimEvent {
  uint32_t type = 0;
  std::vector<uint64_t> slots;
};

inline constexpr int32_t kGameEventQueue = 0;
inline constexpr int32_t kScriptEventQueue = 1;

// An event whose data slots each hold one 32-bit value in the low half.
SimEvent gameEvent(uint32_t type, const std::vector<int32_t>& values);
// The cross-script event other scripts send, laid out as brindlemoor_api.h
// gives it, with any name's hash.
SimEvent scriptEvent(uint32_t type, uint32_t nameHash, int32_t target);

struct EventQueues {
  // Events by queue and frame: a queue answers only in its frame.
  std::map<uint64_t, std::vector<SimEvent>> frames[2];
  // Reads that asked for a slot count other than the event's.
  int mismatchedReads = 0;

  void post(int32_t queue, uint64_t frame, SimEvent event);
  const std::vector<SimEvent>* at(int32_t queue, uint64_t frame) const;
};

}  // namespace sim
