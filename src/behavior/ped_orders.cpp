#include "behavior/ped_orders.h"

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

}  // namespace bm
