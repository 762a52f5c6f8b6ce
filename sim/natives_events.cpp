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
  natives.add(0x5CE8DE5909565748, "GET_NUMBER_OF_EVENTS", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const auto* events = world.events.at(queueOf(args), world.frame);
                result.setInt(events == nullptr ? 0 : static_cast<int32_t>(events->size()));
              });

  natives.add(
      0xA85E614430EFF816, "GET_EVENT_AT_INDEX", 2,
      [&world](const NativeArgs& args, NativeResult& result) {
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
  natives.add(0x57EC5FA4D4D6AFCA, "GET_EVENT_DATA", 4,
              [&world](const NativeArgs& args, NativeResult& result) {
                const auto* events = world.events.at(queueOf(args), world.frame);
                const int32_t index = args.i32(1);
                auto* buffer = args.pointer<uint64_t>(2);
                const int32_t count = args.i32(3);
                if (events == nullptr || index < 0 ||
                    static_cast<std::size_t>(index) >= events->size() || buffer == nullptr) {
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

  natives.add(0x50F940259D3841E6, "IS_CONTROL_JUST_PRESSED", 2,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == 0 &&
                               world.controls.justPressed.count({world.frame, args.u32(1)}) != 0);
              });

  natives.add(0x7964097FCE4C244B, "IS_PLAYER_RETRIEVE_CUE_ON", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.index && world.companion.retrieveCue);
              });

  natives.add(0xB15CD1CF58771DE1, "IS_MISSION_ACTIVE", 0,
              [&world](const NativeArgs&, NativeResult& result) {
                result.setBool(world.companion.missionActive);
              });

  natives.add(0x460BC76A0E10655E, "IS_PLAYER_BUSY_FOR_BONDING", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.ped && world.companion.bondingBlocked);
              });

  natives.add(0xC346A546612C49A9, "IS_PROMPT_TARGET_EXCLUDED", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(world.companion.promptTargetsExcluded.count(args.i32(0)) != 0);
              });

  natives.add(0x93C8B64DEB84728C, "GET_PED_SOURCE_OF_DEATH", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                auto it = world.companion.killers.find(args.i32(0));
                result.setInt(it == world.companion.killers.end() ? 0 : it->second);
              });

  natives.add(0x8C67C11C68713D25, "IS_PLAYER_FOCUSING_ON_ENTITY", 2,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.index && args.i32(1) != 0 &&
                               world.companion.focusEntity == args.i32(1));
              });
}

}  // namespace sim
