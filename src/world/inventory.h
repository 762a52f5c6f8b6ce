// Taking items out of a ped's inventory, with the game's feed notification
// when the player's satchel loses something.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

inline constexpr int32_t kFeedNotificationMs = 450;

// Removes quantity of the item from the ped's inventory; for the player,
// with notify set, shows the item's picture (icon from the texture
// dictionary, or the item itself when icon is 0) in the feed notification.
void removeInventoryItem(int32_t ped, uint32_t item, int32_t quantity, const char* dictionary,
                         uint32_t icon, bool notify);

}  // namespace bm
