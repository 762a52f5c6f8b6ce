// Ped groups, per-entity values, what a script sets on a ped it makes its
// companion, blip modifiers, teleports, the interval timers and the release
// of prompts.
#include <string>

#include "sim/natives.h"

namespace sim {
namespace {

// Peds named by orders: none for 0 or a ped that is gone (the game does
// nothing), a fault for a handle it never issued.
Entity* living(World& world, int32_t handle) {
  // An entity that is not a ped also comes back as null, so even the natives here with entity in
  // their name act on peds alone.
  return orderedPed(world, handle);
}

// Setup calls on a ped that does not exist change nothing, as in the game.
PedSetup* setupOf(World& world, int32_t ped) {
  // Indexing creates the record on a ped's first setup call. Testing the ped first keeps one that
  // is gone from gaining a record.
  return living(world, ped) == nullptr ? nullptr : &world.companion.setups[ped];
}

// The game knows only the value names registered before any entity uses them.
const char* registeredName(World& world, const NativeArgs& args, std::size_t at) {
  const char* name = args.text(at);
  // A null name is treated like an unregistered one.
  if (name == nullptr || !world.entityValues.registered(name)) {
    // Counted before the throw, so the tally keeps the misuse whatever becomes of the fault. The
    // message swaps a null name for an empty one, because a std::string must not be built from a
    // null pointer.
    ++world.companion.unregisteredValueUses;
    throw NativeFault(std::string("the entity value name \"") + (name ? name : "") +
                      "\" was never registered");
  }
  // This is still the caller's own text, to be used within the call and not stored.
  return name;
}

void registerGroups(NativeTable& natives, World& world) {
  natives.add(0x7C6B0C22F9F40BBE, "DOES_GROUP_EXIST", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Answers from the group list alone, so an unknown number is false and not a
                // fault.
                result.setBool(world.groups.exists(args.i32(0)));
              });

  natives.add(
      0x90370EBE0FEE1A3D, "CREATE_GROUP", 1,
      [&world](const NativeArgs&, NativeResult& result) { result.setInt(world.groups.create()); });

  natives.add(0x2A7819605465FBCE, "SET_PED_AS_GROUP_LEADER", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                Entity* ped = living(world, args.i32(0));
                if (ped != nullptr && world.groups.exists(args.i32(1))) {
                  // Stores the same membership as the member call below. A ped has a single group
                  // field, so joining one group leaves the previous one, and a group that does not
                  // exist changes nothing.
                  ped->group = args.i32(1);
                }
              });

  natives.add(0x9F3480FE65DB31B5, "SET_PED_AS_GROUP_MEMBER", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                Entity* ped = living(world, args.i32(0));
                if (ped != nullptr && world.groups.exists(args.i32(1))) {
                  ped->group = args.i32(1);
                }
              });
}

void registerEntityValues(NativeTable& natives, World& world) {
  natives.add(0xE88F4D7F52A6090F, "SET_ENTITY_VALUE_INT", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                // The name is checked before the ped, so an unregistered name is a fault even when
                // the ped is gone.
                const char* name = registeredName(world, args, 1);
                if (Entity* entity = living(world, args.i32(0))) {
                  auto it = entity->values.find(std::string_view(name));
                  // A new name first gets an entry of 0. Both paths then write through the
                  // iterator, so setting a value twice replaces it.
                  if (it == entity->values.end()) {
                    it = entity->values.emplace(name, 0).first;
                  }
                  it->second = args.i32(2);
                }
              });

  natives.add(0x44DB62727762FD9B, "GET_ENTITY_VALUE_INT", 2,
              [&world](const NativeArgs& args, NativeResult& result) {
                const char* name = registeredName(world, args, 1);
                const Entity* entity = living(world, args.i32(0));
                // A ped that is gone, a value that was never set and a stored 0 all read as 0, so
                // a caller cannot tell them apart.
                if (entity == nullptr) {
                  result.setInt(0);
                  return;
                }
                auto it = entity->values.find(std::string_view(name));
                // Reading does not add an entry, so asking for a value leaves the ped unchanged.
                result.setInt(it == entity->values.end() ? 0 : it->second);
              });
}

