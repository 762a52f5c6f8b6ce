// Gunfights in the world: peds that fight on their own account, fight back,
// die or flee, and the combat query that names a target.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace sim {

// One frame of every fight against a ped that fights on its own account.
void resolveFights(World& world, uint32_t frameMs);

// Whether the living ped fights `target` (0: anyone), by its own account or
// by an order; with 0 a ped that someone fights counts as in combat too.
bool inCombatAgainst(World& world, int32_t ped, int32_t target);

}  // namespace sim
