#include "behavior/speech.h"

namespace bm {

void playScenario(int32_t ped, uint32_t scenario, int32_t durationMs, int32_t arg4, int32_t arg5,
                  float arg6, int32_t arg7) {
  invoke(native::TASK_START_SCENARIO_IN_PLACE_HASH, ped, scenario, durationMs, arg4, arg5, arg6,
         arg7);
}

bool isUsingScenario(int32_t ped, uint32_t scenario) {
  return ask<int32_t, native::IS_PED_USING_SCENARIO_HASH>(ped, scenario) != 0;
}

void lookAtEntity(int32_t ped, int32_t entity, int32_t durationMs) {
  invoke(native::TASK_LOOK_AT_ENTITY, ped, entity, durationMs, 0, 0, 0);
}

int32_t scriptTaskStatus(int32_t ped, uint32_t task) {
  return ask<int32_t, native::GET_SCRIPT_TASK_STATUS>(ped, task, 0);
}

void endTasks(int32_t ped) {
  invoke(native::CLEAR_PED_TASKS, ped, 1, 1);
}

void vocalize(int32_t ped, const char* sound) {
  invoke(native::PLAY_ANIMAL_VOCALIZATION, ped, sound, 1);
}

int32_t openTaskSequence() {
  int32_t sequence = 0;
  invoke(native::OPEN_SEQUENCE_TASK, gameWrites(&sequence));
  return sequence;
}

void closeTaskSequence(int32_t sequence) {
  invoke(native::CLOSE_SEQUENCE_TASK, sequence);
}

void performAndReleaseTaskSequence(int32_t ped, int32_t sequence) {
  invoke(native::TASK_PERFORM_SEQUENCE, ped, sequence);
  invoke(native::CLEAR_SEQUENCE_TASK, gameReadsAndWrites(&sequence));
}

void playSpeechLine(int32_t speaker, const char* line, uint64_t slot1Value) {
  // The game reads eight slots of 8 bytes: speech name, voice name,
  // variation, parameter hash, listener, sync over network and two more.
  // Integer values go in the low halves; zero-filling keeps the high halves
  // and the eighth slot defined.
  uint64_t block[kSpeechBlockSlots] = {};
  block[0] = reinterpret_cast<uintptr_t>(line);
  block[1] = slot1Value;
  block[2] = 1;
  block[3] = kSpeechBlockMarker;
  block[4] = static_cast<uint32_t>(speaker);
  block[5] = 1;
  block[6] = 1;
  invoke(native::PLAY_PED_AMBIENT_SPEECH_NATIVE, speaker,
         gameReadsSlots(block, kSpeechBlockSlots, textSlot(0)));
}

}  // namespace bm
