// The companion in the world: a ped becomes the companion, the saved
// companion is brought back or spawned again, and the companion is given up.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;
struct CompanionRecord;

// Dog.dat holds a companion: a model that is present and not 0.
bool hasSavedCompanion();
// The saved companion's record from Dog.dat; a bad number raises.
CompanionRecord savedCompanionRecord();
// Makes the ped the companion. Everything that can fail fails before the
// manager is changed: it holds the companion whole, with its behaviour and
// its prompts, or as it was.
void setupCompanion(CompanionManager& manager, int32_t ped, const CompanionRecord& record);
// The saved companion spawned near the player, or 0 when it could not be.
int32_t spawnSavedCompanion(CompanionManager& manager);
void restoreCompanion(CompanionManager& manager);
// The settings were read again: the companion's prompts are made again with
// their (maybe new) controls, and its blip follows ShowBlip.
void applyReloadedSettings(CompanionManager& manager);
void clearCompanion(CompanionManager& manager);
// Alone with a saved companion that failed to spawn: tries again once the
// pause is over.
void retrySavedCompanion(CompanionManager& manager);
// The companion's ped vanished: spawns the saved companion again.
void respawnVanishedCompanion(CompanionManager& manager);
// The companion died: hint, log line and clear.
void onCompanionDied(CompanionManager& manager);

}  // namespace bm
