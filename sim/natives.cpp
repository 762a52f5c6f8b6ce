/*
 * Holds the lookups that native handlers share and fills one table with the natives of all areas.
 * The two entity lookups differ in strictness: existingEntity answers null for any handle it
 * cannot resolve, while orderedPed throws for a nonzero handle without a record.
 */
#include "sim/natives.h"

#include "sim/game.h"

#include <string>

namespace sim {

Entity* existingEntity(World& world, int32_t handle) {
  Entity* entity = world.entities.find(handle);
  return entity != nullptr && entity->exists ? entity : nullptr;
}

std::string textOr(const char* text) {
  return text == nullptr ? std::string() : text;
}

Entity* orderedPed(World& world, int32_t handle) {
  if (handle == 0) {
    return nullptr;
  }
  Entity* entity = world.entities.find(handle);
  if (entity == nullptr) {
    throw NativeFault("ped " + std::to_string(handle) + " was never issued");
  }
  // An entity that is gone can still have a record with exists unset, which is how it differs from
  // a handle never issued.
  return entity->exists && entity->kind == EntityKind::Ped ? entity : nullptr;
}

// Handlers keep a reference to the world, so it must outlive the table.
void registerWorldNatives(NativeTable& natives, World& world) {
  registerCoreNatives(natives, world);
  registerUiNatives(natives, world);
  registerEntityNatives(natives, world);
  registerPromptNatives(natives, world);
  registerKeyboardNatives(natives, world);
  registerActivityNatives(natives, world);
  registerInteractionNatives(natives, world);
  registerEventNatives(natives, world);
  registerPlayerNatives(natives, world);
  registerCompanionNatives(natives, world);
  registerGroupNatives(natives, world);
  registerHudNatives(natives, world);
  registerCommandNatives(natives, world);
  registerInventoryNatives(natives, world);
}

}  // namespace sim
