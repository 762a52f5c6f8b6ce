// The game's interaction prompts as the plug-in registered and released
// them, the prompt groups of entities, and the player's input on each
// prompt; with the natives that answer for them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

enum class PromptRegistration { None, Standard, Hold, ModeThree };

// A span of frames [from, until) in which the player's input answers yes.
struct FrameWindow {
  uint64_t from = 0;
  uint64_t until = 0;
  bool contains(uint64_t frame) const { return frame >= from && frame < until; }
};

struct SimPrompt {
  int32_t handle = 0;
  uint32_t control = 0;
  std::string label;
  int32_t group = 0;
  int32_t groupTab = 0;
  PromptRegistration registration = PromptRegistration::None;
  int32_t holdTimeMs = 0;
  std::map<int32_t, int32_t> attributes;
  bool registrationEnded = false;
  // As the game last received them. Nobody knows what the game holds for a
  // prompt the script never pushed a state to, so the sim takes the least
  // convenient answer: neither enabled nor visible, and it cannot be
  // completed until it has been both at once.
  bool enabled = false;
  bool visible = false;
  bool everUsable = false;
  int statePushes = 0;

  // The player's input, set by a test. Once the prompt has been shown and
  // enabled, the game keeps answering completed for as long as the input
  // lasts, whether or not the prompt is shown now: the plug-in's own rule
  // keeps hidden prompts from firing. A hold completes
  // only once the control has been down for the registered hold time, so a
  // tap (one frame) never completes a hold prompt.
  bool pressed = false;
  bool modeThreeCompleted = false;
  FrameWindow pressWindow;
  FrameWindow holdWindow;  // the frames in which the control is held down

  bool holdCompletedAt(uint64_t frame, uint32_t frameMs) const;
};

// Frames the control must be held for the hold time to pass.
uint64_t framesToHold(int32_t holdTimeMs, uint32_t frameMs);

struct PromptState {
  std::vector<SimPrompt> prompts;
  int32_t nextHandle = 0x3001;
  // Prompt group ids a test assigns to entities; entities not listed have none.
  std::map<int32_t, int32_t> entityGroups;
  // Calls naming a handle the game never issued.
  int unknownHandleCalls = 0;
  // Prompts released in the game, and releases of unknown handles.
  std::set<int32_t> deleted;
  int unknownDeletes = 0;

  SimPrompt* find(int32_t handle);
  const SimPrompt* find(int32_t handle) const;
  SimPrompt* withLabel(const std::string& label);

  // The player presses the prompt in the given frames, or holds its control
  // down over them (completing a hold prompt once the hold time has passed).
  void pressOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount);
  void holdOver(int32_t handle, uint64_t firstFrame, uint64_t frameCount);
};

}  // namespace sim
