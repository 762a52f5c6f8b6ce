// The dog's sounds, the player's speech lines and the on-screen keyboard.
#include <algorithm>
#include <cstring>

#include "sim/natives.h"

namespace sim {
namespace {

constexpr uint32_t kSpeechBlockMarker = 0x67F3AB43;
constexpr int32_t kKeyboardEditing = 0;
constexpr int32_t kKeyboardConfirmed = 1;
constexpr int32_t kKeyboardCancelled = 2;
constexpr int32_t kKeyboardNotActive = 3;
constexpr const char* kStaleResult = "<keyboard result read after its frame>";

uint32_t low(uint64_t slot) {
  return static_cast<uint32_t>(slot);
}

// The game speaks a line only from a well-formed block whose speaker slot
// names the speaking ped.
bool acceptedBlock(const std::array<uint64_t, 7>& block, int32_t speaker) {
  return block[0] != 0 && low(block[2]) == 1 && low(block[3]) == kSpeechBlockMarker &&
         static_cast<int32_t>(low(block[4])) == speaker && low(block[5]) == 1 && low(block[6]) == 1;
}

void fillResult(KeyboardState& keyboard, const std::string& text) {
  keyboard.result.fill('\0');
  const std::size_t length = std::min(text.size(), keyboard.result.size() - 1);
  std::memcpy(keyboard.result.data(), text.data(), length);
}

}  // namespace

void registerSpeechNatives(NativeTable& natives, World& world) {
  natives.add(native::PLAY_ANIMAL_VOCALIZATION, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) == nullptr) {
      return;
    }
    world.activity.sounds.push_back(VocalizedSound{args.i32(0), textOr(args.text(1)), world.frame});
  });

  natives.add(
      native::PLAY_PED_AMBIENT_SPEECH_NATIVE, [&world](const NativeArgs& args, NativeResult&) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          return;
        }
        SpokenLine spoken;
        spoken.speaker = args.i32(0);
        std::memcpy(spoken.block.data(), args.pointer<const uint64_t>(1), sizeof spoken.block);
        spoken.line = textOr(textInSlot(spoken.block[0]));
        spoken.slot1 = spoken.block[1];
        spoken.frame = world.frame;
        (acceptedBlock(spoken.block, spoken.speaker) ? world.activity.speech
                                                     : world.activity.rejectedSpeech)
            .push_back(std::move(spoken));
      });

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
                if (*keyboard.closedFrame != world.frame) {
                  fillResult(keyboard, kStaleResult);
                }
                result.set64(reinterpret_cast<uintptr_t>(keyboard.result.data()));
              });
}

}  // namespace sim
