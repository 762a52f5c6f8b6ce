/*
 * Answers the player's whistle by making the companion follow again, and moves a companion left
 * far behind to a place near the player. onWhistle filters the whistle and hands it to
 * answerWhistle; its range test uses the flag updateWhistleRange last stored in the manager, so
 * that measurement has to come first. autoRetrieve acts when player control comes back, which it
 * can see only if updateRetrieveCue runs after it in the tick.
 */
#include "companion/whistle.h"

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/game_events.h"
#include "companion/tutorials.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/messages.h"
#include "world/player_ped.h"
#include "world/vector_math.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

KeptNumber<int> autoRetrieveMinDistance{metakey::kAutoRetrieveMinDistance};
KeptNumber<int> whistlingRange{dogkey::kWhistlingRange};

constexpr uint32_t kWhistleControl = nameHash("INPUT_WHISTLE");

constexpr float kRejoinGroupDistance = 30.0f;
constexpr float kRetrieveDistanceBehind = -10.0f;

}  // namespace

void onWhistle(CompanionManager& manager, int32_t index) {
  if (manager.companionPed == 0) {
    return;
  }
  uint64_t slots[2] = {};
  if (!readEventData(0, index, slots, 2) || static_cast<int32_t>(slots[0]) != playerPed) {
    return;
  }
  if (!manager.inWhistleRange) {
    postHint(langData->getText(langkey::kOutOfWhistlingRange), 5000);
    return;
  }
  // Interior 0 means the player is outside, where the setting does not matter; indoors without
  // AllowEnteringInteriors the whistle is dropped with no hint.
  if (ask<int32_t, native::GET_INTERIOR_FROM_ENTITY>(playerPed) == 0 ||
      settingOn(SettingSwitch::AllowEnteringInteriors)) {
    answerWhistle(manager);
  }
}

void answerWhistle(CompanionManager& manager) {
  manager.currentTask.reset();
  manager.behavior->followPlayer();
}

void retrieveCompanion(CompanionManager& manager) {
  writeLog("retrieving lost dog");
  // From (100, 50, 20) facing (0, 1, 0), the factor -10 gives (100, 40, 20), ten units behind the
  // player.
  const Vector3 point =
      add(playerPosition(), scale(entityForward(playerPed), kRetrieveDistanceBehind));
  const Vector3 place = findPlacementNear(point);
  // A zero vector stands for no place found; the companion then keeps its position, task and
  // behaviour.
  if (isZero(place)) {
    writeLog("could not find proper spawn coords");
    return;
  }
  invoke(native::SET_ENTITY_COORDS, manager.companionPed, place.x, place.y, place.z, 0, 0, 0, 1);
  manager.currentTask.reset();
  manager.behavior->followPlayer();
}

void autoRetrieve(CompanionManager& manager) {
  if (!settingOn(SettingSwitch::AutoRetrieve)) {
    return;
  }
  // Only the tick in which the cue turns on retrieves; the cue is not even
  // asked while it was on at the end of the last tick.
  if (manager.retrieveCueLastTick ||
      ask<int32_t, native::IS_PLAYER_CONTROL_ON>(playerIndex()) == 0) {
    return;
  }
  const float distance = distanceBetween(playerPed, manager.companionPed);
  // A cue gives one try: with the companion too near or the mission flag set, nothing happens
  // until control goes and comes back.
  if (distance >= static_cast<float>(autoRetrieveMinDistance.of(*metaData)) &&
      invoke<int32_t>(native::GET_MISSION_FLAG) == 0) {
    writeLog("automatically retrieving dog");
    retrieveCompanion(manager);
  }
}

float updateWhistleRange(CompanionManager& manager) {
  const float distance = distanceBetween(playerPed, manager.companionPed);
  manager.inWhistleRange = distance < static_cast<float>(whistlingRange.of(*companionData));
  return distance;
}

void rejoinPlayerGroup(CompanionManager& manager, float distance) {
  const int32_t group = ask<int32_t, native::GET_PED_GROUP_INDEX>(playerPed);
  if (ask<int32_t, native::IS_PED_GROUP_MEMBER>(manager.companionPed, group, 0) == 0 &&
      distance < kRejoinGroupDistance) {
    invoke(native::SET_PED_AS_GROUP_MEMBER, manager.companionPed,
           ask<int32_t, native::GET_PED_GROUP_INDEX>(playerPed));
  }
}

void checkWhistleControl(CompanionManager& manager) {
  if (invoke<int32_t>(native::IS_CONTROL_JUST_RELEASED, 0, kWhistleControl) != 0) {
    onWhistle(manager, 0);
  }
}

void updateRetrieveCue(CompanionManager& manager) {
  // Stored before autoRetrieve, this would equal the control state it asks for in the same tick,
  // and no cue would ever be seen.
  manager.retrieveCueLastTick = ask<int32_t, native::IS_PLAYER_CONTROL_ON>(playerIndex()) != 0;
}

}  // namespace bm
