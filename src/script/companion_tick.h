// The companion's part of every tick: the game's event pass and bonding;
// with a whole companion its steps in a fixed order, each guarded on its
// own, then the HUD meter, other scripts' events and the bond's news. The
// steps are free functions over the companion's record, each declared in the
// header of its concern.
#pragma once

namespace bm {

struct CompanionManager;

// Run once per tick after playerPed is refreshed.
void onTick(CompanionManager& manager);

}  // namespace bm
