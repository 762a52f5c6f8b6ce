/*
 * Answers a script's questions about the local player from the simulated world. Each handler reads
 * world.player or world.controls at the moment it is called, so a change made there shows at the
 * next call. The answer follows the field the handler reads, which can differ from what the
 * native's name suggests. The handlers hold world by reference, so it must outlive them.
 */
#include "sim/player.h"

#include "sim/natives.h"

namespace sim {
namespace {

// What a failing native leaves in an out-parameter: not zero, so a caller
// that ignores the result uses it.
constexpr uint64_t kJunkHandle = 0x00007A5Cu;

}  // namespace

void registerPlayerNatives(NativeTable& natives, World& world) {
  natives.add(native::PLAYER_PED_ID, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.player.ped);
  });

  natives.add(native::IS_CONTROL_JUST_RELEASED,
              [&world](const NativeArgs& args, NativeResult& result) {
                // A press counts for its own frame alone: one recorded as (12, control) answers
                // true while world.frame is 12 and false at 13. A first argument other than 0 gets
                // false.
                result.setBool(args.i32(0) == 0 &&
                               world.controls.justPressed.count({world.frame, args.u32(1)}) != 0);
              });

  natives.add(native::IS_PLAYER_CONTROL_ON, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(args.i32(0) == world.player.index && world.player.retrieveCue);
  });

  natives.add(native::GET_MISSION_FLAG, [&world](const NativeArgs&, NativeResult& result) {
    result.setBool(world.player.missionActive);
  });

  natives.add(native::IS_PED_ON_MOUNT, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(args.i32(0) == world.player.ped && world.player.bondingBlocked);
  });

  natives.add(native::IS_PLAYER_FREE_AIMING_AT_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.index && args.i32(1) != 0 &&
                               world.player.focusEntity == args.i32(1));
              });

  natives.add(native::PLAYER_ID, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.player.index);
  });

  // Writes a whole 8-byte variable, so a narrower out variable shows up
  // under the address sanitizer.
  natives.add(native::GET_PLAYER_TARGET_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                // A target that has left the world fails just like a wrong player index, so a
                // stale handle is not reported as a success. On success the handle passes through
                // uint32_t, which zeroes the upper half of the variable: -1 would be written as
                // 0xFFFFFFFF.
                const int32_t target = world.player.targetEntity;
                if (args.i32(0) != world.player.index || existingEntity(world, target) == nullptr) {
                  // Nothing is promised about the out variable on failure.
                  *args.pointer<uint64_t>(1) = kJunkHandle;
                  result.setBool(false);
                  return;
                }
                *args.pointer<uint64_t>(1) = static_cast<uint32_t>(target);
                result.setBool(true);
              });

  natives.add(native::_GET_SADDLE_HORSE_FOR_PLAYER,
              [&world](const NativeArgs& args, NativeResult& result) {
                const bool ours = args.i32(0) == world.player.index;
                // A linkedEntity that no longer exists gives 0, not its old handle.
                result.setInt(ours && existingEntity(world, world.player.linkedEntity) != nullptr
                                  ? world.player.linkedEntity
                                  : 0);
              });
}

}  // namespace sim
