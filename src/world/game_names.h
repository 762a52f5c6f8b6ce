// Names the game knows by hash, and its random source.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

inline constexpr NativeHash kHashOfNameNative = 0xFD340785ADF8CFB7;
inline constexpr NativeHash kRandomIntInRangeNative = 0xD53343AA4FB7DD28;

// The game's 32-bit hash of a model, event, control or scenario name.
inline uint32_t hashOfName(const char* name) {
  return invoke<uint32_t>(kHashOfNameNative, name);
}

// A random integer r with low <= r < high, from the game.
inline int32_t randomInRange(int32_t low, int32_t high) {
  return invoke<int32_t>(kRandomIntInRangeNative, low, high);
}

}  // namespace bm
