#include "sim/natives.h"

#include "sim/game.h"

namespace sim {

void registerWorldNatives(NativeTable& natives, World& world) {
  registerCoreNatives(natives, world);
  registerUiNatives(natives, world);
  registerEntityNatives(natives, world);
  registerPromptNatives(natives, world);
  registerTaskNatives(natives, world);
  registerSpeechNatives(natives, world);
  registerBehaviorNatives(natives, world);
  registerEventNatives(natives, world);
  registerCompanionNatives(natives, world);
  registerHudNatives(natives, world);
  registerCommandNatives(natives, world);
}

}  // namespace sim
