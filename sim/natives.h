// One registration function per area of the world.
#pragma once

#include <string>

#include "sim/native_table.h"
#include "sim/world.h"

namespace sim {

void registerCoreNatives(NativeTable& natives, World& world);
void registerUiNatives(NativeTable& natives, World& world);
void registerEntityNatives(NativeTable& natives, World& world);
void registerPromptNatives(NativeTable& natives, World& world);
void registerKeyboardNatives(NativeTable& natives, World& world);
void registerActivityNatives(NativeTable& natives, World& world);
void registerInteractionNatives(NativeTable& natives, World& world);
void registerEventNatives(NativeTable& natives, World& world);
void registerPlayerNatives(NativeTable& natives, World& world);
void registerCompanionNatives(NativeTable& natives, World& world);
void registerGroupNatives(NativeTable& natives, World& world);
void registerHudNatives(NativeTable& natives, World& world);
void registerCommandNatives(NativeTable& natives, World& world);
void registerInventoryNatives(NativeTable& natives, World& world);

// Prompts registered in the game and not yet released.
int livePromptCount(const World& world);

// The entity a handle names while it exists, dead or alive; null otherwise.
Entity* existingEntity(World& world, int32_t handle);

// A text argument as a string; empty for a null pointer.
std::string textOr(const char* text);

// The ped that an order or query names, for the handlers of ped natives.
// Null for 0 and for a ped that no longer exists: the game then does
// nothing and its queries answer 0. A nonzero handle the game never issued
// is a fault (NativeFault).
Entity* orderedPed(World& world, int32_t handle);

}  // namespace sim
