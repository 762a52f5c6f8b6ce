// Help texts and notifications. A help text posted during a tick waits in a
// single slot and is handed to the game at the start of the next tick; a
// notification is shown at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/native.h"

namespace bm {

inline constexpr std::size_t kHelpTextCapacity = 500;

// Turns plain text into the game's text value for UI natives.
GameText literalText(const char* text);

// Replaces whatever help text is pending; at most its first 500 bytes are
// kept, cut between two characters, and an empty text leaves nothing
// pending.
void postHelpText(std::string_view text, int32_t durationMs);

// A help text waits for the next tick.
bool helpTextPending();

// Shows the pending help text, if any, and empties the slot.
void drainMessages();

// Empties the slot unshown, for a script that starts again in the same
// process: nothing of its earlier run is shown.
void dropPendingHelpText();

void showNotification(const char* text);

}  // namespace bm
