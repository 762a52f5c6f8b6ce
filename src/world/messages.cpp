/*
 * Keeps one help text waiting between ticks and posts it through the game's feed, while
 * notifications bypass that slot. The first byte of the stored text doubles as the pending flag,
 * so an empty post, a drain and a drop all end in the same state, and the leftover duration is
 * then ignored.
 */
#include "world/messages.h"

#include <cstring>

#include "storage/utf8.h"

namespace bm {
namespace {

struct HelpText {
  char text[kHelpTextCapacity + 1] = {};
  int32_t durationMs = 0;
};

HelpText pendingHelpText;

// The game reads four 8-byte slots from each record, as its own scripts pass
// them; anything smaller would let the native read past the end.
struct HelpDisplayRecord {
  int32_t durationMs;
  int32_t pad0;
  uint64_t reserved[3];
};
struct HelpTextRecord {
  int32_t first;
  int32_t pad0;
  uint64_t text;
  uint64_t reserved[2];
};
static_assert(sizeof(HelpDisplayRecord) == 32 && sizeof(HelpTextRecord) == 32);

}  // namespace

GameText literalText(const char* text) {
  return invoke<GameText>(native::VAR_STRING, 10, "LITERAL_STRING", text);
}

void postHelpText(std::string_view text, int32_t durationMs) {
  // The buffer has one byte beyond the capacity for the NUL. A two-byte character starting at
  // index 499 of a longer text is dropped whole, giving length 499.
  const std::size_t length = utf8CutLength(text, kHelpTextCapacity);
  std::memcpy(pendingHelpText.text, text.data(), length);
  pendingHelpText.text[length] = '\0';
  pendingHelpText.durationMs = durationMs;
}

bool helpTextPending() {
  return pendingHelpText.text[0] != '\0';
}

void drainMessages() {
  if (pendingHelpText.text[0] == '\0') {
    return;
  }
  HelpDisplayRecord display{};
  HelpTextRecord textRecord{};
  display.durationMs = pendingHelpText.durationMs;
  textRecord.first = 0;
  textRecord.text = literalText(pendingHelpText.text).value;
  invoke(native::_UI_FEED_POST_HELP_TEXT, gameReads(&display), gameReads(&textRecord), 1);
  // Cleared after the text value is built from this buffer; otherwise the next drain would post it
  // again.
  pendingHelpText.text[0] = '\0';
}

void dropPendingHelpText() {
  pendingHelpText.text[0] = '\0';
}

void showNotification(const char* text) {
  const GameText value = literalText(text);
  invoke(native::_UILOG_SET_CACHED_OBJECTIVE, value);
  invoke(native::_UILOG_PRINT_CACHED_OBJECTIVE);
  invoke(native::_UILOG_CLEAR_CACHED_OBJECTIVE);
}

}  // namespace bm
