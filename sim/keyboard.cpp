/*
 * Plays the on-screen keyboard from a scripted answer. Opening it stores the request and the frame
 * number in world.keyboard, polling decides from the frame numbers whether the player is done, and
 * the result native hands out a pointer into the buffer of that same state. The keyboard closes
 * only inside a poll, so a script that never polls never gets a result. The handlers hold the
 * world by reference, so it must outlive the native table.
 */
#include "sim/keyboard.h"

#include <algorithm>
#include <cstring>

#include "sim/natives.h"

namespace sim {
namespace {

constexpr int32_t kKeyboardEditing = 0;
constexpr int32_t kKeyboardConfirmed = 1;
constexpr int32_t kKeyboardCancelled = 2;
constexpr int32_t kKeyboardNotActive = 3;
constexpr const char* kStaleResult = "<keyboard result read after its frame>";

void fillResult(KeyboardState& keyboard, const std::string& text) {
  keyboard.result.fill('\0');
  // One byte is kept back for the terminator, so the 256-byte buffer takes at most 255 bytes of
  // text and longer text is cut.
  const std::size_t length = std::min(text.size(), keyboard.result.size() - 1);
  std::memcpy(keyboard.result.data(), text.data(), length);
}

}  // namespace

void registerKeyboardNatives(NativeTable& natives, World& world) {
  natives.add(native::DISPLAY_ONSCREEN_KEYBOARD, [&world](const NativeArgs& args, NativeResult&) {
    KeyboardState& keyboard = world.keyboard;
    keyboard.open = true;
    ++keyboard.opens;
    keyboard.kind = args.i32(0);
    keyboard.title = world.ui.texts.text(args.raw(1));
    keyboard.description = world.ui.texts.text(args.raw(2));
    keyboard.initialText = textOr(args.text(3));
    for (std::size_t i = 0; i < keyboard.extraTexts.size(); ++i) {
      keyboard.extraTexts[i] = textOr(args.text(4 + i));
    }
    keyboard.maxLength = args.i32(7);
    keyboard.openedFrame = world.frame;
    // Without this reset the next poll would still report on the previous closing and never reach
    // the new answer.
    keyboard.closedFrame.reset();
    keyboard.closedStatus = kKeyboardEditing;
  });

  natives.add(native::UPDATE_ONSCREEN_KEYBOARD, [&world](const NativeArgs&, NativeResult& result) {
    KeyboardState& keyboard = world.keyboard;
    if (keyboard.closedFrame) {
      result.setInt(*keyboard.closedFrame == world.frame ? keyboard.closedStatus
                                                         : kKeyboardNotActive);
      return;
    }
    if (!keyboard.open) {
      result.setInt(kKeyboardNotActive);
      return;
    }
    const std::optional<KeyboardAnswer>& answer = keyboard.answer;
    // Opened in frame 10 with afterFrames 1, the keyboard is still being edited in frame 10, and
    // the first poll from frame 11 on closes it.
    if (!answer ||
        world.frame < keyboard.openedFrame + static_cast<uint64_t>(answer->afterFrames)) {
      result.setInt(kKeyboardEditing);
      return;
    }
    keyboard.open = false;
    keyboard.closedFrame = world.frame;
    keyboard.closedStatus = answer->confirm ? kKeyboardConfirmed : kKeyboardCancelled;
    keyboard.awaitingYield = true;
    // A cancel leaves the typed text in the buffer too: only the
    // status tells the two apart.
    const std::size_t limit = static_cast<std::size_t>(std::max(keyboard.maxLength, 0));
    // The limit counts bytes, and a negative maxLength was raised to 0, which gives an empty text.
    fillResult(keyboard, answer->text.substr(0, limit));
    result.setInt(keyboard.closedStatus);
  });

  // The result is the game's buffer, valid only in the frame in which the
  // keyboard closed; later it holds something else. After a cancel it still
  // holds the typed text.
  natives.add(native::GET_ONSCREEN_KEYBOARD_RESULT,
              [&world](const NativeArgs&, NativeResult& result) {
                KeyboardState& keyboard = world.keyboard;
                ++keyboard.resultReads;
                if (!keyboard.closedFrame || (keyboard.answer && keyboard.answer->nullResult)) {
                  result.set64(0);
                  return;
                }
                // The marker overwrites the buffer itself, so a pointer kept from an earlier read
                // shows it too.
                if (*keyboard.closedFrame != world.frame) {
                  fillResult(keyboard, kStaleResult);
                }
                result.set64(reinterpret_cast<uintptr_t>(keyboard.result.data()));
              });
}

}  // namespace sim
