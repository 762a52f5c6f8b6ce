// The whistle, the whistling range and bringing a far companion back.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

void onWhistle(CompanionManager& manager, int32_t index);
void answerWhistle(CompanionManager& manager);
void retrieveCompanion(CompanionManager& manager);
void autoRetrieve(CompanionManager& manager);
// Measures the distance to the player and returns it.
float updateWhistleRange(CompanionManager& manager);
void rejoinPlayerGroup(CompanionManager& manager, float distance);
void checkWhistleControl(CompanionManager& manager);
void updateRetrieveCue(CompanionManager& manager);

}  // namespace bm
