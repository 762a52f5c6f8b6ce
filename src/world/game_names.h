// Names the game knows by hash, and its random source.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

// The game's 32-bit hash of a model, event, control or scenario name.
inline uint32_t hashOfName(const char* name) {
  return invoke<uint32_t>(native::GET_HASH_KEY, name);
}

// A random integer r with low <= r < high, from the game.
inline int32_t randomInRange(int32_t low, int32_t high) {
  return invoke<int32_t>(native::GET_RANDOM_INT_IN_RANGE, low, high);
}

}  // namespace bm
