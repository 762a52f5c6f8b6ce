/*
 * Each order here is one native call with fixed trailing arguments, given to the ped at once,
 * except playAnimation, which first polls for its dictionary and so can hold up the calling script
 * for many frames.
 */
#include "behavior/ped_orders.h"

#include "host/host_api.h"
#include "world/stopwatch.h"

namespace bm {

void goStraightTo(int32_t ped, Vector3 point, float rate, int32_t timeMs) {
  invoke(native::TASK_FOLLOW_NAV_MESH_TO_COORD, ped, point.x, point.y, point.z, rate, timeMs, 1.0f,
         0, 0.0f);
}

void turnToPoint(int32_t ped, Vector3 point, int32_t timeMs) {
  invoke(native::TASK_TURN_PED_TO_FACE_COORD, ped, point.x, point.y, point.z, timeMs);
}

void turnToEntity(int32_t ped, int32_t entity, int32_t timeMs) {
  invoke(native::TASK_TURN_PED_TO_FACE_ENTITY, ped, entity, timeMs, 0.0f, 0.0f, 0.0f);
}

void clearTasks(int32_t ped) {
  invoke(native::CLEAR_PED_TASKS_IMMEDIATELY, ped, 1, 1);
}

void clearLookAt(int32_t ped) {
  invoke(native::TASK_CLEAR_LOOK_AT, ped);
}

void playAnimation(int32_t ped, const char* clip, const char* dictionary, int32_t durationMs,
                   float blendIn, float blendOut, int32_t flags) {
  if (!invoke<bool>(native::HAS_ANIM_DICT_LOADED, dictionary)) {
    invoke(native::REQUEST_ANIM_DICT, dictionary);
  }
  // A dictionary that is already loaded leaves the loop on the first pass, without any wait.
  Stopwatch load;
  load.start();
  for (;;) {
    if (invoke<bool>(native::HAS_ANIM_DICT_LOADED, dictionary)) {
      break;
    }
    // This limit keeps a dictionary that never loads from holding the script in the loop forever;
    // the play order below is still given.
    if (load.elapsedSeconds() > 1) {
      break;
    }
    invoke(native::REQUEST_ANIM_DICT, dictionary);
    host::scriptWait(kAnimationLoadStepMs);
  }
  // The dictionary comes before the clip, the duration after the blends.
  invoke(native::TASK_PLAY_ANIM, ped, dictionary, clip, blendIn, blendOut, durationMs, flags, 0.0f,
         0, 0, 0, 0, 0);
}

}  // namespace bm
