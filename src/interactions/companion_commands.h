// The player's commands that send the dog after a target, call it back from
// afar, let it go for good and give it a new name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bm {

struct CompanionManager;

// Offers the attack prompt on the entity the player aims at while it is a
// fair target for the dog; run only with the attack prompt allowed and the
// dog within whistle range.
void updateAttackPrompt(CompanionManager& manager);
// True when the entity passes every attack-target test, in order.
bool isAttackTarget(const CompanionManager& manager, int32_t target);
void commandAttack(CompanionManager& manager, int32_t target);

// Offers the retrieve prompt on the player's linked entity (the horse)
// while the dog is out of whistle range.
void updateRetrievePrompt(CompanionManager& manager);

// Releases the dog to the wild and clears the companion.
void dismissCompanion(CompanionManager& manager);

// Asks for a new name on the on-screen keyboard and gives it to the dog.
void renameCompanion(CompanionManager& manager);

// The typed name as it is stored and shown: control characters and "="
// (the data file's separator) and an incomplete character at the end left
// out, surrounding blanks trimmed. Empty
// means there is no name to take.
std::string cleanCompanionName(std::string_view typed);

}  // namespace bm
