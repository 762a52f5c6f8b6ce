// The steps of the player's commands and of the dog's own reactions to
// danger, which do nothing yet.
#include "companion/companion_manager.h"

namespace bm {

void updateDangerAwareness(CompanionManager&) {}

void updatePrompts(CompanionManager&) {}

}  // namespace bm
