// Natives of the simulated game, registered by hash. A native of the
// catalogue is registered under the catalogue's name and argument count;
// the host checks the count on every call.
#pragma once

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "host/native_catalogue.h"

namespace sim {

using Hash = uint64_t;
namespace native = bm::native;

// A hash as faults name it: 0x and sixteen upper-case hex digits.
inline std::string hexHash(Hash hash) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, hash);
  return text;
}

// A text pointer kept in a 64-bit slot of a record the plug-in hands over.
// The empty asm hides where the pointer came from: gcc 12 at -O1 and up
// takes an integer read from a local array and cast to a pointer for a
// pointer into that array, bounds strlen by what is left of it, and so
// copied a longer text into a string's inline buffer.
inline const char* textInSlot(uint64_t slot) {
  auto text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
#if defined(__GNUC__)
  asm("" : "+r"(text));
#endif
  return text;
}

class NativeArgs {
 public:
  NativeArgs(const uint64_t* slots, std::size_t count) : slots_(slots), count_(count) {}

  std::size_t count() const { return count_; }
  uint64_t raw(std::size_t i) const { return slots_[i]; }
  int32_t i32(std::size_t i) const {
    return static_cast<int32_t>(static_cast<uint32_t>(slots_[i]));
  }
  uint32_t u32(std::size_t i) const { return static_cast<uint32_t>(slots_[i]); }
  bool flag(std::size_t i) const { return u32(i) != 0; }
  float f32(std::size_t i) const { return std::bit_cast<float>(u32(i)); }
  template <class T>
  T* pointer(std::size_t i) const {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(slots_[i]));
  }
  const char* text(std::size_t i) const { return textInSlot(slots_[i]); }

 private:
  const uint64_t* slots_;
  std::size_t count_;
};

// The result slots handed back to the plug-in; a position fills three.
struct NativeResult {
  uint64_t slots[4] = {};

  void setInt(int32_t v) { slots[0] = static_cast<uint32_t>(v); }
  void setUnsigned(uint32_t v) { slots[0] = v; }
  void setBool(bool v) { slots[0] = v ? 1 : 0; }
  void setFloat(float v) { slots[0] = std::bit_cast<uint32_t>(v); }
  void set64(uint64_t v) { slots[0] = v; }
  void setVector(float x, float y, float z) {
    slots[0] = std::bit_cast<uint32_t>(x);
    slots[1] = std::bit_cast<uint32_t>(y);
    slots[2] = std::bit_cast<uint32_t>(z);
  }
};

using NativeHandler = std::function<void(const NativeArgs&, NativeResult&)>;

// Thrown by a handler that is called in a form the game rejects (a wrong
// argument value, an order in the wrong state). The host catches it before
// it can reach the plug-in and raises a fault naming the native.
class NativeFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NativeEntry {
  std::string name;
  std::size_t argCount = 0;
  // More than argCount only for natives whose later arguments are optional.
  std::size_t maxArgCount = 0;
  NativeHandler handler;
};

class NativeTable {
 public:
  // Registering a hash twice replaces the handler, so a test can override one.
  void add(Hash hash, NativeHandler handler) {
    const native::CatalogueEntry& entry = catalogued(hash, false);
    put(hash, entry.name, entry.argCount, entry.argCount, std::move(handler));
  }
  // A variadic native of the catalogue, taken with between minArgs and
  // maxArgs arguments, as the game's text builders are.
  void addRange(Hash hash, std::size_t minArgs, std::size_t maxArgs, NativeHandler handler) {
    const native::CatalogueEntry& entry = catalogued(hash, true);
    if (minArgs < entry.argCount || maxArgs < minArgs) {
      throw std::logic_error(std::string(entry.name) + " takes at least " +
                             std::to_string(entry.argCount) + " arguments");
    }
    put(hash, entry.name, minArgs, maxArgs, std::move(handler));
  }
  // A native of a test's own, outside the catalogue.
  void addUncatalogued(Hash hash, std::string name, std::size_t argCount, NativeHandler handler) {
    if (native::findInCatalogue(hash) != nullptr) {
      throw std::logic_error(name + " is in the catalogue: register it by its hash alone");
    }
    put(hash, std::move(name), argCount, argCount, std::move(handler));
  }
  std::size_t size() const { return entries_.size(); }
  const NativeEntry* find(Hash hash) const {
    auto it = entries_.find(hash);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  static const native::CatalogueEntry& catalogued(Hash hash, bool variadic) {
    const native::CatalogueEntry* entry = native::findInCatalogue(hash);
    if (entry == nullptr || entry->variadic != variadic) {
      throw std::logic_error(hexHash(hash) + (entry == nullptr ? " is not in the catalogue"
                                              : variadic       ? " is not variadic in the catalogue"
                                                               : " is variadic in the catalogue"));
    }
    return *entry;
  }
  void put(Hash hash, std::string name, std::size_t minArgs, std::size_t maxArgs,
           NativeHandler handler) {
    entries_[hash] = NativeEntry{std::move(name), minArgs, maxArgs, std::move(handler)};
  }

  std::unordered_map<Hash, NativeEntry> entries_;
};

}  // namespace sim
