/*
 * Polls two event queues and turns what they hold into actions of the dog. Events of the game's
 * own queue are told apart by name hash and passed on by index, and each handler here reads the
 * event's data itself and drops what does not concern the dog. Events of the script queue can name
 * a target, which is kept in the manager's trackableTarget until it dies or gets too far from the
 * player. That field also decides whether the behaviour may hold on to its own track target, so
 * clearing it ends both.
 */
#include "companion/game_events.h"

#include <cstring>

#include "brindlemoor_api.h"

#include "companion/bonding.h"
#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/tutorials.h"
#include "companion/whistle.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

constexpr int32_t kGameEventQueue = 0;
constexpr int32_t kScriptEventQueue = BRINDLEMOOR_EVENT_QUEUE;
constexpr int32_t kScriptEventSlots = BRINDLEMOOR_EVENT_SLOTS;
// readEventData fills an array of uint64_t, so a slot of any other size would shift every field
// read from it.
static_assert(BRINDLEMOOR_EVENT_SLOT_SIZE == sizeof(uint64_t));
// The game's id of a triggered prompt that asks the dog to track a target.
constexpr int32_t kTrackingPromptKind = 34;
constexpr int32_t kMarkGoToTimeMs = 10000;
constexpr float kTrackableTargetRange = 150.0f;

constexpr uint32_t kAnimalInteractionEvent = nameHash("EVENT_PED_ANIMAL_INTERACTION");
constexpr uint32_t kShotEvent = nameHash("EVENT_SHOT_FIRED_BULLET_IMPACT");
constexpr uint32_t kPromptTriggeredEvent = nameHash("EVENT_PLAYER_PROMPT_TRIGGERED");
constexpr uint32_t kWhistleEvent = nameHash("EVENT_PED_WHISTLE");
constexpr uint32_t kWritheEvent = nameHash("EVENT_TRIGGERED_ANIMAL_WRITHE");
constexpr uint32_t kScriptEvent = nameHash(BRINDLEMOOR_EVENT_TYPE_NAME);
constexpr uint32_t kSetTrackableTargetEvent = nameHash(BRINDLEMOOR_TRACKING_EVENT_NAME);
static_assert(kSetTrackableTargetEvent == BRINDLEMOOR_TRACKING_EVENT_HASH);

}  // namespace

// The count goes to the game as given, while the bound on what may be written is 0 for a negative
// count, as a cast to size_t would turn -1 into a huge size.
bool readEventData(int32_t queue, int32_t index, uint64_t* slots, int32_t count) {
  return invoke<bool>(native::GET_EVENT_DATA, queue, index,
                      gameWritesSlots(slots, count > 0 ? static_cast<std::size_t>(count) : 0),
                      count);
}

void runGameEventPass(CompanionManager& manager) {
  const int32_t count = invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, kGameEventQueue);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t type = invoke<uint32_t>(native::GET_EVENT_AT_INDEX, kGameEventQueue, i);
    if (type == kAnimalInteractionEvent) {
      onAnimalInteraction(manager, i);
    } else if (type == kShotEvent) {
      onShotAnimal(manager, i);
    } else if (type == kPromptTriggeredEvent) {
      onPromptTriggered(manager, i);
    } else if (type == kWhistleEvent) {
      onWhistle(manager, i);
    } else if (type == kWritheEvent) {
      onAnimalWrithe(manager, i);
    }
  }
}

// Has the dog mark an animal the player has killed. The dead animal must be neither a horse nor a
// predator, and its death must be the player's doing, so a kill by someone else earns no bond
// points.
void onShotAnimal(CompanionManager& manager, int32_t index) {
  if (manager.companionPed == 0) {
    return;
  }
  // A busy dog ignores the kill only while it is in whistle range; out of range, its task does not
  // hold the mark back.
  if (manager.behavior != nullptr && manager.behavior->isBusyWithTask() && manager.inWhistleRange) {
    return;
  }
  uint64_t slots[1] = {};
  if (!readEventData(kGameEventQueue, index, slots, 1)) {
    return;
  }
  const int32_t animal = static_cast<int32_t>(slots[0]);
  if (!isDead(animal) || !invoke<bool>(native::GET_IS_ANIMAL, animal) ||
      invoke<int32_t>(native::_IS_THIS_MODEL_A_HORSE,
                      invoke<uint32_t>(native::GET_ENTITY_MODEL, animal)) != 0 ||
      invoke<bool>(native::_GET_IS_PREDATOR, animal) ||
      invoke<int32_t>(native::GET_PED_SOURCE_OF_DEATH, animal) != playerPed) {
    return;
  }
  const float distance = distanceBetween(playerPed, animal);
  // Both ends of the range count as inside: with a minimum of 10 and a maximum of 80, kills at
  // exactly 10 and 80 are marked, one at 9.9 is not.
  if (distance < static_cast<float>(companionData->getInt(dogkey::kFetchRangeMin)) ||
      distance > static_cast<float>(companionData->getInt(dogkey::kFetchRangeMax)) ||
      !settingOn(SettingSwitch::MarkHuntedAnimals)) {
    return;
  }
  manager.behavior->markAnimal(animal, kMarkGoToTimeMs);
  showTutorial(tutorial::kFetch);
  awardBondPoints(manager, BondReason::Mark);
}

