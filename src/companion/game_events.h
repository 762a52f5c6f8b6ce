// The passes over the game's event queues: the game's own events and the
// rules they dispatch to, the cross-script events naming a tracking target,
// and that target's expiry.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

// Reads the data of event `index` of `queue` into `slots`; true when the
// game delivered it (only when `count` is the event's own slot count).
bool readEventData(int32_t queue, int32_t index, uint64_t* slots, int32_t count);

void runGameEventPass(CompanionManager& manager);
void onShotAnimal(CompanionManager& manager, int32_t index);
void onPromptTriggered(CompanionManager& manager, int32_t index);
void onAnimalWrithe(CompanionManager& manager, int32_t index);

void runScriptEventPass(CompanionManager& manager);
// A newly named trackable target is taken while it lives within 150 of the
// player; taking it shows the hint and offers it to the Track prompt.
bool isTrackableTargetFit(int32_t target);
void takeTrackableTarget(CompanionManager& manager, int32_t target);
void expireTrackableTarget(CompanionManager& manager);
void releaseStaleTrackTarget(CompanionManager& manager);

}  // namespace bm
