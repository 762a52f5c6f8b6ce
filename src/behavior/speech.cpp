#include "behavior/speech.h"

#include "host/host_api.h"
#include "host/messages.h"
#include "world/stopwatch.h"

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

std::optional<std::string> readTextInput(const char* title, const char* description,
                                         const char* initial, int32_t maxLength) {
  const GameText descriptionText = literalText(description);
  const GameText titleText = literalText(title);
  invoke(kOpenKeyboardNative, 1, titleText, descriptionText, initial, "", "", "", maxLength);
  std::optional<std::string> entered;
  for (;;) {
    const int32_t status = invoke<int32_t>(kKeyboardStatusNative);
    // The game's text is only valid in the frame in which the keyboard
    // reported the confirmation, so it is copied before the yield.
    if (status == kKeyboardConfirmed) {
      const char* text = invoke<const char*>(kKeyboardResultNative);
      if (text != nullptr) {
        entered = std::string(text);
      }
    }
    host::scriptWait(0);
    if (status != 0) {
      return entered;
    }
  }
}

}  // namespace bm
