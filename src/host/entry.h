// The spine of the plug-in: what the library entry registers with the host,
// the script main, start-up and the per-tick loop with its guard.
#pragma once

#include <cstdint>
#include <exception>

#include "host/native.h"
#include "host/player_ped.h"

namespace bm {

inline constexpr NativeHash kRegisterEntityValueNameNative = 0x0B253D644E3C36B3;

inline constexpr const char* kBanner = "Brindlemoor 1.0.1 starting";
inline constexpr const char* kStartUpFailedText =
    "Failed to load Brindlemoor, please check the logs for more info.";

void onProcessAttach(void* module);
void onProcessDetach(void* module);

void ScriptMain();
bool startUp();
void runTick();
void keyboardHandler(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                     int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

// Logs and shows an exception that left a guarded step; null when no
// exception object could be had.
void reportGuardedFailure(const std::exception* error) noexcept;

// Runs one step so that no exception leaves it: the script fiber must never
// unwind into the host.
template <class Step>
void runGuarded(Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    reportGuardedFailure(&error);
  } catch (...) {
    reportGuardedFailure(nullptr);
  }
}

}  // namespace bm