void onPromptTriggered(CompanionManager& manager, int32_t index) {
  if (manager.companionPed == 0 || manager.behavior == nullptr || manager.behavior->isSitting()) {
    return;
  }
  // Slot 0 holds the kind of prompt and slot 2 the target; all ten are requested because the count
  // must match the event's own.
  uint64_t slots[10] = {};
  if (!readEventData(kGameEventQueue, index, slots, 10) ||
      static_cast<int32_t>(slots[0]) != kTrackingPromptKind) {
    return;
  }
  const int32_t target = static_cast<int32_t>(slots[2]);
  if (invoke<int32_t>(native::_GET_IS_BIRD, target) != 0) {
    return;
  }
  manager.currentTask = manager.behavior->startTracking(target);
  writeLog("tracking task triggered");
  showTutorial(tutorial::kTracking);
}

void onAnimalWrithe(CompanionManager& manager, int32_t index) {
  if (manager.companionPed == 0) {
    return;
  }
  uint64_t slots[2] = {};
  // Other animals raise this event too, so slot 0 is compared with the dog's handle.
  if (!readEventData(kGameEventQueue, index, slots, 2) ||
      static_cast<int32_t>(slots[0]) != manager.companionPed) {
    return;
  }
  showTutorial(tutorial::kDogBleedout, true);
  if (manager.behavior != nullptr) {
    manager.behavior->clearTrackTarget();
  }
}

namespace {

// Taking and expiring a target share this test, so one just taken is not dropped at once by a
// different limit. At exactly 150 it is still kept.
bool targetLost(int32_t target) {
  return isDead(target) || distanceBetween(target, playerPed) > kTrackableTargetRange;
}

}  // namespace

bool isTrackableTargetFit(int32_t target) {
  return !targetLost(target);
}

void takeTrackableTarget(CompanionManager& manager, int32_t target) {
  showTutorial(tutorial::kTrackableTarget, true);
  manager.trackableTarget = target;
}

void runScriptEventPass(CompanionManager& manager) {
  const int32_t count = invoke<int32_t>(native::GET_NUMBER_OF_EVENTS, kScriptEventQueue);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t type = invoke<uint32_t>(native::GET_EVENT_AT_INDEX, kScriptEventQueue, i);
    if (type != kScriptEvent) {
      continue;
    }
    uint64_t slots[kScriptEventSlots] = {};
    if (!readEventData(kScriptEventQueue, i, slots, kScriptEventSlots)) {
      continue;
    }
    // Packed 32-bit fields: the event name's hash, then the target.
    uint32_t name = 0;
    int32_t target = 0;
    // The offsets are in bytes and a field may start in the middle of a 64-bit slot, so the fields
    // are copied out rather than read through a cast pointer.
    std::memcpy(&name, reinterpret_cast<const char*>(slots) + BRINDLEMOOR_EVENT_NAME_OFFSET,
                sizeof name);
    std::memcpy(&target, reinterpret_cast<const char*>(slots) + BRINDLEMOOR_EVENT_TARGET_OFFSET,
                sizeof target);
    if (name != kSetTrackableTargetEvent) {
      continue;
    }
    writeLog("received event: " BRINDLEMOOR_TRACKING_EVENT_NAME);
    // A sender may name the same target again and again (each time the aim
    // moves): every event is logged, but only a new target is taken and
    // hinted at.
    if (target == manager.trackableTarget && target != 0) {
      continue;
    }
    if (!isTrackableTargetFit(target)) {
      writeLog("trackable target is either dead or too far, skipping");
      continue;
    }
    takeTrackableTarget(manager, target);
  }
}

void expireTrackableTarget(CompanionManager& manager) {
  if (manager.trackableTarget != 0 && targetLost(manager.trackableTarget)) {
    manager.trackableTarget = 0;
  }
}

// Needs a behaviour to be set. Run after expireTrackableTarget, it lets go of an expired target in
// the same pass.
void releaseStaleTrackTarget(CompanionManager& manager) {
  if (manager.behavior->trackTarget() != 0 &&
      (manager.currentTask == nullptr || manager.trackableTarget == 0)) {
    manager.behavior->clearTrackTarget();
  }
}

}  // namespace bm