void registerPedSetup(NativeTable& natives, World& world) {
  natives.add(0xDC19C288082E586E, "SET_PED_AS_COMPANION_FLAG", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // Calls are appended in order, repeats included, so the list shows how often and
                  // with what each was made.
                  setup->companionFlags.emplace_back(args.i32(1), args.i32(2));
                }
              });

  natives.add(0x66B57B72E0836A76, "SET_PED_OWNER", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // The owner and its release flag are replaced together, so the record always
                  // matches the latest call.
                  setup->owner = args.i32(1);
                  setup->ownerReleased = args.flag(2);
                }
              });

  // Any ped's relationship group; the player's is the value a companion
  // takes over.
  natives.add(0x7DBDD04862D95F04, "GET_PED_RELATIONSHIP_GROUP_HASH", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                // The player is answered before any lookup, so this works whether or not the
                // player's ped has an entity record. setInt passes through uint32_t, so a value
                // above 0x7FFFFFFF keeps its 32 bits and the upper half of the slot is zero, as
                // with setUnsigned below.
                if (args.i32(0) == world.player.ped) {
                  result.setInt(world.companion.playerRelationshipValue);
                  return;
                }
                const Entity* ped = living(world, args.i32(0));
                result.setUnsigned(ped != nullptr ? ped->relationshipGroup : 0);
              });

  natives.add(0xC80A74AC829DDD92, "SET_PED_RELATIONSHIP_VALUE", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // Kept in the setup record, apart from the ped's relationshipGroup, so the
                  // getter above does not report it.
                  setup->relationshipValue = args.i32(1);
                }
              });

  natives.add(0x1913FE4CBF41C463, "SET_PED_CONFIG_FLAG", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // One state for each flag number: the last call wins.
                  setup->configFlags[args.i32(1)] = args.flag(2);
                }
              });

  natives.add(0x9FF1E042FA597187, "SET_PED_RESET_FLAG", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // Unlike the config flags, these are appended one by one, so setting the same
                  // flag again adds an entry instead of replacing one.
                  setup->resetFlags.emplace_back(args.i32(1), args.flag(2));
                }
              });

  natives.add(0x166E7CF68597D8B5, "SET_ENTITY_MAX_HEALTH", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* ped = living(world, args.i32(0))) {
                  ped->maxHealth = args.i32(1);
                  // Health may not exceed the maximum: at health 80, a new maximum of 50 brings it
                  // down to 50. Raising the maximum to 120 leaves it at 80, so this call does not
                  // heal.
                  if (ped->health > ped->maxHealth) {
                    ped->health = ped->maxHealth;
                  }
                }
              });

  natives.add(0xFAEE099C6F890BB8, "SET_PED_LOD_ARGUMENT", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  setup->lodArgument = args.i32(1);
                }
              });

  natives.add(0xA5C38736C426FCB8, "SET_ENTITY_INVINCIBLE", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // Only noted in the setup record: SET_ENTITY_HEALTH does not consult it and
                  // still lowers the ped's health.
                  setup->invincible = args.flag(1);
                }
              });

  natives.add(0x01B21B81865E2A1F, "SET_PED_STAMINA_ARGUMENT", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (PedSetup* setup = setupOf(world, args.i32(0))) {
                  // Each argument is kept in call order, so repeated calls stay visible.
                  setup->staminaCalls.push_back(args.f32(1));
                }
              });

  natives.add(0x77FF8D35EEC6BBC4, "EQUIP_META_PED_OUTFIT_PRESET", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* ped = living(world, args.i32(0))) {
                  // Stored on the entity itself and not in the setup record, and replaced by each
                  // call.
                  ped->outfitPreset = args.i32(1);
                }
              });

  natives.add(0x06843DA7060A026B, "SET_ENTITY_COORDS", 8,
              [&world](const NativeArgs& args, NativeResult&) {
                Entity* ped = living(world, args.i32(0));
                if (ped == nullptr) {
                  return;
                }
                // The move takes effect at once, without a task or travel time. Slots 4 to 7 are
                // accepted but not read.
                ped->position = Position{args.f32(1), args.f32(2), args.f32(3)};
                // The log entry holds the requested point and the frame, so a jump can still be
                // traced after the ped has walked on.
                world.companion.teleports.push_back(
                    Teleport{ped->handle, args.f32(1), args.f32(2), args.f32(3), world.frame});
              });

  natives.add(0x662D364ABF16DE2F, "BLIP_ADD_MODIFIER", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                const Blip* blip = world.blips.find(args.i32(0));
                // An unknown or removed blip is ignored, where a ped handle that was never issued
                // would be a fault.
                if (blip != nullptr && blip->exists) {
                  // Modifiers pile up for each blip in the order they were added; a repeat is
                  // stored again.
                  world.companion.blipModifiers[blip->handle].push_back(args.u32(1));
                }
              });
}

