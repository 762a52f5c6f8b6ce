#include "behavior/speech.h"

namespace bm {

void playScenario(int32_t ped, uint32_t scenario, int32_t durationMs, int32_t arg4, int32_t arg5,
                  float arg6, int32_t arg7) {
  invoke(kPlayScenarioNative, ped, scenario, durationMs, arg4, arg5, arg6, arg7);
}

bool isUsingScenario(int32_t ped, uint32_t scenario) {
  return invoke<int32_t>(kIsUsingScenarioNative, ped, scenario) != 0;
}

void lookAtEntity(int32_t ped, int32_t entity, int32_t durationMs) {
  invoke(kLookAtEntityNative, ped, entity, durationMs, 0, 0, 0);
}

int32_t scriptTaskStatus(int32_t ped, uint32_t task) {
  return invoke<int32_t>(kScriptTaskStatusNative, ped, task, 0);
}

void endTasks(int32_t ped) {
  invoke(kEndTasksNative, ped, 1, 1);
}

void vocalize(int32_t ped, const char* sound) {
  invoke(kVocalizeNative, ped, sound, 1);
}

int32_t openTaskSequence() {
  int32_t sequence = 0;
  invoke(kOpenTaskSequenceNative, &sequence);
  return sequence;
}

void closeTaskSequence(int32_t sequence) {
  invoke(kCloseTaskSequenceNative, sequence);
}

void performAndReleaseTaskSequence(int32_t ped, int32_t sequence) {
  invoke(kPerformTaskSequenceNative, ped, sequence);
  invoke(kReleaseTaskSequenceNative, &sequence);
}

void playSpeechLine(int32_t speaker, const char* line, uint64_t slot1Value) {
  // Integer values go in the low halves; zero-filling keeps the high halves
  // defined.
  uint64_t block[7] = {};
  block[0] = reinterpret_cast<uintptr_t>(line);
  block[1] = slot1Value;
  block[2] = 1;
  block[3] = kSpeechBlockMarker;
  block[4] = static_cast<uint32_t>(speaker);
  block[5] = 1;
  block[6] = 1;
  invoke(kPlaySpeechLineNative, speaker, block);
}

}  // namespace bm
