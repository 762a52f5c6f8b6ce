#include "companion/health_core.h"

#include <algorithm>

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "companion/tutorials.h"
#include "storage/conversions.h"
#include "storage/data_folder.h"
#include "world/messages.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

KeptNumber<float> lowHealthThreshold{metakey::kLowHealthThreshold};
KeptNumber<int> healthRegenRate{metakey::kHealthRegenRate};
KeptNumber<int> coreDrainRate{metakey::kCoreDrainRate};
KeptNumber<int> healthCore{dogkey::kHealthCore};

}  // namespace

namespace {

constexpr int32_t kEmptyCore = 0;

}  // namespace

void updateLowHealthHint(CompanionManager& manager) {
  const float before = manager.lastHealth / static_cast<float>(maximumHealth(manager.companionPed));
  const float now = healthFraction(*manager.behavior);
  const float threshold = lowHealthThreshold.of(*metaData);
  // lastHealth is not refreshed while the dog is out of range or down, so
  // the fall is remembered until the health is back at the threshold.
  if (now >= threshold) {
    manager.lowHealthHintShown = false;
  }
  if (before > now && before > threshold && now < threshold && !manager.lowHealthHintShown &&
      ask<int32_t, native::IS_PED_IN_WRITHE>(manager.companionPed) == 0) {
    postHint(langData->getText(langkey::kCompanionLowHealth), 5000);
    manager.lowHealthHintShown = true;
  }
}

int32_t savedHealthCore() {
  return std::clamp(healthCore.of(*companionData), kEmptyCore, kFullHealthCore);
}

void updateHealthCore(CompanionManager& manager) {
  const int32_t ped = manager.companionPed;
  if (!manager.inWhistleRange || ask<int32_t, native::IS_PED_IN_WRITHE>(ped) != 0) {
    return;
  }
  if (!manager.regenerationStopwatch.isStarted()) {
    manager.regenerationStopwatch.start();
  }
  const int32_t health = ask<int32_t, native::GET_ENTITY_HEALTH>(ped);
  manager.lastHealth = static_cast<float>(health);
  const int32_t core = savedHealthCore();
  const float coreFactor = static_cast<float>(core) * 0.01f;

  if (!manager.behavior->isAlerted() && manager.regenerationStopwatch.elapsedSeconds() >= 1.0) {
    // A step never takes health away: a missing or negative rate (a bad
    // DogMeta.dat) would otherwise bleed the dog to death.
    const float step =
        static_cast<float>(healthRegenRate.of(*metaData)) * coreFactor + static_cast<float>(health);
    const int32_t candidate = std::max(saturatedInt(static_cast<double>(step), health), health);
    const int32_t maximum = maximumHealth(ped);
    invoke(native::SET_ENTITY_HEALTH, ped, maximum < candidate ? maximum : candidate, 0);
    manager.regenerationStopwatch.start();
  }

  // In 64 bits: a rate of more than 2,147,483 s would overflow in
  // milliseconds. An interval under a second (a rate of 0 or less) would
  // drain, and write the record, every frame: it is taken as one second.
  const int64_t intervalMs = std::max<int64_t>(coreDrainRate.of(*metaData), 1) * int64_t{1000};
  int32_t shownCore = core;
  // Counted from start-up, not from the set-up: a new companion does not
  // restart the drain.
  if (manager.clock.nowMs - manager.drainFromMs > static_cast<uint64_t>(intervalMs)) {
    manager.drainFromMs = manager.clock.nowMs;
    const float drained =
        static_cast<float>(core) - metaData->getFloat(metakey::kCoreDrainImpact) * 100.0f;
    // A drain never raises the core (a missing or negative impact would
    // send it past 100 and on without end); a NaN impact drains nothing.
    const int32_t newCore =
        std::clamp(saturatedInt(static_cast<double>(drained), core), kEmptyCore, core);
    companionData->setInt(dogkey::kHealthCore, newCore);
    // Written even when unchanged at 0: the file always holds the last step.
    companionData->save(true);
    shownCore = newCore;
    const float lowCore = lowHealthThreshold.of(*metaData) * 100.0f;
    if (static_cast<float>(newCore) < lowCore && static_cast<float>(core) >= lowCore) {
      postHint(langData->getText(langkey::kCompanionLowHealthCore), 10000);
    }
  }

  // The ped keeps its value: only a change is given to it.
  if (shownCore != manager.healthCoreOnPed) {
    invoke(native::DECOR_SET_INT, ped, kHealthCoreValue, shownCore);
    manager.healthCoreOnPed = shownCore;
  }
}

}  // namespace bm
