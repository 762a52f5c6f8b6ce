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

struct GameMemory {
  void* address = nullptr;
  uint32_t readBytes = 0;
  uint32_t writtenBytes = 0;
  uint32_t textSlots = 0;  // bit i: slot i of what is read holds a text pointer (or 0)
};

// The bit of slot `index` in GameMemory::textSlots.
constexpr uint32_t textSlot(unsigned index) {
  return 1u << index;
}

// A record the game only reads.
template <class T>
GameMemory gameReads(const T* record, uint32_t textSlots = 0) {
  return GameMemory{const_cast<T*>(record), sizeof(T), 0, textSlots};
}
// Storage the game fills (an out-parameter).
template <class T>
GameMemory gameWrites(T* storage) {
  return GameMemory{storage, 0, sizeof(T), 0};
}
// A variable the game reads and may change (a handle it clears).
template <class T>
GameMemory gameReadsAndWrites(T* variable) {
  return GameMemory{variable, sizeof(T), sizeof(T), 0};
}
// Arrays of 8-byte slots.
inline GameMemory gameReadsSlots(const uint64_t* slots, std::size_t count, uint32_t textSlots = 0) {
  return GameMemory{const_cast<uint64_t*>(slots), static_cast<uint32_t>(count * 8), 0, textSlots};
}
inline GameMemory gameWritesSlots(uint64_t* slots, std::size_t count) {
  return GameMemory{slots, 0, static_cast<uint32_t>(count * 8), 0};
}
// Any other split: the first `readBytes` are read, the first
// `writtenBytes` may be written.
inline GameMemory gameMemory(void* address, std::size_t readBytes, std::size_t writtenBytes) {
  return GameMemory{address, static_cast<uint32_t>(readBytes), static_cast<uint32_t>(writtenBytes),
                    0};
}

}  // namespace bm
