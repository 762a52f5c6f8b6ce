// The player's controls and the flags a companion script polls.
#include "sim/natives.h"

namespace sim {

// Answers the questions a script polls about the player and the companion by reading world state
// that these handlers leave unchanged. A query that names a player or a ped first matches it
// against the one in world.player, and a mismatch gives false rather than a fault. The other
// answers come from a set or map lookup, where an absent entry means false or 0.
void registerPlayerFlagNatives(NativeTable& natives, World& world) {
  // Presses are stored by frame and control, so one recorded for frame 100 is true in frame 100
  // and false in 101.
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

  // Entity 0 is refused before the comparison, so a focusEntity of 0 cannot count as being aimed
  // at.
  natives.add(native::IS_PLAYER_FREE_AIMING_AT_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(args.i32(0) == world.player.index && args.i32(1) != 0 &&
                               world.companion.focusEntity == args.i32(1));
              });
}

}  // namespace sim
