// The on-screen keyboard: what the script opened it with, the player's
// scripted answer and the game's result buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// What the player will do with the next keyboard opened.
struct KeyboardAnswer {
  bool confirm = true;
  std::string text;
  int afterFrames = 1;      // frames after opening in which the keyboard closes
  bool nullResult = false;  // the game gives no text even though confirmed
};

struct KeyboardState {
  bool open = false;
  int opens = 0;
  std::string title;
  std::string description;
  std::string initialText;
  std::array<std::string, 3> extraTexts;
  int32_t maxLength = 0;
  int32_t kind = 0;
  uint64_t openedFrame = 0;
  // Without an answer the player leaves the keyboard open.
  std::optional<KeyboardAnswer> answer;
  // The frame in which the keyboard closed and its status then.
  std::optional<uint64_t> closedFrame;
  int32_t closedStatus = 0;
  int resultReads = 0;
  // Set by the closing poll; the script must yield before it calls anything
  // but the keyboard's own natives.
  bool awaitingYield = false;
  // The game's result buffer: it holds what the player typed, confirmed or
  // not, and is valid only in the frame the keyboard closed.
  std::array<char, 256> result{};
};

}  // namespace sim
