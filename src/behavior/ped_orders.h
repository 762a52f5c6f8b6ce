// Orders to peds shared by the behaviour controller and the companion's
// tasks, beyond the scenarios and sequences of speech.h. Ped 0 gives the
// order to the sequence being built.
#pragma once

#include <cstdint>

#include "host/native.h"
#include "host/vector3.h"

namespace bm {

inline constexpr NativeHash kGoStraightToPointNative = 0x15D3A79D4E44B913;
inline constexpr NativeHash kTurnToPointNative = 0x1DDA930A0AC38571;
inline constexpr NativeHash kTurnToEntityNative = 0x5AD23D40115353AC;
inline constexpr NativeHash kClearTasksNative = 0xAAA34F8A7CB32098;
inline constexpr NativeHash kClearLookAtNative = 0x0F804F1DB19B9689;

// Straight to the point at the movement rate, for at most timeMs.
void goStraightTo(int32_t ped, Vector3 point, float rate, int32_t timeMs);
void turnToPoint(int32_t ped, Vector3 point, int32_t timeMs);
void turnToEntity(int32_t ped, int32_t entity, int32_t timeMs);
// Stops whatever the ped does at once.
void clearTasks(int32_t ped);
void clearLookAt(int32_t ped);

}  // namespace bm
