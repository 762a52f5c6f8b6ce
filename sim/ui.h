// What the game shows the player: text values, help texts and
// notifications.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Game text values handed out by the literal-string native. A value lives
// until the next frame starts, so a HUD that makes its texts every frame
// keeps the pool at one frame's worth; a value kept past its frame no
// longer names a text.
class TextPool {
 public:
  uint64_t add(std::string text);
  std::optional<std::string> find(uint64_t value) const;
  // The text a value names; throws NativeFault for a stale or made-up value.
  const std::string& text(uint64_t value) const;
  void newFrame();
  std::size_t size() const { return texts_.size(); }

 private:
  static constexpr uint64_t kTag = 0x7E47000000000000ull;
  std::deque<std::string> texts_;
  uint64_t generation_ = 1;
};

struct ShownHelpText {
  std::string text;
  int32_t durationMs = 0;
  uint64_t frame = 0;
};

struct ShownNotification {
  std::string text;
  uint64_t frame = 0;
};

struct UiState {
  // The game's language id, as the player chose it in the game's settings.
  int32_t language = 0;
  TextPool texts;
  std::vector<ShownHelpText> helpTexts;
  std::vector<ShownNotification> notifications;
  // The notification native is a three-step protocol; the text waits here
  // until the last step.
  std::optional<std::string> stagedNotification;
  int notificationStep = 0;
};

}  // namespace sim
