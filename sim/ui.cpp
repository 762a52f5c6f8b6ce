/*
 * Answers the natives that make texts and show them, and records in the world what the player
 * would see. A script first makes a text and gets a 64-bit value for it, then passes that value to
 * a help text or notification native. That native looks the value up in the pool and keeps its own
 * copy of the string, so the records outlast the frame the value was made in.
 */
#include "sim/ui.h"

#include <cstring>
#include <utility>

#include "sim/natives.h"

namespace sim {

// A value is the tag, the generation (the frame it was made in) and the
// index within that frame's texts.
uint64_t TextPool::add(std::string text) {
  texts_.push_back(std::move(text));
  // The size after the push is the index, so indexes start at 1 and 0 never names a text. The
  // generation takes bits 24 to 47: the first text of generation 1 is 0x7E47000001000001.
  return kTag | ((generation_ & 0xFFFFFFu) << 24) | texts_.size();
}

std::optional<std::string> TextPool::find(uint64_t value) const {
  if ((value & 0xFFFF000000000000ull) != kTag ||
      ((value >> 24) & 0xFFFFFFu) != (generation_ & 0xFFFFFFu)) {
    return std::nullopt;
  }
  const uint64_t index = value & 0xFFFFFFull;
  if (index == 0 || index > texts_.size()) {
    return std::nullopt;
  }
  return texts_[index - 1];
}

const std::string& TextPool::text(uint64_t value) const {
  if (!find(value)) {
    throw NativeFault("the text value is stale or was never made");
  }
  return texts_[(value & 0xFFFFFFull) - 1];
}

// Moving the generation on is what makes old values stale; without it, last frame's first value
// would name this frame's first text.
void TextPool::newFrame() {
  texts_.clear();
  ++generation_;
}

void registerUiNatives(NativeTable& natives, World& world) {
  natives.add(native::GET_CURRENT_LANGUAGE, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.ui.language);
  });

  // (10, "LITERAL_STRING", text) makes a text of plain text; (0, item hash)
  // the display name of an inventory item.
  natives.addRange(native::VAR_STRING, 2, 3,
                   [&world](const NativeArgs& args, NativeResult& result) {
                     if (args.count() == 2) {
                       if (args.i32(0) != 0) {
                         // Zero carries no tag, so find refuses it and showing it raises
                         // NativeFault.
                         result.set64(0);
                         return;
                       }
                       result.set64(world.ui.texts.add(world.inventories.label(args.u32(1))));
                       return;
                     }
                     const char* kind = args.text(1);
                     const char* text = args.text(2);
                     if (args.i32(0) != 10 || kind == nullptr ||
                         std::strcmp(kind, "LITERAL_STRING") != 0 || text == nullptr) {
                       result.set64(0);
                       return;
                     }
                     result.set64(world.ui.texts.add(text));
                   });

  // The game reads four 8-byte slots from both records.
  natives.add(native::_UI_FEED_POST_HELP_TEXT, [&world](const NativeArgs& args, NativeResult&) {
    uint64_t display[4];
    uint64_t text[4];
    std::memcpy(display, args.pointer<const void>(0), sizeof display);
    std::memcpy(text, args.pointer<const void>(1), sizeof text);
    ShownHelpText shown;
    shown.durationMs = static_cast<int32_t>(static_cast<uint32_t>(display[0]));
    // The lookup throws on a stale value before anything is pushed, so a failed call leaves no
    // half-filled record.
    shown.text = world.ui.texts.text(text[1]);
    shown.frame = world.frame;
    world.ui.helpTexts.push_back(std::move(shown));
  });

  natives.add(native::_UILOG_SET_CACHED_OBJECTIVE, [&world](const NativeArgs& args, NativeResult&) {
    world.ui.stagedNotification = world.ui.texts.text(args.raw(0));
    world.ui.notificationStep = 1;
  });
  natives.add(native::_UILOG_PRINT_CACHED_OBJECTIVE, [&world](const NativeArgs&, NativeResult&) {
    // Printing counts only straight after a set; a second print, or one with nothing set, changes
    // nothing.
    if (world.ui.notificationStep == 1) {
      world.ui.notificationStep = 2;
    }
  });
  natives.add(native::_UILOG_CLEAR_CACHED_OBJECTIVE, [&world](const NativeArgs&, NativeResult&) {
    // The notification is recorded only if set and print both came before. Set followed by clear
    // drops the text, and either way the protocol starts over.
    if (world.ui.notificationStep == 2 && world.ui.stagedNotification) {
      world.ui.notifications.push_back(
          ShownNotification{*world.ui.stagedNotification, world.frame});
    }
    world.ui.stagedNotification.reset();
    world.ui.notificationStep = 0;
  });
}

}  // namespace sim
