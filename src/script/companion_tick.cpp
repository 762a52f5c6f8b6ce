#include "script/companion_tick.h"

#include <limits>

#include "companion/bonding.h"
#include "companion/companion_manager.h"
#include "companion/danger_awareness.h"
#include "companion/game_events.h"
#include "companion/health_core.h"
#include "companion/presence.h"
#include "companion/whistle.h"
#include "interactions/prompt_handling.h"
#include "script/tick_guard.h"
#include "storage/settings.h"
#include "world/world_queries.h"

namespace bm {
namespace {

// The companion's steps run only on a whole companion: ped, behaviour and
// every prompt of its set.
bool companionWhole(const CompanionManager& manager) {
  return manager.companionPed != 0 && manager.behavior != nullptr && manager.prompts.isBuilt();
}

// Each step of the companion's tick is guarded on its own, so a value that
// cannot be read in one (reported by the guard) does not take the prompts,
// the HUD or the event passes of the tick with it. False when a step failed
// and left no whole companion for the steps after it.
bool runCompanionSteps(CompanionManager& manager) {
  const auto step = [&manager](auto&& run) { return runGuarded(run) || companionWhole(manager); };
  // Too far to rejoin the group when the distance could not be had.
  float distance = std::numeric_limits<float>::infinity();
  return step([&] { autoRetrieve(manager); }) &&
         step([&] { distance = updateWhistleRange(manager); }) &&
         step([&] { updateBondTime(manager); }) &&
         step([&] { rejoinPlayerGroup(manager, distance); }) &&
         step([&] { checkWhistleControl(manager); }) &&
         step([&] { updateLowHealthHint(manager); }) && step([&] {
           const bool tracking =
               dynamic_cast<TrackEntityAsyncTask*>(manager.currentTask.get()) != nullptr;
           if (driveCompanionTask(manager.currentTask) == TaskStep::Finished && tracking) {
             awardBondPoints(manager, BondReason::Track);
           }
         }) &&
         step([&] { updateHealthCore(manager); }) &&
         step([&] { updateDangerAwareness(manager); }) && step([&] { updatePrompts(manager); });
}

}  // namespace

void onTick(CompanionManager& manager) {
  runGuarded([&] { runGameEventPass(manager); });
  runGuarded([&] { completeBonding(manager); });
  if (!companionWhole(manager)) {
    runGuarded([&] { retrySavedCompanion(manager); });
    runGuarded([&] { offerFirstBondHint(manager); });
    return;
  }
  if (!ask<bool, native::DOES_ENTITY_EXIST>(manager.companionPed)) {
    respawnVanishedCompanion(manager);
    return;
  }
  if (isDead(manager.companionPed)) {
    onCompanionDied(manager);
    return;
  }
  readGameClock(manager.clock);
  // A dismissal in the prompts leaves no companion for the meter: with
  // companionPed 0, a player who targets nothing would count as looking at it.
  if (runCompanionSteps(manager) && manager.companionPed != 0) {
    runGuarded([&] {
      if (settingOn(SettingSwitch::ShowCores)) {
        updateCoreHud(manager);
      }
    });
  }
  runGuarded([&] { runScriptEventPass(manager); });
  runGuarded([&] { expireTrackableTarget(manager); });
  runGuarded([&] { releaseStaleTrackTarget(manager); });
  runGuarded([&] { updateRetrieveCue(manager); });
  runGuarded([&] { announceBondLevel(manager); });
}

}  // namespace bm
