// Which of the companion's prompts are shown and enabled each tick, and the
// commands of the prompts the player completed.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

// Distances from the player to the dog.
inline constexpr float kReviveReach = 2.0f;
inline constexpr float kNearReach = 3.0f;
// A trackable target nearer than this to the player is not worth a scent.
inline constexpr float kTrackMinDistance = 20.0f;

void updatePrompts(CompanionManager& manager);
void commandFollow(CompanionManager& manager);
void commandStay(CompanionManager& manager);
void commandPraise(CompanionManager& manager);
void commandTrack(CompanionManager& manager, int32_t target);

}  // namespace bm
