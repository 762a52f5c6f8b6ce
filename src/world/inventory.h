// Taking items out of a ped's inventory, with the game's feed notification
// when the player's satchel loses something.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

inline constexpr NativeHash kPedInventoryNative = 0x13D234A2A3F66E63;
inline constexpr NativeHash kRemoveInventoryItemNative = 0xB4158C8C9A3B5DCE;
// The same text builder as the literal text, given (0, item hash).
inline constexpr NativeHash kItemTextNative = 0xFA925AC00EB830B9;
inline constexpr NativeHash kItemFeedNotificationNative = 0xB249EBCB30DD88E0;

inline constexpr int32_t kFeedNotificationMs = 450;

// Removes quantity of the item from the ped's inventory; for the player,
// with notify set, shows the item's picture (icon from the texture
// dictionary, or the item itself when icon is 0) in the feed notification.
void removeInventoryItem(int32_t ped, uint32_t item, int32_t quantity, const char* dictionary,
                         uint32_t icon, bool notify);

}  // namespace bm
