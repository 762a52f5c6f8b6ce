#include "sim/prompt_state.h"

namespace sim {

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
