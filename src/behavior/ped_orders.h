// Orders to peds shared by the behaviour controller and the companion's
// tasks, beyond the scenarios and sequences of speech.h: movements, turns,
// clearing tasks and looks, animation clips. Ped 0 gives the order to the
// sequence being built.
#pragma once

#include <cstdint>

#include "host/native.h"
#include "host/vector3.h"

namespace bm {

inline constexpr uint32_t kAnimationLoadStepMs = 25;

// The animal tuning setting a companion's following goes with, and its
// value: given at the set-up and again with every follow order.
inline constexpr int32_t kFollowTuningSetting = 165;
inline constexpr float kFollowTuningValue = 5.0f;

// Straight to the point at the movement rate, for at most timeMs.
void goStraightTo(int32_t ped, Vector3 point, float rate, int32_t timeMs);
void turnToPoint(int32_t ped, Vector3 point, int32_t timeMs);
void turnToEntity(int32_t ped, int32_t entity, int32_t timeMs);
// Stops whatever the ped does at once.
void clearTasks(int32_t ped);
void clearLookAt(int32_t ped);

// Loads the dictionary, waiting in 25 ms steps until it is loaded or the
// stopwatch reads more than one whole second, then plays the clip, loaded
// or not. Suspends the script while it waits.
void playAnimation(int32_t ped, const char* clip, const char* dictionary, int32_t durationMs,
                   float blendIn, float blendOut, int32_t flags);

}  // namespace bm
