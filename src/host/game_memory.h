// A pointer to the plug-in's own memory handed to a native, with what the
// game does there: the bytes it reads from the start, the bytes it may
// write, and which 8-byte slots of what it reads hold text pointers. A text
// alone goes as a plain `const char*`; every other pointer argument is one
// of these, so a recording keeps exactly what crossed (a raw pointer does
// not compile).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bm {

// Sixteen bytes, small enough for the compiler to keep in registers, so
// that a call while not recording builds none of it but the address: a
// record the game reads is at most 65,535 bytes, and its texts lie in its
// first 16 slots.
struct GameMemory {
  void* address = nullptr;
  uint32_t writtenBytes = 0;
  uint16_t readBytes = 0;
  uint16_t textSlots = 0;  // bit i: slot i of what is read holds a text pointer (or 0)
};
static_assert(sizeof(GameMemory) == 16);

inline constexpr std::size_t kMostBytesRead = 0xFFFF;

// The bit of slot `index` (0 to 15) in GameMemory::textSlots.
constexpr uint16_t textSlot(unsigned index) {
  return static_cast<uint16_t>(1u << index);
}

// A record the game only reads.
template <class T>
GameMemory gameReads(const T* record, uint16_t textSlots = 0) {
  static_assert(sizeof(T) <= kMostBytesRead, "a record the game reads is at most 65,535 bytes");
  return GameMemory{.address = const_cast<T*>(record),
                    .writtenBytes = 0,
                    .readBytes = sizeof(T),
                    .textSlots = textSlots};
}
// Storage the game fills (an out-parameter).
template <class T>
GameMemory gameWrites(T* storage) {
  return GameMemory{.address = storage, .writtenBytes = sizeof(T), .readBytes = 0, .textSlots = 0};
}
// A variable the game reads and may change (a handle it clears).
template <class T>
GameMemory gameReadsAndWrites(T* variable) {
  static_assert(sizeof(T) <= kMostBytesRead, "a record the game reads is at most 65,535 bytes");
  return GameMemory{
      .address = variable, .writtenBytes = sizeof(T), .readBytes = sizeof(T), .textSlots = 0};
}
// A size the game reads, held to what GameMemory can say: a larger one would
// be recorded shorter, never wrap round to a few bytes.
constexpr uint16_t readSize(std::size_t bytes) {
  return static_cast<uint16_t>(bytes < kMostBytesRead ? bytes : kMostBytesRead);
}

// Arrays of 8-byte slots; the game reads at most kMostBytesRead / 8 of them.
inline GameMemory gameReadsSlots(const uint64_t* slots, std::size_t count, uint16_t textSlots = 0) {
  return GameMemory{.address = const_cast<uint64_t*>(slots),
                    .writtenBytes = 0,
                    .readBytes = readSize(count * 8),
                    .textSlots = textSlots};
}
inline GameMemory gameWritesSlots(uint64_t* slots, std::size_t count) {
  return GameMemory{.address = slots,
                    .writtenBytes = static_cast<uint32_t>(count * 8),
                    .readBytes = 0,
                    .textSlots = 0};
}
// Any other split: the first `readBytes` (at most kMostBytesRead) are read,
// the first `writtenBytes` may be written.
inline GameMemory gameMemory(void* address, std::size_t readBytes, std::size_t writtenBytes) {
  return GameMemory{.address = address,
                    .writtenBytes = static_cast<uint32_t>(writtenBytes),
                    .readBytes = readSize(readBytes),
                    .textSlots = 0};
}

}  // namespace bm
