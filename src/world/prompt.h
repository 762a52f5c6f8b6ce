// One of the game's interaction prompts, registered and owned by the plug-in.
// The wrapper remembers whether the prompt is enabled, shown and which
// entity's prompt group it is in, pushes that state to the game, and reduces
// the game's completion queries to one answer per poll. Nobody knows what
// the game holds for a prompt that was never pushed a state, so the first
// apply pushes both; after it, only a push that changes something is made
// (the game keeps a prompt's state until the script changes it).
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

// How long the player must hold a mode 1 or 2 prompt. The game takes the
// hold time in milliseconds: a tiny value would fire on a tap, and the
// dismiss prompt, which erases the companion's record, is a hold prompt.
inline constexpr int32_t kPromptHoldTimeMs = 1000;
inline constexpr int32_t kPromptAttribute = 18;

class Prompt {
 public:
  // Modes: 0 press, 1 hold, 2 hold reported once per hold, 3 the game's third
  // completion kind. The label is only needed while the prompt is created.
  Prompt(const char* label, uint32_t control, int32_t mode = 0);
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  // Inline, as most calls of a tick push nothing.
  void show() {
    shown_ = true;
    applyState();
  }
  void hide() {
    shown_ = false;
    applyState();
  }
  void setEnabled(bool enabled) {
    enabled_ = enabled;
    applyState();
  }
  // A prompt outranked by another on the same control in its group stays
  // off the screen, whatever its owner shows, until it is no longer.
  void setOutranked(bool outranked) {
    outranked_ = outranked;
    applyState();
  }
  // Puts the prompt in the entity's prompt group; 0 takes it out of every
  // group. An entity without a group leaves the prompt where it was.
  void setGroup(int32_t entity);
  int32_t groupEntity() const { return groupEntity_; }

  // Poll once per tick: true when the player has just completed the prompt.
  // Always false while the prompt is disabled, hidden or outranked.
  bool isCompleted() { return enabled_ && shown() && pollCompleted(); }

  int32_t handle() const { return handle_; }
  bool enabled() const { return enabled_; }
  // On the screen: shown by its owner and not outranked.
  bool shown() const { return shown_ && !outranked_; }
  // What the owner asked for, outranked or not.
  bool wantsShown() const { return shown_; }
  uint32_t control() const { return control_; }
  int32_t mode() const { return mode_; }

 private:
  // A hidden prompt is disabled in the game too, so it cannot be completed
  // unseen; showing it again restores the remembered enabled value.
  void applyState() {
    if (!statePushed_ || (shown() && enabled_) != pushedEnabled_ || shown() != pushedVisible_) {
      pushState();
    }
  }
  void pushState();
  bool pollCompleted();

  int32_t handle_ = 0;
  bool enabled_ = true;
  bool shown_ = false;
  bool outranked_ = false;
  // What the game holds, once the first apply has pushed it.
  bool statePushed_ = false;
  bool pushedEnabled_ = false;
  bool pushedVisible_ = false;
  uint32_t control_ = 0;
  int32_t groupEntity_ = 0;
  // The entity whose group the prompt was last put in (0: no group).
  int32_t pushedGroupEntity_ = 0;
  int32_t mode_ = 0;
  bool completedLatch_ = false;
};

}  // namespace bm
