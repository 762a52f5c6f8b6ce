// What happens in the world between two script resumes: scheduled changes,
// peds walking on their own, peds moving as their orders say, turns and
// set-downs taking effect, fights ending with their target, gunfights
// (sim/combat.h).
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace sim {

// Speed arguments of the go-to and follow orders are the game's movement
// rates (1 walk, 2 run, 3 sprint); a dog covers this many units per second
// for each unit of rate.
inline constexpr float kUnitsPerSecondPerRate = 2.0f;
// A ped counts as at its point once this close to it.
inline constexpr float kArrivalTolerance = 0.05f;

// One frame of frameMs, run after the clock has advanced and before the
// script resumes.
void advanceWorld(World& world, uint32_t frameMs);

// Heading in degrees (0 faces +y, 90 faces -x) that faces from one point to
// another; the current heading when they coincide.
float headingTowards(const Position& from, const Position& to, float current);

}  // namespace sim
