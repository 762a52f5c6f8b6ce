// The game's on-screen keyboard, through which the plug-in asks the player
// for text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/native.h"

namespace bm {

inline constexpr int32_t kKeyboardConfirmed = 1;

// Opens the on-screen keyboard and waits, one frame per poll, until the
// player closes it. The confirmed text, copied: the game's text is valid
// only in the frame in which the keyboard reported it. None when the player
// cancelled or the game gave no text.
std::optional<std::string> readTextInput(const char* title, const char* description,
                                         const char* initial, int32_t maxLength);

}  // namespace bm
