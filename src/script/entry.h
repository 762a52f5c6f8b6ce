// The spine of the plug-in: what the library entry registers with the host,
// the script main, start-up and the per-tick loop with its guard.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "brindlemoor_version.h"
#include "companion/companion_manager.h"
#include "host/native.h"
#include "script/tick_guard.h"
#include "world/player_ped.h"

namespace bm {

inline constexpr const char* kBanner = "Brindlemoor " BM_VERSION " starting";
inline constexpr const char* kStartUpFailedText =
    "Failed to load Brindlemoor, please check the logs for more info.";

// The single companion manager, created by start-up.
extern std::unique_ptr<CompanionManager> companionManager;

void onProcessAttach(void* module);
void onProcessDetach(void* module);

void ScriptMain();
bool startUp();
void runTick();
void keyboardHandler(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                     int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

}  // namespace bm
