#include "behavior/ped_orders.h"

#include "host/host_api.h"
#include "world/stopwatch.h"

namespace bm {

void goStraightTo(int32_t ped, Vector3 point, float rate, int32_t timeMs) {
  invoke(kGoStraightToPointNative, ped, point.x, point.y, point.z, rate, timeMs, 1.0f, 0, 0.0f);
}

void turnToPoint(int32_t ped, Vector3 point, int32_t timeMs) {
  invoke(kTurnToPointNative, ped, point.x, point.y, point.z, timeMs);
}

void turnToEntity(int32_t ped, int32_t entity, int32_t timeMs) {
  invoke(kTurnToEntityNative, ped, entity, timeMs, 0.0f, 0.0f, 0.0f);
}

void clearTasks(int32_t ped) {
  invoke(kClearTasksNative, ped, 1, 1);
}

void clearLookAt(int32_t ped) {
  invoke(kClearLookAtNative, ped);
}

void playAnimation(int32_t ped, const char* clip, const char* dictionary, int32_t durationMs,
                   float blendIn, float blendOut, int32_t flags) {
  if (!invoke<bool>(kAnimDictLoadedNative, dictionary)) {
    invoke(kRequestAnimDictNative, dictionary);
  }
  Stopwatch load;
  load.start();
  for (;;) {
    if (invoke<bool>(kAnimDictLoadedNative, dictionary)) {
      break;
    }
    if (load.elapsedSeconds() > 1) {
      break;
    }
    invoke(kRequestAnimDictNative, dictionary);
    host::scriptWait(kAnimationLoadStepMs);
  }
  // The dictionary comes before the clip, the duration after the blends.
  invoke(kPlayAnimationNative, ped, dictionary, clip, blendIn, blendOut, durationMs, flags, 0.0f, 0,
         0, 0, 0, 0);
}

}  // namespace bm
