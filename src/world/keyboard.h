// The game's on-screen keyboard, through which the plug-in asks the player
// for text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/native.h"

namespace bm {

inline constexpr NativeHash kOpenKeyboardNative = 0x044131118D8DB3CD;
inline constexpr NativeHash kKeyboardStatusNative = 0x37DF360F235A3893;
inline constexpr NativeHash kKeyboardResultNative = 0xAFB4CF58A4A292B1;

inline constexpr int32_t kKeyboardConfirmed = 1;

// Opens the on-screen keyboard and waits, one frame per poll, until the
// player closes it. The confirmed text, copied: the game's text is valid
// only in the frame in which the keyboard reported it. None when the player
// cancelled or the game gave no text.
std::optional<std::string> readTextInput(const char* title, const char* description,
                                         const char* initial, int32_t maxLength);

}  // namespace bm
