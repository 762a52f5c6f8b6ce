// Everything the plug-in knows about its companion dog and about a dog the
// player is bonding with, as one plain record. The steps of the tick are
// free functions over the record, each declared in the header of its
// concern; the script's tick (script/companion_tick.h) runs them in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "behavior/async_tasks.h"
#include "behavior/companion_behavior.h"
#include "companion/bond_progress.h"
#include "companion/companion_prompts.h"
#include "companion/core_hud.h"
#include "companion/danger_awareness.h"
#include "world/game_clock.h"
#include "world/stopwatch.h"

namespace bm {

struct CompanionManager {
  int32_t bondingDog = 0;
  int32_t companionPed = 0;
  CompanionPrompts prompts;
  HealthCoreHud coreHud;
  // Made by the set-up that sets companionPed, so never null while there is
  // a companion.
  std::unique_ptr<CompanionBehavior> behavior;
  std::unique_ptr<AsyncCompanionTask> currentTask;
  int32_t companionBlip = 0;
  float lastHealth = 0.0f;
  Stopwatch calmStopwatch;
  Stopwatch regenerationStopwatch;
  bool inWhistleRange = false;
  bool retrieveCueLastTick = false;
  int32_t trackableTarget = 0;
  // The health core value the companion's ped was last given.
  int32_t healthCoreOnPed = 0;

  // A saved companion that could not be spawned (its model did not load):
  // tried again after respawnPauseSeconds of the respawn stopwatch, the
  // pause doubling up to a minute; the failure is logged once per run.
  bool respawnPending = false;
  int32_t respawnPauseSeconds = 0;
  Stopwatch respawnStopwatch;
  // The low-health hint was shown and the health fraction has not been back
  // at or above the threshold since.
  bool lowHealthHintShown = false;
  // Read once a tick with a companion and at each set-up; the scan and the
  // drain count their intervals on it from these readings.
  GameClock clock;
  uint64_t dangerScanFromMs = 0;
  uint64_t drainFromMs = 0;
  BondClock bond;
  GunfightState gunfight;
  // Set-up made the companion invincible; clearing takes it off again.
  bool madeInvincible = false;
};

// What set-up gives a companion, read in full before anything changes.
struct CompanionRecord {
  int32_t maxHealth = 0;
  int32_t healthCore = 0;
  std::string name;
};

}  // namespace bm
