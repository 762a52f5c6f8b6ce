// What the player's commands and the dog's own reactions ask of the game:
// the satchel's item counts, the busy player, carrying, revival, the
// attack-target checks, leaving the player's group and relationship,
// letting an entity go, and the player's fight.
#include <algorithm>

#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {
namespace {

// The low half is zero, so a 32-bit count can be joined with a plain OR and come through
// unchanged.
constexpr uint64_t kSlotJunk = 0xA5A5A5A500000000ull;

// Null for a handle that was never issued as well as for an entity that is gone, so the natives
// below answer 0 or do nothing where orderedPed would throw. Dead entities are still returned.
Entity* living(World& world, int32_t handle) {
  Entity* entity = world.entities.find(handle);
  return entity != nullptr && entity->exists ? entity : nullptr;
}

// A group set for this one handle comes first; without one, the animal flag picks between the two
// general groups.
uint32_t defaultRelationshipGroup(const World& world, const Entity& entity) {
  auto it = world.commands.defaultRelationshipGroups.find(entity.handle);
  if (it != world.commands.defaultRelationshipGroups.end()) {
    return it->second;
  }
  return entity.animal ? joaat("REL_WILD_ANIMAL") : joaat("REL_CIV");
}

void registerPlayerState(NativeTable& natives, World& world) {
  natives.add(0x729072355FA39EC9, "IS_PED_BUSY", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Looks the handle up in a set and not among the entities, so an unknown or
                // vanished ped is simply not busy.
                result.setBool(world.commands.busyPeds.count(args.i32(0)) != 0);
              });

  natives.add(0xA911EE21EDF69DAF, "IS_PED_CARRYING_SOMETHING", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* ped = living(world, args.i32(0));
                // The field can still hold the handle of an entity that has since gone, so the
                // carried entity must exist too. Testing for 0 first skips that lookup for empty
                // hands.
                result.setBool(ped != nullptr && ped->carrying != 0 &&
                               living(world, ped->carrying) != nullptr);
              });

  natives.add(0xCD66FEA29400A0B5, "GET_PED_COMBAT_TARGET", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* ped = living(world, args.i32(0));
                // The target has to exist but may be dead. The flag also covers a null ped, which
                // is what makes reading ped->combatTarget below possible.
                const bool fighting =
                    ped != nullptr && ped->inCombat && living(world, ped->combatTarget) != nullptr;
                result.setInt(fighting ? ped->combatTarget : 0);
              });

  // The count is a 32-bit integer; the upper half of the slot is whatever
  // the game left there, never zero. The third argument must be 0.
  natives.add(0xE787F05DFC977BDE, "INVENTORY_GET_ITEM_COUNT", 3,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Counted before the arguments are looked at, so a query with a nonzero third
                // argument, which answers 0, is included.
                ++world.commands.countQueries;
                const int64_t count =
                    args.i32(2) == 0 ? world.inventories.count(args.i32(0), args.u32(1)) : 0;
                // A count of 3 comes back as 0xA5A5A5A500000003: a caller must cut the slot to 32
                // bits, or it sees a huge number. Negative counts are raised to 0 first, since -1
                // would otherwise read as 0xFFFFFFFF in the low half.
                result.set64(kSlotJunk | static_cast<uint32_t>(std::max<int64_t>(count, 0)));
              });

  natives.add(0x3AA24CCC0D451379, "FIGHT_EXCLUSION_CHECK_A", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // True keeps the ped out of the fight. The target checks further down run the
                // other way: there true means the entity passes.
                result.setBool(world.commands.keepOutOfFightA.count(args.i32(0)) != 0);
              });
  natives.add(0xD453BB601D4A606E, "FIGHT_EXCLUSION_CHECK_B", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(world.commands.keepOutOfFightB.count(args.i32(0)) != 0);
              });
}

void registerTargetChecks(NativeTable& natives, World& world) {
  natives.add(0x75DF9E73F2F005FD, "ATTACK_TARGET_CHECK_A", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const int32_t entity = args.i32(0);
                // An entity passes unless it is listed as failing, so one that nobody configured
                // is accepted. One that no longer exists fails, listed or not.
                result.setBool(living(world, entity) != nullptr &&
                               world.commands.failsTargetCheckA.count(entity) == 0);
              });
  natives.add(0x01FEE67DB37F59B2, "ATTACK_TARGET_CHECK_B", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const int32_t entity = args.i32(0);
                // Check B has its own list, so an entity can pass one check and fail the other.
                result.setBool(living(world, entity) != nullptr &&
                               world.commands.failsTargetCheckB.count(entity) == 0);
              });
}

void registerRelease(NativeTable& natives, World& world) {
  natives.add(0xF6262491C7704A63, "REVIVE_INJURED_PED", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                // Recorded before any test, so the list also holds calls that change nothing, each
                // with its frame.
                world.commands.revivals.push_back(Revival{args.i32(0), args.i32(1), world.frame});
                Entity* ped = living(world, args.i32(0));
                // The ped gets up only when the second argument is its own handle. Health and the
                // dead flag are left alone, so this ends the down state and does not bring back
                // the dead.
                if (ped != nullptr && args.i32(1) == ped->handle) {
                  ped->down = false;
                }
              });

  natives.add(0xED74007FFB146BC2, "REMOVE_PED_FROM_GROUP", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* ped = living(world, args.i32(0))) {
                  // Group 0 means no group. Only this ped's membership ends; the group itself
                  // stays.
                  ped->group = 0;
                }
              });

  natives.add(0x42FDD0F017B1E38E, "GET_PED_DEFAULT_RELATIONSHIP_GROUP_HASH", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* ped = living(world, args.i32(0));
                // This is the default group, whatever group the ped is in at present.
                result.setUnsigned(ped != nullptr ? defaultRelationshipGroup(world, *ped) : 0);
              });

  // The game takes the caller's handle variable and clears it.
  natives.add(0x4971D2F8162B9674, "SET_ENTITY_AS_NO_LONGER_NEEDED", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                // The slot holds the address of the caller's variable and not a handle, so it must
                // point at a writable 32-bit integer.
                auto* handle = args.pointer<int32_t>(0);
                // The handle is noted before the variable is cleared; the other way round the list
                // would hold zeros. The entity's own record is not touched.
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
