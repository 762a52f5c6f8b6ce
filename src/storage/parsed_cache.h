// Numbers parsed from the values of a text map, kept so that a value read on
// every tick is neither looked up nor converted again each time. A key's
// slots are chosen by the address of the caller's key text (a few in a row,
// so that keys whose addresses collide do not evict each other) and matched
// by its content; it holds for one generation of the map, and the map's owner
// starts a new generation with every change, so a read always sees the
// last write. Only successful conversions are kept: a bad value is
// converted, and throws, at every read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/fibonacci_hash.h"

namespace bm {

enum class NumberKind : uint8_t { Int, Float };

struct ParsedNumber {
  bool present = false;  // false: the key is absent
  int intValue = 0;
  float floatValue = 0.0f;
};

class ParsedCache {
 public:
  // The number kept for the key in this generation. With `checkValue`, the
  // value node it was read from must still hold the same text (for a map
  // whose values may be assigned in place behind its owner's back; nodes
  // are only erased in a new generation).
  const ParsedNumber* find(std::string_view key, NumberKind kind, uint64_t generation,
                           bool checkValue = false) const {
    const std::size_t first = indexOf(key, kind);
    for (std::size_t probe = 0; probe < kWays; ++probe) {
      const Slot& slot = slots_[(first + probe) % kSlots];
      if (slot.generation != generation || slot.kind != kind || slot.keySize != key.size() ||
          std::memcmp(slot.key.data(), key.data(), key.size()) != 0) {
        continue;
      }
      if (checkValue &&
          (slot.value == nullptr || slot.value->size() != slot.valueSize ||
           std::memcmp(slot.valueText.data(), slot.value->data(), slot.valueSize) != 0)) {
        return nullptr;
      }
      return &slot.number;
    }
    return nullptr;
  }

  // Keeps the number read from `value` (null: the key is absent). Keys and
  // values too long for a slot are not kept.
  void store(std::string_view key, NumberKind kind, uint64_t generation, const std::string* value,
             const ParsedNumber& number) {
    const std::size_t valueSize = value == nullptr ? 0 : value->size();
    if (key.size() > kMaxText || valueSize > kMaxText) {
      return;
    }
    // The first slot of the key's run that is free or of an old generation,
    // else the one after the last taken.
    const std::size_t first = indexOf(key, kind);
    std::size_t chosen = (first + next_++ % kWays) % kSlots;
    for (std::size_t probe = 0; probe < kWays; ++probe) {
      if (slots_[(first + probe) % kSlots].generation != generation) {
        chosen = (first + probe) % kSlots;
        break;
      }
    }
    Slot& slot = slots_[chosen];
    slot.generation = generation;
    slot.kind = kind;
    slot.keySize = static_cast<uint8_t>(key.size());
    std::memcpy(slot.key.data(), key.data(), key.size());
    slot.value = value;
    slot.valueSize = static_cast<uint8_t>(valueSize);
    if (value != nullptr) {
      std::memcpy(slot.valueText.data(), value->data(), valueSize);
    }
    slot.number = number;
  }

 private:
  static constexpr std::size_t kSlots = 128;
  static constexpr std::size_t kWays = 4;
  static constexpr std::size_t kMaxText = 47;

  struct Slot {
    uint64_t generation = 0;  // 0: empty; generations start at 1
    NumberKind kind = NumberKind::Int;
    uint8_t keySize = 0;
    uint8_t valueSize = 0;
    std::array<char, kMaxText> key{};
    std::array<char, kMaxText> valueText{};
    const std::string* value = nullptr;
    ParsedNumber number;
  };

  static std::size_t indexOf(std::string_view key, NumberKind kind) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key.data()));
    const uint64_t mixed = (address ^ static_cast<uint64_t>(kind)) * kFibonacciMultiplier;
    return static_cast<std::size_t>(mixed >> 57) % kSlots;
  }

  std::array<Slot, kSlots> slots_{};
  std::size_t next_ = 0;
};

}  // namespace bm
