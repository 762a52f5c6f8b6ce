// One registration function per area of the world.
#pragma once

#include "sim/native_table.h"
#include "sim/world.h"

namespace sim {

void registerCoreNatives(NativeTable& natives, World& world);
void registerUiNatives(NativeTable& natives, World& world);
void registerEntityNatives(NativeTable& natives, World& world);
void registerPromptNatives(NativeTable& natives, World& world);
void registerTaskNatives(NativeTable& natives, World& world);
void registerSpeechNatives(NativeTable& natives, World& world);
void registerBehaviorNatives(NativeTable& natives, World& world);
void registerEventNatives(NativeTable& natives, World& world);
void registerCompanionNatives(NativeTable& natives, World& world);
void registerHudNatives(NativeTable& natives, World& world);
void registerCommandNatives(NativeTable& natives, World& world);

// Prompts registered in the game and not yet released.
int livePromptCount(const World& world);

}  // namespace sim
