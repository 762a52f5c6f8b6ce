/*
 * Adds native handlers that answer a script's calls from the simulated World and write into it
 * what the script did. Each handler captures the World by reference, so the World must outlive
 * their use. Where a handler looks a ped up through orderedPed and finds none, writes are dropped
 * and reads give 0. Entity values also need their name registered first; setting or reading one
 * under another name throws a NativeFault. The results collect in world.companion or on the entity
 * itself, where other code can inspect them.
 */
#include "sim/companion_state.h"

#include <string>

#include "sim/natives.h"

namespace sim {

// A linear scan for an exact, case-sensitive match; the entry's type plays no part.
bool EntityValueRegistry::registered(std::string_view name) const {
  for (const EntityValueName& entry : names) {
    if (entry.name == name) {
      return true;
    }
  }
  return false;
}

namespace {

// Setup calls on a ped that does not exist change nothing, as in the game.
PedSetup* setupOf(World& world, int32_t ped) {
  // operator[] makes a default PedSetup at the first setup call for a ped. The pointer stays good
  // while other peds are added, since std::map does not move its elements.
  return orderedPed(world, ped) == nullptr ? nullptr : &world.companion.setups[ped];
}

// The game knows only the value names registered before any entity uses them.
const char* registeredName(World& world, const NativeArgs& args, std::size_t at) {
  const char* name = args.text(at);
  if (name == nullptr || !world.entityValues.registered(name)) {
    // Counted before the throw, so the use is on record even when the fault is caught further up.
    // The handlers call this before they look up the ped, so an unregistered name faults for a
    // missing ped too.
    ++world.companion.unregisteredValueUses;
    throw NativeFault(std::string("the entity value name \"") + (name ? name : "") +
                      "\" was never registered");
  }
  return name;
}

void registerEntityValues(NativeTable& natives, World& world) {
  natives.add(native::DECOR_REGISTER, [&world](const NativeArgs& args, NativeResult&) {
    const char* name = args.text(0);
    // A name registered twice gets two entries, which changes nothing for registered(), as it
    // stops at the first match.
    world.entityValues.names.push_back(EntityValueName{name == nullptr ? "" : name, args.i32(1)});
  });

  natives.add(native::DECOR_SET_INT, [&world](const NativeArgs& args, NativeResult&) {
    const char* name = registeredName(world, args, 1);
    if (Entity* entity = orderedPed(world, args.i32(0))) {
      auto it = entity->values.find(std::string_view(name));
      if (it == entity->values.end()) {
        it = entity->values.emplace(name, 0).first;
      }
      it->second = args.i32(2);
    }
  });

  natives.add(native::DECOR_GET_INT, [&world](const NativeArgs& args, NativeResult& result) {
    const char* name = registeredName(world, args, 1);
    const Entity* entity = orderedPed(world, args.i32(0));
    if (entity == nullptr) {
      result.setInt(0);
      return;
    }
    auto it = entity->values.find(std::string_view(name));
    // A value not yet set on this ped reads as 0, the same as for a missing ped, so a script
    // cannot tell either from a stored 0.
    result.setInt(it == entity->values.end() ? 0 : it->second);
  });
}

void registerPedSetup(NativeTable& natives, World& world) {
  natives.add(native::SET_ENTITY_AS_MISSION_ENTITY,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  setup->companionFlags.emplace_back(args.i32(1), args.i32(2));
                }
              });

