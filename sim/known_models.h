// The models and animal types of the peds that tests, benchmarks, fuzz
// targets and the stand-in runs place in the world: one set for all of them.
#pragma once

#include <cstdint>

namespace sim {

inline constexpr uint32_t kHuskyModel = 0x8D9A9A3C;
inline constexpr uint32_t kHuskyType = 0xBD2169A5;  // one of the dog animal types
inline constexpr int32_t kHuskyMaxHealth = 300;
inline constexpr uint32_t kDeerModel = 0x423417A7;
inline constexpr uint32_t kDeerType = 0x5B3C1F3A;
inline constexpr uint32_t kCougarModel = 0x056154F7;
inline constexpr uint32_t kCougarType = 0x1B2D3C4E;
inline constexpr uint32_t kRattlesnakeModel = 0x2ED4EE6F;
inline constexpr uint32_t kRattlesnakeType = 0xE115A1C3;  // one of the snake animal types
inline constexpr uint32_t kManModel = 0x6B6C2A1F;

}  // namespace sim
