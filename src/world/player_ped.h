// The player's ped handle, shared by every part that acts on the player.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

// Refreshed at start-up and at the top of every tick.
extern int32_t playerPed;

}  // namespace bm
