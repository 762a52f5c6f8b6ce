// The player's ped handle, shared by every part that acts on the player.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

inline constexpr NativeHash kPlayerPedNative = 0x096275889B8E0EE0;

// Refreshed at start-up and at the top of every tick.
extern int32_t playerPed;

}  // namespace bm
