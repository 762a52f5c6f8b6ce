// The game's event queues (0: ped and player events, 1: script events), the
// player's controls and the flags a companion script polls.
#include <algorithm>
#include <string>

#include "sim/natives.h"

namespace sim {
namespace {

// The game has two queues; any other number is a script error.
int32_t queueOf(const NativeArgs& args) {
  const int32_t queue = args.i32(0);
  if (queue != kGameEventQueue && queue != kScriptEventQueue) {
    throw NativeFault("there is no event queue " + std::to_string(queue));
  }
  return queue;
}

}  // namespace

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

  natives.add(native::IS_CONTROL_JUST_RELEASED,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == 0 &&
                               world.controls.justPressed.count({world.frame, args.u32(1)}) != 0);
              });

  natives.add(native::IS_PLAYER_CONTROL_ON, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(args.i32(0) == world.player.index && world.companion.retrieveCue);
  });

  natives.add(native::GET_MISSION_FLAG, [&world](const NativeArgs&, NativeResult& result) {
    result.setBool(world.companion.missionActive);
  });

  natives.add(native::IS_PED_ON_MOUNT, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(args.i32(0) == world.player.ped && world.companion.bondingBlocked);
  });

  natives.add(native::_GET_IS_BIRD, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.companion.promptTargetsExcluded.count(args.i32(0)) != 0);
  });

  natives.add(native::GET_PED_SOURCE_OF_DEATH,
              [&world](const NativeArgs& args, NativeResult& result) {
                auto it = world.companion.killers.find(args.i32(0));
                result.setInt(it == world.companion.killers.end() ? 0 : it->second);
              });

  natives.add(native::IS_PLAYER_FREE_AIMING_AT_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.index && args.i32(1) != 0 &&
                               world.companion.focusEntity == args.i32(1));
              });
}

}  // namespace sim
