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

#include "host/fibonacci_hash.h"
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

// The answers `ask` remembers, in a table of sets of two slots chosen by a
// mix of the hash and the arguments: a slot holds only for the generation it
// was filled in, and forgetting starts a new generation, which empties the
// whole table at once. A third answer for a full set takes the second slot.
struct RememberedAnswer {
  uint64_t generation = 0;  // 0: never filled; generations start at 1
  NativeHash hash = 0;
  uint64_t args[3] = {};
  uint64_t result[3] = {};
};

namespace native_detail {

inline constexpr std::size_t kRememberedSets = 128;
extern RememberedAnswer remembered[kRememberedSets][2];
extern uint64_t answerGeneration;

template <class R>
inline constexpr std::size_t kResultSlots = std::is_same_v<R, Vector3> ? 3 : 1;

// The set the answer belongs in; only the arguments the native takes count.
template <std::size_t N>
inline RememberedAnswer* setFor(NativeHash hash, const uint64_t (&args)[3]) {
  uint64_t mixed = hash;
  if constexpr (N > 0) {
    mixed ^= args[0] * kFibonacciMultiplier;
  }
  if constexpr (N > 1) {
    mixed ^= args[1] * 0xC2B2AE3D27D4EB4Full;
  }
  if constexpr (N > 2) {
    mixed ^= args[2] * 0x165667B19E3779F9ull;
  }
  static_assert(kRememberedSets == 128, "the set is the top 7 bits");
  return remembered[(mixed * 0xD6E8FEB86659FD93ull) >> 57];
}

template <std::size_t N>
inline bool holds(const RememberedAnswer& slot, NativeHash hash, const uint64_t (&args)[3]) {
  bool same = slot.generation == answerGeneration && slot.hash == hash;
  for (std::size_t i = 0; i < N; ++i) {
    same = same && slot.args[i] == args[i];
  }
  return same;
}

// The rest of `ask`, out of line so that a remembered answer costs only the
// look at the first slot: the second slot, else the game, whose answer takes
// a slot free in this generation (else the second).
template <std::size_t N, std::size_t ResultSlots>
[[gnu::noinline]] const uint64_t* askGame(RememberedAnswer* set, NativeHash hash,
                                          const uint64_t (&args)[3]) {
  if (holds<N>(set[1], hash, args)) {
    return set[1].result;
  }
  RememberedAnswer& slot = set[0].generation != answerGeneration ? set[0] : set[1];
  host::nativeInit(hash);
  for (std::size_t i = 0; i < N; ++i) {
    host::nativePush64(args[i]);
  }
  std::memcpy(slot.result, host::nativeCall(), ResultSlots * sizeof(uint64_t));
  slot.generation = answerGeneration;
  slot.hash = hash;
  std::memcpy(slot.args, args, N * sizeof(uint64_t));
  return slot.result;
}

}  // namespace native_detail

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
  constexpr std::size_t kArgs = sizeof...(Args);
  RememberedAnswer* set = native_detail::setFor<kArgs>(hash, key);
  if (native_detail::holds<kArgs>(set[0], hash, key)) {
    return native_detail::decodeResult<R>(set[0].result);
  }
  return native_detail::decodeResult<R>(
      native_detail::askGame<kArgs, native_detail::kResultSlots<R>>(set, hash, key));
}

}  // namespace bm
