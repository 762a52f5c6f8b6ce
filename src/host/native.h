// The typed native call: nativeInit, one nativePush64 per argument in order,
// nativeCall, and the result read before anything else touches the slot.
#pragma once

#include <bit>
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

template <class R = void, class... Args>
R invoke(NativeHash hash, Args... args) {
  host::nativeInit(hash);
  (host::nativePush64(native_detail::encodeArgument(args)), ...);
  const uint64_t* slots = host::nativeCall();
  if constexpr (!std::is_void_v<R>) {
    return native_detail::decodeResult<R>(slots);
  }
}

}  // namespace bm
