/*
 * Looks prompts up by handle or label and turns a player's press or hold into frame windows from
 * which completion is computed.
 */
#include "sim/prompt_state.h"

namespace sim {

// Rounds up, so a started frame counts whole: 1000 ms at 16 ms gives 1015 / 16 = 63 frames, since
// 62 would cover just 992 ms.
uint64_t framesToHold(int32_t holdTimeMs, uint32_t frameMs) {
  if (holdTimeMs <= 0 || frameMs == 0) {
    return 1;
  }
  return (static_cast<uint64_t>(holdTimeMs) + frameMs - 1) / frameMs;
}

// The control counts as down through the whole of each frame it is held in.
bool SimPrompt::holdCompletedAt(uint64_t frame, uint32_t frameMs) const {
  // The window test comes first because frame - from is unsigned and would wrap for a frame before
  // the window.
  return holdWindow.contains(frame) &&
         frame - holdWindow.from + 1 >= framesToHold(holdTimeMs, frameMs);
}

SimPrompt* PromptState::find(int32_t handle) {
  for (SimPrompt& prompt : prompts) {
    if (prompt.handle == handle) {
      return &prompt;
    }
  }
  return nullptr;
}

const SimPrompt* PromptState::find(int32_t handle) const {
  return const_cast<PromptState*>(this)->find(handle);
}

// With duplicate labels the oldest prompt wins.
SimPrompt* PromptState::withLabel(const std::string& label) {
  for (SimPrompt& prompt : prompts) {
    if (prompt.label == label) {
      return &prompt;
    }
  }
  return nullptr;
}

void PromptState::pressOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount) {
  if (SimPrompt* prompt = find(handle)) {
    prompt->pressWindow = FrameWindow{firstFrame, firstFrame + frameCount};
  }
}

void PromptState::holdOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount) {
  if (SimPrompt* prompt = find(handle)) {
    prompt->holdWindow = FrameWindow{firstFrame, firstFrame + frameCount};
  }
}

}  // namespace sim
