// The multiplier of Fibonacci hashing (2^64 divided by the golden ratio): it
// spreads nearby keys, such as handles or addresses, over a table's slots.
#pragma once

#include <cstdint>

namespace bm {

inline constexpr uint64_t kFibonacciMultiplier = 0x9E3779B97F4A7C15ull;

}  // namespace bm
