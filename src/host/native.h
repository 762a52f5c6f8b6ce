// The typed native call: nativeInit, one nativePush64 per argument in order,
// nativeCall, and the result read before anything else touches the slot.
// Queries asked many times a tick go through `ask`, which remembers the
// answer until the world may have changed: until the next call whose result
// the plug-in does not read (every order and every state push is one), the
// next wait, or the next tick.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/host_api.h"
#include "host/native_catalogue.h"
#include "host/vector3.h"

namespace bm {

using NativeHash = uint64_t;

// A game text value (the 64-bit result of the literal-string native).
struct GameText {
  uint64_t value = 0;
};

// Integers are zero-extended by default, as most natives expect; wrap one in
// this to push it sign-extended instead.
struct SignExtended {
  int64_t value;
};
inline SignExtended signExtended(int32_t value) {
  return SignExtended{value};
}

namespace native_detail {

template <class>
inline constexpr bool kUnsupported = false;

template <class T>
uint64_t encodeArgument(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? 1u : 0u;
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<uint32_t>(value);
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return 0;
  } else if constexpr (std::is_same_v<T, SignExtended>) {
    return static_cast<uint64_t>(value.value);
  } else if constexpr (std::is_same_v<T, GameText>) {
    return value.value;
  } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
    return static_cast<std::make_unsigned_t<T>>(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8) {
    return value;
  } else {
    static_assert(kUnsupported<T>, "no native encoding for this argument type");
  }
}

template <class R>
R decodeResult(const uint64_t* slots) {
  if constexpr (std::is_same_v<R, bool>) {
    return static_cast<uint32_t>(slots[0]) != 0;
  } else if constexpr (std::is_same_v<R, float>) {
    return std::bit_cast<float>(static_cast<uint32_t>(slots[0]));
  } else if constexpr (std::is_same_v<R, Vector3>) {
    Vector3 v;
    std::memcpy(static_cast<void*>(&v), slots, sizeof v);
    return v;
  } else if constexpr (std::is_same_v<R, GameText>) {
    return GameText{slots[0]};
  } else if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(static_cast<uintptr_t>(slots[0]));
  } else if constexpr (std::is_integral_v<R> && sizeof(R) == 4) {
    return static_cast<R>(static_cast<uint32_t>(slots[0]));
  } else if constexpr (std::is_integral_v<R> && std::is_unsigned_v<R> && sizeof(R) == 8) {
    return slots[0];
  } else {
    static_assert(kUnsupported<R>, "no native decoding for this result type");
  }
}

}  // namespace native_detail

// The answers `ask` remembers, in a small open-addressed table: a slot
// holds only for the generation it was filled in, and forgetting starts a
// new generation, which empties the whole table at once.
struct RememberedAnswer {
  uint64_t generation = 0;  // 0: never filled; generations start at 1
  NativeHash hash = 0;
  uint64_t args[3] = {};
  uint64_t result[3] = {};
};

namespace native_detail {

inline constexpr std::size_t kRememberedSlots = 64;
extern RememberedAnswer remembered[kRememberedSlots];
extern uint64_t answerGeneration;

template <class R>
inline constexpr std::size_t kResultSlots = std::is_same_v<R, Vector3> ? 3 : 1;

// The slot that holds the answer, or the free one where it goes; null when
// this generation has filled every slot.
inline RememberedAnswer* slotFor(NativeHash hash, const uint64_t (&args)[3]) {
  const uint64_t mixed =
      (hash ^ (args[0] * 0x9E3779B97F4A7C15ull) ^ (args[1] * 0xC2B2AE3D27D4EB4Full) ^ args[2]) *
      0xD6E8FEB86659FD93ull;
  std::size_t index = static_cast<std::size_t>(mixed >> 58);
  for (std::size_t probe = 0; probe < kRememberedSlots; ++probe) {
    RememberedAnswer& slot = remembered[index];
    if (slot.generation != answerGeneration ||
        (slot.hash == hash && slot.args[0] == args[0] && slot.args[1] == args[1] &&
         slot.args[2] == args[2])) {
      return &slot;
    }
    index = (index + 1) % kRememberedSlots;
  }
  return nullptr;
}

}  // namespace native_detail

static_assert(native_detail::kRememberedSlots == 64, "slotFor takes the top 6 bits");

// Every remembered answer is asked again from now on.
inline void forgetAnswers() {
  ++native_detail::answerGeneration;
}

// A call that reads no result may change what any query answers: it is an
// order or a state push; so it forgets the remembered answers. Use
// invokeOnScreen for what only puts this frame's picture on the screen.
template <class R = void, class... Args>
R invoke(NativeHash hash, Args... args) {
  if constexpr (std::is_void_v<R>) {
    forgetAnswers();
  }
  host::nativeInit(hash);
  (host::nativePush64(native_detail::encodeArgument(args)), ...);
  const uint64_t* slots = host::nativeCall();
  if constexpr (!std::is_void_v<R>) {
    return native_detail::decodeResult<R>(slots);
  }
}

// A native that only draws or shows this frame's HUD: it changes nothing a
// query answers, so the remembered answers stay.
template <class... Args>
void invokeOnScreen(NativeHash hash, Args... args) {
  host::nativeInit(hash);
  (host::nativePush64(native_detail::encodeArgument(args)), ...);
  host::nativeCall();
}

// An answer the plug-in works out from queries that ask cannot remember (an
// out-parameter's, say), kept for as long as ask's answers are.
template <class T>
struct RememberedValue {
  uint64_t generation = 0;
  T value{};
  bool holds() const { return generation == native_detail::answerGeneration; }
  void remember(T answer) {
    value = answer;
    generation = native_detail::answerGeneration;
  }
};

// A query whose answer depends only on the world and its arguments (at most
// three, none a pointer), asked once until the answers are forgotten.
template <class R, class... Args>
R ask(NativeHash hash, Args... args) {
  static_assert(!std::is_void_v<R>, "ask is for queries");
  static_assert(sizeof...(Args) <= 3, "remembered with at most three arguments");
  static_assert((!std::is_pointer_v<Args> && ...), "a pointer names no fixed answer");
  uint64_t key[3] = {};
  [[maybe_unused]] std::size_t next = 0;
  ((key[next++] = native_detail::encodeArgument(args)), ...);
  RememberedAnswer* slot = native_detail::slotFor(hash, key);
  if (slot != nullptr && slot->generation == native_detail::answerGeneration) {
    return native_detail::decodeResult<R>(slot->result);
  }
  host::nativeInit(hash);
  (host::nativePush64(native_detail::encodeArgument(args)), ...);
  const uint64_t* slots = host::nativeCall();
  if (slot == nullptr) {
    return native_detail::decodeResult<R>(slots);
  }
  std::memcpy(slot->result, slots, native_detail::kResultSlots<R> * sizeof(uint64_t));
  slot->generation = native_detail::answerGeneration;
  slot->hash = hash;
  std::memcpy(slot->args, key, sizeof slot->args);
  return native_detail::decodeResult<R>(slot->result);
}

}  // namespace bm
