// What happens in the world between two script resumes: scheduled changes,
// peds walking on their own, peds moving as their orders say, turns and
// set-downs taking effect, fights ending with their target, gunfights
// (sim/combat.h).
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace sim {

// Speed arguments of the go-to and follow orders are the game's movement
// rates (1 walk, 2 run, 3 sprint). The speeds behind them are modelling
// choices (see sim/MODELLING.md): a dog's plausible walk, run and sprint in
// world units (about metres) per second, linear between them.
inline constexpr float kWalkUnitsPerSecond = 1.5f;
inline constexpr float kRunUnitsPerSecond = 4.5f;
inline constexpr float kSprintUnitsPerSecond = 8.0f;

// Group members with nothing else to do keep near their leader: once
// farther than kGroupStartDistance they close in, at a walk, or at a run
// while farther than kGroupRunDistance, and stop at kGroupStopDistance.
inline constexpr float kGroupStartDistance = 6.0f;
inline constexpr float kGroupStopDistance = 3.0f;
inline constexpr float kGroupRunDistance = 8.0f;
// A ped counts as at its point once this close to it.
inline constexpr float kArrivalTolerance = 0.05f;

// Units per second at a movement rate: proportional below a walk, capped at
// a sprint, 0 for a rate that is not a positive number.
float unitsPerSecondAtRate(float rate);

// One frame of frameMs, run after the clock has advanced and before the
// script resumes.
void advanceWorld(World& world, uint32_t frameMs);

// Heading in degrees (0 faces +y, 90 faces -x) that faces from one point to
// another; the current heading when they coincide.
float headingTowards(const Position& from, const Position& to, float current);

}  // namespace sim
