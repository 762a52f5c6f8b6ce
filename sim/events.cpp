#include "sim/events.h"

#include <cstring>
#include <string>
#include <utility>

#include "brindlemoor_api.h"
#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {
namespace {

constexpr uint32_t kNetworkScriptEventType = joaat(BRINDLEMOOR_EVENT_TYPE_NAME);
// More than any script sends; the game's own limit is not known.
constexpr int32_t kMaxScriptEventSlots = 64;

// The game has two queues; any other number is a script error.
int32_t queueOf(const NativeArgs& args) {
  const int32_t queue = args.i32(0);
  if (queue != kGameEventQueue && queue != kScriptEventQueue) {
    throw NativeFault("there is no event queue " + std::to_string(queue));
  }
  return queue;
}

}  // namespace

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
  event.slots.assign(BRINDLEMOOR_EVENT_SLOTS, 0);
  brindlemoorPackTrackingEvent(event.slots.data(), target);
  char* data = reinterpret_cast<char*>(event.slots.data());
  std::memcpy(data + BRINDLEMOOR_EVENT_NAME_OFFSET, &nameHash, sizeof nameHash);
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

void registerEventNatives(NativeTable& natives, World& world) {
  natives.add(native::GET_NUMBER_OF_EVENTS, [&world](const NativeArgs& args, NativeResult& result) {
    const auto* events = world.events.at(queueOf(args), world.frame);
    result.setInt(events == nullptr ? 0 : static_cast<int32_t>(events->size()));
  });

  natives.add(native::GET_EVENT_AT_INDEX, [&world](const NativeArgs& args, NativeResult& result) {
    const auto* events = world.events.at(queueOf(args), world.frame);
    const int32_t index = args.i32(1);
    if (events == nullptr || index < 0 || static_cast<std::size_t>(index) >= events->size()) {
      result.setInt(0);
      return;
    }
    result.setUnsigned((*events)[static_cast<std::size_t>(index)].type);
  });

  // The game copies the data only when the caller's slot count is the
  // event's own; otherwise the buffer is left alone and the answer is 0.
  natives.add(native::GET_EVENT_DATA, [&world](const NativeArgs& args, NativeResult& result) {
    const auto* events = world.events.at(queueOf(args), world.frame);
    const int32_t index = args.i32(1);
    auto* buffer = args.pointer<uint64_t>(2);
    const int32_t count = args.i32(3);
    if (events == nullptr || index < 0 || static_cast<std::size_t>(index) >= events->size() ||
        buffer == nullptr) {
      result.setBool(false);
      return;
    }
    const SimEvent& event = (*events)[static_cast<std::size_t>(index)];
    if (count < 0 || static_cast<std::size_t>(count) != event.slots.size()) {
      ++world.events.mismatchedReads;
      result.setBool(false);
      return;
    }
    std::copy(event.slots.begin(), event.slots.end(), buffer);
    result.setBool(true);
  });

  // Another script's event: (queue, data, slot count, 0, the players as a
  // bit set). The game delivers it on the script queue in the next frame,
  // as an event of the network script type holding the data's slots.
  natives.add(native::TRIGGER_SCRIPT_EVENT, [&world](const NativeArgs& args, NativeResult&) {
    if (args.i32(0) != kScriptEventQueue) {
      throw NativeFault("script events go on queue 1, not " + std::to_string(args.i32(0)));
    }
    const auto* data = args.pointer<uint64_t>(1);
    const int32_t count = args.i32(2);
    if (data == nullptr || count < 1 || count > kMaxScriptEventSlots) {
      throw NativeFault("a script event needs data and 1 to " +
                        std::to_string(kMaxScriptEventSlots) + " slots, got " +
                        std::to_string(count));
    }
    SimEvent event;
    event.type = kNetworkScriptEventType;
    event.slots.assign(data, data + count);
    world.events.post(kScriptEventQueue, world.frame + 1, std::move(event));
  });
}

}  // namespace sim
