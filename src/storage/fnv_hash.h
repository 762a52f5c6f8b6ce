// FNV-1a over 64 bits, a byte a step: enough to tell an edited file from
// the bytes last read or written, or one kind of log line from another.
#pragma once

#include <cstdint>

namespace bm {

inline constexpr uint64_t kFnvStart = 14695981039346656037ull;

constexpr uint64_t fnvStep(uint64_t hash, unsigned char byte) {
  return (hash ^ byte) * 1099511628211ull;
}

}  // namespace bm
