// The typed native call: nativeInit, one nativePush64 per argument in order,
// nativeCall, and the result read before anything else touches the slot.
// Queries asked many times a tick go through `ask`, which remembers the
// answer until the world may have changed: until the next call whose result
// the plug-in does not read (every order and every state push is one), the
// next wait, or the next tick. While a session is recorded every call
// goes through the recorder instead, which makes the same host calls.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "host/game_memory.h"
#include "host/host_api.h"
#include "host/native_catalogue.h"
#include "host/recorder.h"
#include "host/vector3.h"

namespace bm {

using NativeHash = uint64_t;

// A game text value (the 64-bit result of the literal-string native).
struct GameText {
  uint64_t value = 0;
};

// A text that never changes where it lies: a string literal, or one of a
// constant table (the constructor reads it at compile time, so nothing else
// compiles). The game gets its address as any text's; a session recording
// tells it from the previous tick's by that address alone.
class FixedText {
 public:
  consteval FixedText(const char* text) : text_(text), length_(lengthOf(text)) {}
  const char* text() const { return text_; }
  uint32_t length() const { return length_; }

 private:
  static consteval uint32_t lengthOf(const char* text) {
    uint32_t length = 0;
    while (text[length] != '\0') {
      ++length;
    }
    return length;
  }
  const char* text_;
  uint32_t length_;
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
inline constexpr bool kIsText = std::is_same_v<T, const char*> || std::is_same_v<T, char*>;

template <class T>
uint64_t encodeArgument(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? 1u : 0u;
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<uint32_t>(value);
  } else if constexpr (kIsText<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<T, FixedText>) {
    return reinterpret_cast<uintptr_t>(value.text());
  } else if constexpr (std::is_same_v<T, GameMemory>) {
    return reinterpret_cast<uintptr_t>(value.address);
  } else if constexpr (std::is_pointer_v<T>) {
    static_assert(kUnsupported<T>,
                  "say what the game does with the memory: gameReads, gameWrites, "
                  "gameReadsAndWrites, gameReadsSlots, gameWritesSlots or gameMemory");
    return 0;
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

// What a recording keeps of an argument and of a result.
template <class T>
constexpr uint64_t argKind() {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<uint64_t>(replay::ArgKind::Float);
  } else if constexpr (kIsText<T> || std::is_same_v<T, FixedText>) {
    return static_cast<uint64_t>(replay::ArgKind::Text);
  } else if constexpr (std::is_same_v<T, GameMemory>) {
    return static_cast<uint64_t>(replay::ArgKind::Memory);
  } else {
    return static_cast<uint64_t>(replay::ArgKind::Int);
  }
}

template <class... Args>
constexpr uint64_t argKinds() {
  uint64_t kinds = 0;
  unsigned at = 0;
  ((kinds |= argKind<Args>() << (2 * at++)), ...);
  return kinds;
}

// Bit i set for each argument i (of the first 16) that is a fixed text.
template <class... Args>
constexpr uint32_t fixedTexts() {
  uint32_t fixed = 0;
  unsigned at = 0;
  ((fixed |= (std::is_same_v<Args, FixedText> && at < 16 ? 1u << at : 0u), ++at), ...);
  return fixed;
}

template <class R>
constexpr replay::ResultKind resultKind() {
  if constexpr (std::is_void_v<R>) {
    return replay::ResultKind::None;
  } else if constexpr (std::is_same_v<R, float>) {
    return replay::ResultKind::Float;
  } else if constexpr (std::is_same_v<R, Vector3>) {
    return replay::ResultKind::Vector;
  } else if constexpr (std::is_same_v<R, const char*>) {
    return replay::ResultKind::Text;
  } else if constexpr (std::is_same_v<R, bool> || (std::is_integral_v<R> && sizeof(R) == 4)) {
    return replay::ResultKind::Word32;
  } else if constexpr (std::is_same_v<R, GameText> || std::is_same_v<R, uint64_t>) {
    return replay::ResultKind::Word64;
  } else {
    static_assert(kUnsupported<R>, "no recorded form for this result type");
    return replay::ResultKind::None;
  }
}

template <class T>
const GameMemory* memoryOf(const T& value) {
  if constexpr (std::is_same_v<T, GameMemory>) {
    return &value;
  } else {
    return nullptr;
  }
}

template <class... Args>
inline constexpr bool kNumbersOnly = ((argKind<Args>() <= 1) && ...);

// The native call from its argument slots.
template <std::size_t N>
[[gnu::always_inline]] inline const uint64_t* pushAndCall(NativeHash hash, const uint64_t* slots) {
  host::nativeInit(hash);
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (host::nativePush64(slots[K]), ...);
  }
  (std::make_index_sequence<N>());
  return host::nativeCall();
}

// A recorded call of numbers only: made as usual, then kept inline.
template <std::size_t N, replay::ResultKind RK>
[[gnu::always_inline]] inline const uint64_t* recordedNumbers(NativeHash hash,
                                                              const uint64_t* slots,
                                                              uint64_t kinds) {
  const uint64_t* result = pushAndCall<N>(hash, slots);
  recording::keepNumbers<N, RK>(hash, slots, kinds, result);
  return result;
}

// The same for ask's further answers, whose native is not known here.
template <std::size_t N, replay::ResultKind RK>
[[gnu::noinline]] const uint64_t* recordedQuery(NativeHash hash, const uint64_t* slots,
                                                uint64_t kinds) {
  return recordedNumbers<N, RK>(hash, slots, kinds);
}

// Records a query of ask's first answer, made: out of line, with no call of
// its own (so no frame), and the native a constant of its own, so that the
// usual path keeps nothing for it.
template <NativeHash Hash, std::size_t N, replay::ResultKind RK, uint64_t Kinds>
[[gnu::noinline]] void recordQuery(const uint64_t* slots, const uint64_t* result) {
  recording::keepNumbers<N, RK>(Hash, slots, Kinds, result);
}

// A recorded call of numbers and texts.
template <std::size_t N, replay::ResultKind RK, uint64_t Kinds, uint32_t Fixed>
[[gnu::always_inline]] inline const uint64_t* recordedTexts(NativeHash hash,
                                                            const uint64_t* slots) {
  const uint64_t* result = pushAndCall<N>(hash, slots);
  recording::keepTexts<N, RK, Kinds, Fixed>(hash, slots, result);
  return result;
}

template <class... Args>
inline constexpr bool kWithoutTexts = ((argKind<Args>() != 2) && ...);

template <class... Args>
inline constexpr bool kWithoutMemory = ((argKind<Args>() <= 2) && ...);

// The recorded call, out of the way of the usual one. The arguments come by
// value (none is more than 16 bytes), so that the usual path keeps none of
// them in memory for it.
template <class R, class... Args>
[[gnu::noinline]] R recordedInvoke(NativeHash hash, Args... args) {
  static_assert(sizeof...(Args) <= 32, "a recording keeps 32 arguments at most");
  constexpr std::size_t kCount = sizeof...(Args);
  const uint64_t slots[kCount == 0 ? 1 : kCount] = {encodeArgument(args)...};
  constexpr recording::CallShape kShape{argKinds<Args...>(), resultKind<R>()};
  const uint64_t* result = nullptr;
  if constexpr (kNumbersOnly<Args...> && kShape.result != replay::ResultKind::Text) {
    result = recordedNumbers<kCount, kShape.result>(hash, slots, kShape.argKinds);
  } else if constexpr (kWithoutMemory<Args...> && kShape.result != replay::ResultKind::Text) {
    result =
        recordedTexts<kCount, kShape.result, kShape.argKinds, fixedTexts<Args...>()>(hash, slots);
  } else {
    const GameMemory* memory[kCount == 0 ? 1 : kCount] = {memoryOf(args)...};
    if constexpr (kWithoutTexts<Args...> && kShape.result != replay::ResultKind::Text) {
      if (recording::writesOnly<kCount, kShape.argKinds>(memory)) {
        // Mostly an out-parameter the game fills alike each tick.
        result = pushAndCall<kCount>(hash, slots);
        recording::keepWritten<kCount, kShape.result, kShape.argKinds>(hash, slots, memory, result);
        if constexpr (!std::is_void_v<R>) {
          return decodeResult<R>(result);
        } else {
          return;
        }
      }
    }
    result = recording::call(hash, slots, kCount, memory, kShape);
  }
  if constexpr (!std::is_void_v<R>) {
    return decodeResult<R>(result);
  }
}

}  // namespace native_detail

