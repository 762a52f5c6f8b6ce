// The spine of the plug-in: what the library entry registers with the host,
// the script main, start-up and the per-tick loop with its guard.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "brindlemoor_version.h"
#include "companion/companion_manager.h"
#include "host/native.h"
#include "host/player_ped.h"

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

// Logs and shows an exception that left a guarded step; null when no
// exception object could be had. The first failure of a description is
// reported in full; the same one again in the steps that follow is only
// counted, and "the last failure repeated N times" is logged once a minute
// while it goes on and when it stops.
void reportGuardedFailure(const std::exception* error) noexcept;
// A guarded step ran through: a failure that repeated has stopped.
void noteGuardedSuccess() noexcept;

inline constexpr int64_t kRepeatReportSeconds = 60;

// Runs one step so that no exception leaves it: the script fiber must never
// unwind into the host. True when the step ran through.
template <class Step>
bool runGuarded(Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    reportGuardedFailure(&error);
    return false;
  } catch (...) {
    reportGuardedFailure(nullptr);
    return false;
  }
  noteGuardedSuccess();
  return true;
}

}  // namespace bm
