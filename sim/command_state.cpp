/*
 * Registers handlers in a native table that answer a script's queries from the world and record
 * what the script does to it. Each handler holds the world by reference, so the world must outlive
 * every call made through the table. Most handlers only read, either from sets of handles in the
 * command state or from the entity itself, while revival and release also write there.
 */
#include "sim/command_state.h"

#include <algorithm>

#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {
namespace {

// An entry listed for the handle wins, even if its value is 0; only unlisted entities fall back to
// the group for animals or for people.
uint32_t defaultRelationshipGroup(const World& world, const Entity& entity) {
  auto it = world.commands.defaultRelationshipGroups.find(entity.handle);
  if (it != world.commands.defaultRelationshipGroups.end()) {
    return it->second;
  }
  return entity.animal ? joaat("REL_WILD_ANIMAL") : joaat("REL_CIV");
}

void registerPlayerState(NativeTable& natives, World& world) {
  natives.add(native::IS_ANY_SPEECH_PLAYING,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(world.commands.busyPeds.count(args.i32(0)) != 0);
              });

  natives.add(native::IS_PED_CARRYING_SOMETHING,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* ped = existingEntity(world, args.i32(0));
                // The carried handle must still resolve, so a ped whose load has been removed from
                // the world counts as empty-handed.
                result.setBool(ped != nullptr && ped->carrying != 0 &&
                               existingEntity(world, ped->carrying) != nullptr);
              });

  natives.add(
      native::GET_CURRENT_TARGET_FOR_PED, [&world](const NativeArgs& args, NativeResult& result) {
        const Entity* ped = existingEntity(world, args.i32(0));
        // Only the ped's own fight counts: one that merely has a "combat" order gets 0 here,
        // though inCombatAgainst can answer true for it.
        const bool fighting =
            ped != nullptr && ped->inCombat && existingEntity(world, ped->combatTarget) != nullptr;
        result.setInt(fighting ? ped->combatTarget : 0);
      });

  natives.add(native::IS_PED_HOGTIED, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.commands.keepOutOfFightA.count(args.i32(0)) != 0);
  });
  natives.add(native::IS_PED_BEING_HOGTIED, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.commands.keepOutOfFightB.count(args.i32(0)) != 0);
  });
}

void registerTargetChecks(NativeTable& natives, World& world) {
  natives.add(native::_GET_ENTITY_CAN_BE_DAMAGED,
              [&world](const NativeArgs& args, NativeResult& result) {
                const int32_t entity = args.i32(0);
                // A handle with no entity fails even when it is not listed.
                result.setBool(existingEntity(world, entity) != nullptr &&
                               world.commands.failsTargetCheckA.count(entity) == 0);
              });
  natives.add(native::IS_PED_ON_FOOT, [&world](const NativeArgs& args, NativeResult& result) {
    const int32_t entity = args.i32(0);
    result.setBool(existingEntity(world, entity) != nullptr &&
                   world.commands.failsTargetCheckB.count(entity) == 0);
  });
}

void registerRelease(NativeTable& natives, World& world) {
  natives.add(native::_INCAPACITATED_REVIVE, [&world](const NativeArgs& args, NativeResult&) {
    // Logged before the lookup, so calls that revive nobody are recorded too.
    world.commands.revivals.push_back(Revival{args.i32(0), args.i32(1), world.frame});
    Entity* ped = existingEntity(world, args.i32(0));
    // Only a ped named as its own reviver gets up: (12, 12) clears down, while (12, 7) just leaves
    // a record.
    if (ped != nullptr && args.i32(1) == ped->handle) {
      ped->down = false;
    }
  });

  natives.add(native::GET_PED_RELATIONSHIP_GROUP_DEFAULT_HASH,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* ped = existingEntity(world, args.i32(0));
                result.setUnsigned(ped != nullptr ? defaultRelationshipGroup(world, *ped) : 0);
              });

  // The game takes the caller's handle variable and clears it.
  natives.add(native::SET_ENTITY_AS_NO_LONGER_NEEDED,
              [&world](const NativeArgs& args, NativeResult&) {
                auto* handle = args.pointer<int32_t>(0);
                // The handle is copied before it is zeroed, otherwise the list would hold 0. The
                // pointer must be valid, as it is dereferenced untested.
                world.commands.released.push_back(*handle);
                *handle = 0;
              });
}

}  // namespace

void registerCommandNatives(NativeTable& natives, World& world) {
  registerPlayerState(natives, world);
  registerTargetChecks(natives, world);
  registerRelease(natives, world);
}

}  // namespace sim