namespace native_detail {

extern uint64_t answerGeneration;

template <class R>
inline constexpr std::size_t kResultSlots = std::is_same_v<R, Vector3> ? 3 : 1;

// How many answers of one native a generation keeps: a query without
// arguments has one; one about entities enough for a full scan of the peds
// around the player with the player, the dog and a target besides.
template <std::size_t N>
inline constexpr std::size_t kAnswersKept = N == 0 ? 1 : 48;

template <std::size_t N, std::size_t ResultSlots>
struct Answer {
  uint64_t args[N == 0 ? 1 : N];
  uint64_t result[ResultSlots];
};

// The answers of one native remembered in this generation. Most natives are
// asked about one thing a tick (the dog, the player), so the first answer
// has a place of its own; the others follow in the order they were asked,
// the oldest overwritten once all are taken. An answer holds only for the
// generation it was given in, and forgetting starts a new generation, which
// empties every native's answers at once. The record names its native and
// the call's shape, so that asking again passes neither.
template <std::size_t N, std::size_t ResultSlots>
struct AnswersOfNative {
  static constexpr uint32_t kMore = kAnswersKept<N> - 1;  // 0 without arguments
  uint64_t generation = 0;                                // the first answer's
  Answer<N, ResultSlots> first{};
  uint64_t moreGeneration = 0;
  uint32_t moreCount = 0;  // given in moreGeneration
  uint32_t oldest = 0;     // the one a new answer takes once all are given
  NativeHash hash = 0;
  recording::CallShape shape{};
  Answer<N, ResultSlots> more[kMore == 0 ? 1 : kMore]{};
};

template <NativeHash Hash, std::size_t N, std::size_t ResultSlots>
constexpr AnswersOfNative<N, ResultSlots> noAnswersOf(recording::CallShape shape) {
  AnswersOfNative<N, ResultSlots> kept;
  kept.hash = Hash;
  kept.shape = shape;
  return kept;
}

// One record per native asked, laid out by the compiler.
template <NativeHash Hash, std::size_t N, std::size_t ResultSlots, uint64_t Kinds,
          replay::ResultKind RK>
inline constinit AnswersOfNative<N, ResultSlots> answersOf =
    noAnswersOf<Hash, N, ResultSlots>(recording::CallShape{Kinds, RK});

template <std::size_t N>
inline bool sameArgs(const uint64_t* kept, const uint64_t* args) {
  bool same = true;
  for (std::size_t i = 0; i < N; ++i) {
    same = same && kept[i] == args[i];
  }
  return same;
}

// ask's further answers from the game while a session is recorded, out of
// line: the native and the shape are read from the record only here.
template <std::size_t N, std::size_t ResultSlots>
[[gnu::noinline]] const uint64_t* recordedAskAgain(const AnswersOfNative<N, ResultSlots>& kept,
                                                   const uint64_t* args) {
  const recording::CallShape shape = kept.shape;
  // ask takes no pointers: numbers only.
  return shape.result == replay::ResultKind::Vector
             ? recordedQuery<N, replay::ResultKind::Vector>(kept.hash, args, shape.argKinds)
         : shape.result == replay::ResultKind::Float
             ? recordedQuery<N, replay::ResultKind::Float>(kept.hash, args, shape.argKinds)
         : shape.result == replay::ResultKind::Word64
             ? recordedQuery<N, replay::ResultKind::Word64>(kept.hash, args, shape.argKinds)
             : recordedQuery<N, replay::ResultKind::Word32>(kept.hash, args, shape.argKinds);
}

// ask's first answer from the game: the call as usual, then, while a
// session is recorded, the record of it. The arguments lie in memory for the
// remembered answer and the native is a constant, so the usual path keeps
// nothing for the record.
template <NativeHash Hash, std::size_t N, replay::ResultKind RK, uint64_t Kinds>
[[gnu::always_inline]] inline const uint64_t* askGame(const uint64_t* args) {
  host::nativeInit(Hash);
  for (std::size_t i = 0; i < N; ++i) {
    host::nativePush64(args[i]);
  }
  const uint64_t* result = host::nativeCall();
  if (recording::on()) [[unlikely]] {
    recordQuery<Hash, N, RK, Kinds>(args, result);
  }
  return result;
}

// A second or later thing asked about in this generation: out of line, so
// that the first costs only its own look.
template <std::size_t N, std::size_t ResultSlots>
[[gnu::noinline]] const uint64_t* askAgain(AnswersOfNative<N, ResultSlots>& kept,
                                           const uint64_t* args) {
  constexpr uint32_t kMore = AnswersOfNative<N, ResultSlots>::kMore;
  if (kept.moreGeneration != answerGeneration) {
    kept.moreGeneration = answerGeneration;
    kept.moreCount = 0;
  }
  for (uint32_t i = 0; i < kept.moreCount; ++i) {
    if (sameArgs<N>(kept.more[i].args, args)) {
      return kept.more[i].result;
    }
  }
  const uint64_t* slots;
  if (recording::on()) [[unlikely]] {
    slots = recordedAskAgain(kept, args);
  } else {
    host::nativeInit(kept.hash);
    for (std::size_t i = 0; i < N; ++i) {
      host::nativePush64(args[i]);
    }
    slots = host::nativeCall();
  }
  uint32_t index = kept.moreCount;
  if (index < kMore) {
    ++kept.moreCount;
  } else {
    index = kept.oldest;
    kept.oldest = kept.oldest + 1 == kMore ? 0 : kept.oldest + 1;
  }
  Answer<N, ResultSlots>& answer = kept.more[index];
  std::memcpy(answer.result, slots, ResultSlots * sizeof(uint64_t));
  std::memcpy(answer.args, args, N * sizeof(uint64_t));
  return answer.result;
}

}  // namespace native_detail

