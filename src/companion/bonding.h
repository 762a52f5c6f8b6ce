// Bonding: the player pats a dog, is offered the accompany prompt on it, and
// completing the prompt makes the dog the companion.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

void onAnimalInteraction(CompanionManager& manager, int32_t index);
// Completes a bond whose prompt the player has just completed.
void completeBonding(CompanionManager& manager);
// Alone: the "bond_1" hint when the player targets a dog.
void offerFirstBondHint(CompanionManager& manager);

}  // namespace bm
