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

// Counts every prompt made or given up and every change of what an owner
// shows or of the group a prompt is put in, so a step over several prompts
// can tell that nothing changed since it last looked.
inline uint32_t promptLayoutChanges = 0;

class Prompt {
 public:
  // Modes: 0 press, 1 hold, 2 hold reported once per hold, 3 the game's third
  // completion kind. The label is only needed while the prompt is created.
  Prompt(const char* label, uint32_t control, int32_t mode = 0);
  ~Prompt() { ++promptLayoutChanges; }
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  // Inline, as most calls of a tick push nothing.
  void show() {
    if ((asked_ & kShown) == 0) {
      asked_ |= kShown;
      ++promptLayoutChanges;
    }
    applyState();
  }
  void hide() {
    if ((asked_ & kShown) != 0) {
      asked_ = static_cast<uint8_t>(asked_ & ~kShown);
      ++promptLayoutChanges;
    }
    applyState();
  }
  void setEnabled(bool enabled) {
    asked_ = static_cast<uint8_t>(enabled ? asked_ | kEnabled : asked_ & ~kEnabled);
    applyState();
  }
  // A prompt outranked by another on the same control in its group stays
  // off the screen, whatever its owner shows, until it is no longer.
  void setOutranked(bool outranked) {
    asked_ = static_cast<uint8_t>(outranked ? asked_ | kOutranked : asked_ & ~kOutranked);
    applyState();
  }
  // Puts the prompt in the entity's prompt group; 0 takes it out of every
  // group. An entity without a group leaves the prompt where it was.
  void setGroup(int32_t entity);
  int32_t groupEntity() const { return groupEntity_; }

  // Poll once per tick: true when the player has just completed the prompt.
  // Always false while the prompt is disabled, hidden or outranked.
  bool isCompleted() { return kInGame[asked_] == (kVisible | kUsable) && pollCompleted(); }

  int32_t handle() const { return handle_; }
  bool enabled() const { return (asked_ & kEnabled) != 0; }
  // On the screen: shown by its owner and not outranked.
  bool shown() const { return (kInGame[asked_] & kVisible) != 0; }
  // What the owner asked for, outranked or not.
  bool wantsShown() const { return (asked_ & kShown) != 0; }
  uint32_t control() const { return control_; }
  int32_t mode() const { return mode_; }

 private:
  // What the owner asks for, as bits.
  static constexpr uint8_t kShown = 1;
  static constexpr uint8_t kEnabled = 2;
  static constexpr uint8_t kOutranked = 4;
  // What the game is given, as bits: visible while shown and not
  // outranked, and enabled only while visible. A hidden prompt is disabled
  // in the game too, so it cannot be completed unseen; showing it again
  // restores the remembered enabled value.
  static constexpr uint8_t kVisible = 1;
  static constexpr uint8_t kUsable = 2;
  static constexpr uint8_t kInGame[8] = {0, kVisible, 0, kVisible | kUsable, 0, 0, 0, 0};
  static constexpr uint8_t kNeverPushed = 0xFF;

  void applyState() {
    if (kInGame[asked_] != pushed_) {
      pushState();
    }
  }
  void pushState();
  bool pollCompleted();

  int32_t handle_ = 0;
  uint8_t asked_ = kEnabled;
  // What the game holds, in kInGame's form; kNeverPushed until the first
  // apply.
  uint8_t pushed_ = kNeverPushed;
  uint32_t control_ = 0;
  int32_t groupEntity_ = 0;
  // The entity whose group the prompt was last put in (0: no group).
  int32_t pushedGroupEntity_ = 0;
  int32_t mode_ = 0;
  bool completedLatch_ = false;
};

}  // namespace bm