void registerTimers(NativeTable& natives, World& world) {
  natives.add(0xC9D9444186B5A374, "GET_CORE_DRAIN_TIMER", 0,
              [&world](const NativeArgs&, NativeResult& result) {
                // Worked out from the current game time on each read, so nothing has to tick the
                // timer between frames.
                result.setInt(world.companion.drainTimer.value(world.gameTimeMs));
              });
  natives.add(0x5AE11BC36633DE4E, "SET_CORE_DRAIN_TIMER", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                GameTimer& timer = world.companion.drainTimer;
                // The timer restarts from the present game time with the given value. The right
                // side is built before the assignment, so the old reset count is read and carried
                // on: 2 resets become 3.
                timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
              });
  natives.add(0x83666F9FB8FEBD4B, "GET_DANGER_SCAN_TIMER", 0,
              [&world](const NativeArgs&, NativeResult& result) {
                result.setInt(world.companion.scanTimer.value(world.gameTimeMs));
              });
  natives.add(0xC1B1E9A034A63A62, "SET_DANGER_SCAN_TIMER", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                GameTimer& timer = world.companion.scanTimer;
                // Restarts like the drain timer but keeps its own start time and reset count, so
                // setting one leaves the other running.
                timer = GameTimer{world.gameTimeMs, args.i32(0), timer.resets + 1};
              });
}

void registerPromptRelease(NativeTable& natives, World& world) {
  natives.add(0x00EDE88D4D13CF59, "PROMPT_DELETE", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                const int32_t handle = args.i32(0);
                // The order matters: a handle that was never issued stops at the first test and
                // does not enter the deleted set. For a known one, insert reports false when it is
                // already there, which catches a second delete.
                if (world.prompts.find(handle) == nullptr ||
                    !world.companion.deletedPrompts.insert(handle).second) {
                  ++world.companion.unknownPromptDeletes;
                  // Both cases are counted first and then raised as the same fault.
                  throw NativeFault("prompt " + std::to_string(handle) +
                                    " was never issued or is deleted already");
                }
              });
}

}  // namespace

void registerCompanionNatives(NativeTable& natives, World& world) {
  registerGroups(natives, world);
  registerEntityValues(natives, world);
  registerPedSetup(natives, world);
  registerTimers(natives, world);
  registerPromptRelease(natives, world);
}

// Deleted prompts stay in the prompt list and are only noted in a set, so the live ones are the
// difference: 5 issued and 2 deleted leave 3. PROMPT_DELETE adds just issued handles, each once,
// so the unsigned subtraction does not wrap.
int livePromptCount(const World& world) {
  return static_cast<int>(world.prompts.prompts.size() - world.companion.deletedPrompts.size());
}

}  // namespace sim
