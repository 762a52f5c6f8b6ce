// The dog's own reactions: it joins the player's fights, waits outside when
// the player goes indoors, and at an interval looks for predators and
// snakes near the player, going for those that come close and warning of
// the others.
#pragma once

#include <cstdint>

namespace bm {

// updateDangerAwareness, declared with the manager, is defined beside these.
inline constexpr int32_t kGrowlWarningMs = 10000;
inline constexpr int32_t kBarkWarningMs = 6000;

}  // namespace bm
