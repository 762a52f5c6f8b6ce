#include "behavior/ped_orders.h"

#include "world/world_queries.h"

namespace bm {

int32_t sequenceProgress(int32_t ped) {
  return invoke<int32_t>(kSequenceProgressNative, ped);
}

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

bool isInInterior(int32_t ped) {
  return invoke<bool>(kInInteriorNative, ped);
}

bool isInCombat(int32_t ped) {
  return invoke<bool>(kInCombatNative, ped);
}

bool isDead(int32_t entity) {
  return invoke<bool>(kEntityDeadNative, entity);
}

}  // namespace bm
