#include "companion/companion_manager.h"

#include "behavior/danger_awareness.h"
#include "companion/bonding.h"
#include "companion/game_events.h"
#include "companion/health_core.h"
#include "companion/presence.h"
#include "companion/whistle.h"
#include "interactions/prompt_handling.h"
#include "storage/settings.h"
#include "world/world_queries.h"

namespace bm {

void onTick(CompanionManager& manager) {
  runGameEventPass(manager);
  completeBonding(manager);
  // The companion's steps run only on a whole companion: ped, behaviour and
  // every prompt of its set.
  if (manager.companionPed == 0 || manager.behavior == nullptr || !manager.prompts.isBuilt()) {
    retrySavedCompanion(manager);
    offerFirstBondHint(manager);
    return;
  }
  if (!ask<bool, native::DOES_ENTITY_EXIST>(manager.companionPed)) {
    respawnVanishedCompanion(manager);
    return;
  }
  if (ask<bool, native::IS_ENTITY_DEAD>(manager.companionPed)) {
    onCompanionDied(manager);
    return;
  }
  readGameClock(manager.clock);
  autoRetrieve(manager);
  const float distance = updateWhistleRange(manager);
  updateBondTime(manager);
  rejoinPlayerGroup(manager, distance);
  checkWhistleControl(manager);
  updateLowHealthHint(manager);
  const bool tracking = dynamic_cast<TrackEntityAsyncTask*>(manager.currentTask.get()) != nullptr;
  if (driveCompanionTask(manager.currentTask) == TaskStep::Finished && tracking) {
    awardBondPoints(manager, BondReason::Track);
  }
  updateHealthCore(manager);
  updateDangerAwareness(manager);
  updatePrompts(manager);
  // A dismissal in the prompts leaves no companion for the meter: with
  // companionPed 0, a player who targets nothing would count as looking at it.
  if (manager.companionPed != 0 && settingOn(SettingSwitch::ShowCores)) {
    updateCoreHud(manager);
  }
  runScriptEventPass(manager);
  expireTrackableTarget(manager);
  releaseStaleTrackTarget(manager);
  updateRetrieveCue(manager);
  announceBondLevel(manager);
}

}  // namespace bm
