// Everything the plug-in knows about its companion dog and about a dog the
// player is bonding with, as one plain record, and the per-tick update that
// runs the whole frame over it. The steps are free functions over the
// record, each in the file of its concern; onTick calls them in order.
#pragma once

#include <cstdint>
#include <memory>

#include "behavior/async_tasks.h"
#include "behavior/companion_behavior.h"
#include "behavior/danger_awareness.h"
#include "companion/bond_progress.h"
#include "companion/companion_prompts.h"
#include "companion/core_hud.h"
#include "world/stopwatch.h"

namespace bm {

struct CompanionManager {
  int32_t bondingDog = 0;
  int32_t companionPed = 0;
  CompanionPrompts prompts;
  HealthCoreHud coreHud;
  std::unique_ptr<CompanionBehavior> behavior;
  std::unique_ptr<AsyncCompanionTask> currentTask;
  int32_t companionBlip = 0;
  float lastHealth = 0.0f;
  Stopwatch calmStopwatch;
  Stopwatch regenerationStopwatch;
  bool inWhistleRange = false;
  bool retrieveCueLastTick = false;
  int32_t trackableTarget = 0;

  // A saved companion that could not be spawned (its model did not load):
  // tried again after respawnPauseSeconds of the respawn stopwatch, the
  // pause doubling up to a minute; the failure is logged once per run.
  bool respawnPending = false;
  int32_t respawnPauseSeconds = 0;
  Stopwatch respawnStopwatch;
  // The low-health hint was shown and the health fraction has not been back
  // at or above the threshold since.
  bool lowHealthHintShown = false;
  BondClock bond;
  GunfightState gunfight;
};

// The per-tick update, run once per tick after playerPed is refreshed.
void onTick(CompanionManager& manager);

// Reads the data of event `index` of `queue` into `slots`; true when the
// game delivered it (only when `count` is the event's own slot count).
bool readEventData(int32_t queue, int32_t index, uint64_t* slots, int32_t count);

// Game event pass and the rules it dispatches to.
void runGameEventPass(CompanionManager& manager);
void onAnimalInteraction(CompanionManager& manager, int32_t index);
void onShotAnimal(CompanionManager& manager, int32_t index);
void onPromptTriggered(CompanionManager& manager, int32_t index);
void onAnimalWrithe(CompanionManager& manager, int32_t index);

// Bonding: completes a bond whose prompt the player has just completed.
void completeBonding(CompanionManager& manager);

// Presence of the companion in the world.
void setupCompanion(CompanionManager& manager, int32_t ped);
// The saved companion spawned near the player, or 0 when it could not be.
int32_t spawnSavedCompanion(CompanionManager& manager);
void restoreCompanion(CompanionManager& manager);
// The settings were read again: the companion's prompts are made again with
// their (maybe new) controls, and its blip follows ShowBlip.
void applyReloadedSettings(CompanionManager& manager);
void clearCompanion(CompanionManager& manager);
// Alone with a saved companion that failed to spawn: tries again once the
// pause is over.
void retrySavedCompanion(CompanionManager& manager);
// The companion's ped vanished: spawns the saved companion again.
void respawnVanishedCompanion(CompanionManager& manager);
// The companion died: hint, log line and clear.
void onCompanionDied(CompanionManager& manager);
// Alone: the "bond_1" hint when the player targets a dog.
void offerFirstBondHint(CompanionManager& manager);

// Whistle, range and retrieval.
void onWhistle(CompanionManager& manager, int32_t index);
void answerWhistle(CompanionManager& manager);
void retrieveCompanion(CompanionManager& manager);
void autoRetrieve(CompanionManager& manager);
// Measures the distance to the player and returns it.
float updateWhistleRange(CompanionManager& manager);
void rejoinPlayerGroup(CompanionManager& manager, float distance);
void checkWhistleControl(CompanionManager& manager);
void updateRetrieveCue(CompanionManager& manager);

// Health.
void updateLowHealthHint(CompanionManager& manager);
void updateHealthCore(CompanionManager& manager);
void updateCoreHud(CompanionManager& manager);

// Danger awareness and the prompts of the player's commands.
void updateDangerAwareness(CompanionManager& manager);
void updatePrompts(CompanionManager& manager);

// Cross-script events and the tracking target.
void runScriptEventPass(CompanionManager& manager);
void expireTrackableTarget(CompanionManager& manager);
void releaseStaleTrackTarget(CompanionManager& manager);

}  // namespace bm