// Every remembered answer is asked again from now on.
inline void forgetAnswers() {
  ++native_detail::answerGeneration;
}

// A call that reads no result may change what any query answers: it is an
// order or a state push; so it forgets the remembered answers. Use
// invokeOnScreen for what only puts this frame's picture on the screen.
// Inlined wherever it is called, as it was before the recorder's branch:
// out of line a call with a dozen arguments costs more than the call.
template <class R = void, class... Args>
[[gnu::always_inline]] inline R invoke(NativeHash hash, Args... args) {
  if constexpr (std::is_void_v<R>) {
    forgetAnswers();
  }
  if (recording::on()) [[unlikely]] {
    return native_detail::recordedInvoke<R>(hash, args...);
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
[[gnu::always_inline]] inline void invokeOnScreen(NativeHash hash, Args... args) {
  if (recording::on()) [[unlikely]] {
    native_detail::recordedInvoke<void>(hash, args...);
    return;
  }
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

// A query whose answer depends only on the world and its arguments (none a
// pointer), asked once until the answers are forgotten:
// `ask<bool, native::IS_ENTITY_DEAD>(ped)`.
template <class R, NativeHash Hash, class... Args>
[[gnu::always_inline]] inline R ask(Args... args) {
  static_assert(!std::is_void_v<R>, "ask is for queries");
  static_assert((!std::is_pointer_v<Args> && ...), "a pointer names no fixed answer");
  static_assert((!std::is_same_v<Args, FixedText> && ...), "ask takes numbers only");
  constexpr std::size_t kArgs = sizeof...(Args);
  constexpr std::size_t kSlots = native_detail::kResultSlots<R>;
  constexpr recording::CallShape kShape{native_detail::argKinds<Args...>(),
                                        native_detail::resultKind<R>()};
  const uint64_t key[kArgs == 0 ? 1 : kArgs] = {native_detail::encodeArgument(args)...};
  auto& kept = native_detail::answersOf<Hash, kArgs, kSlots, kShape.argKinds, kShape.result>;
  if (kept.generation == native_detail::answerGeneration) {
    if (native_detail::sameArgs<kArgs>(kept.first.args, key)) {
      return native_detail::decodeResult<R>(kept.first.result);
    }
    // A query without arguments has only its first answer.
    if constexpr (kArgs > 0) {
      return native_detail::decodeResult<R>(native_detail::askAgain(kept, key));
    }
  }
  const uint64_t* slots = native_detail::askGame<Hash, kArgs, kShape.result, kShape.argKinds>(key);
  kept.generation = native_detail::answerGeneration;
  std::memcpy(kept.first.args, key, kArgs * sizeof(uint64_t));
  std::memcpy(kept.first.result, slots, kSlots * sizeof(uint64_t));
  return native_detail::decodeResult<R>(kept.first.result);
}

}  // namespace bm