  natives.add(native::SET_PED_CAN_BE_TARGETTED_BY_PLAYER,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  setup->owner = args.i32(1);
                  setup->ownerReleased = args.flag(2);
                }
              });

  // Any ped's relationship group; the player's is the value a companion
  // takes over.
  natives.add(native::GET_PED_RELATIONSHIP_GROUP_HASH,
              [&world](const NativeArgs& args, NativeResult& result) {
                if (args.i32(0) == world.player.ped) {
                  result.setInt(world.companion.playerRelationshipValue);
                  return;
                }
                const Entity* ped = orderedPed(world, args.i32(0));
                result.setUnsigned(ped != nullptr ? ped->relationshipGroup : 0);
              });

  natives.add(native::SET_PED_RELATIONSHIP_GROUP_HASH,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  setup->relationshipValue = args.i32(1);
                }
              });

  natives.add(native::SET_PED_CONFIG_FLAG, [&world](const NativeArgs& args, NativeResult&) {
    if (PedSetup* setup = setupOf(world, args.i32(0))) {
      // Keyed by flag, so the last call for a flag wins; the tuning parameters below go into a
      // list that keeps each call in order, repeats included.
      setup->configFlags[args.i32(1)] = args.flag(2);
    }
  });

  natives.add(native::SET_ANIMAL_TUNING_BOOL_PARAM,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  setup->resetFlags.emplace_back(args.i32(1), args.flag(2));
                }
              });

  natives.add(native::SET_ENTITY_MAX_HEALTH, [&world](const NativeArgs& args, NativeResult&) {
    if (Entity* ped = orderedPed(world, args.i32(0))) {
      ped->maxHealth = args.i32(1);
      // Health may not stay above the new maximum: 150 health with a maximum lowered to 100
      // becomes 100. Raising the maximum leaves health as it is.
      if (ped->health > ped->maxHealth) {
        ped->health = ped->maxHealth;
      }
    }
  });

  natives.add(native::SET_ENTITY_PROOFS, [&world](const NativeArgs& args, NativeResult&) {
    if (PedSetup* setup = setupOf(world, args.i32(0))) {
      setup->lodArgument = args.i32(1);
    }
  });

  natives.add(native::SET_ENTITY_INVINCIBLE, [&world](const NativeArgs& args, NativeResult&) {
    if (PedSetup* setup = setupOf(world, args.i32(0))) {
      setup->invincible = args.flag(1);
    }
  });

  natives.add(native::_SET_PED_SCENT, [&world](const NativeArgs& args, NativeResult&) {
    if (PedSetup* setup = setupOf(world, args.i32(0))) {
      setup->staminaCalls.push_back(args.f32(1));
    }
  });

  natives.add(native::_EQUIP_META_PED_OUTFIT_PRESET,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* ped = orderedPed(world, args.i32(0))) {
                  ped->outfitPreset = args.i32(1);
                }
              });

  natives.add(native::SET_ENTITY_COORDS, [&world](const NativeArgs& args, NativeResult&) {
    Entity* ped = orderedPed(world, args.i32(0));
    if (ped == nullptr) {
      return;
    }
    ped->position = Position{args.f32(1), args.f32(2), args.f32(3)};
    // The position alone cannot show whether a ped walked or was moved, so the move is logged with
    // its frame; the recorder reads this list to draw jumps.
    world.companion.teleports.push_back(
        Teleport{ped->handle, args.f32(1), args.f32(2), args.f32(3), world.frame});
  });

  natives.add(native::BLIP_ADD_MODIFIER, [&world](const NativeArgs& args, NativeResult&) {
    const Blip* blip = world.blips.find(args.i32(0));
    // Modifiers for an unknown or removed blip are dropped; the others pile up per blip in call
    // order.
    if (blip != nullptr && blip->exists) {
      world.companion.blipModifiers[blip->handle].push_back(args.u32(1));
    }
  });
}

void registerPedFacts(NativeTable& natives, World& world) {
  natives.add(native::_GET_IS_BIRD, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.companion.promptTargetsExcluded.count(args.i32(0)) != 0);
  });

  natives.add(native::GET_PED_SOURCE_OF_DEATH,
              [&world](const NativeArgs& args, NativeResult& result) {
                auto it = world.companion.killers.find(args.i32(0));
                // 0 stands for no known killer; the lookup is by handle and does not need the
                // entity.
                result.setInt(it == world.companion.killers.end() ? 0 : it->second);
              });
}

}  // namespace

void registerCompanionNatives(NativeTable& natives, World& world) {
  registerPedFacts(natives, world);
  registerEntityValues(natives, world);
  registerPedSetup(natives, world);
}

}  // namespace sim
