// The flight recorder: every host call the plug-in makes (each native with
// its arguments, what the game read and wrote through pointers and what it
// answered, each wait, each clock read, each keyboard-handler call handed
// to the script, each file read, each question whether a file or a folder
// exists, each change to the file system with its outcome, and each request
// of another script taken from its queue),
// written to a .replay file in the game folder so that the session can be
// played again exactly by brindlemoor_replay. docs/replay-format.md gives
// the file's layout.
//
// From process attach the recorder keeps what it records in memory, since
// the settings that say whether to record are read only at start-up; it
// then writes it into a new file, or drops it and stays off. Off, it costs
// one predictable branch per host call. Its buffers are made when the
// session begins; a steady tick allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/game_memory.h"
#include "host/replay_format.h"

namespace bm::recording {

namespace detail {
// Defined here, inline, so that the DLL's code reads it directly rather
// than through a pointer to data that might lie in another module.
inline bool active = false;
}  // namespace detail

// True while host calls are being recorded.
inline bool on() {
  return detail::active;
}

// What the typed call helper knows of a call: each argument's kind, two
// bits per argument from bit 0, and the kind of its result.
struct CallShape {
  uint64_t argKinds = 0;
  replay::ResultKind result = replay::ResultKind::None;
};

namespace detail {

// Each call is kept as an entry of 8-byte words, so that the next tick can
// tell a call it makes again: [0] the hash, [1] the argument count, the
// result's kind, which arguments are fixed texts and the entry's words, [2]
// the argument kinds, then one word per argument and the answer
// (recorder.cpp has the whole layout). Two equal calls have equal entries,
// word for word.
//
// A tick mostly makes the previous tick's calls again, in order, so each
// call is compared with the previous tick's at the cursor, where that one
// lies: one equal to it writes nothing, one that changed takes its place.
// Calls added or left out are kept out of line (recorder.cpp).
struct HotState {
  // The previous tick's call at the cursor; the list ends in an entry that
  // is no call's.
  const uint64_t* expected = nullptr;
  // Equal calls the inline path may still count as repeats; none while
  // calls added are kept out of line.
  uint32_t runRoom = 0;
};
extern HotState hot;
// Stands for no entry: its meta word is no call's.
extern const uint64_t kNoEntry[];
inline constexpr uint32_t kRunLimit = replay::kMaxRepeat - 1;

// The call, whose entry is built, is not one the inline path counts as a
// repeat: it changed, it has another shape, or the run is full.
void keepEntry(const uint64_t* entry, uint32_t words);
// A call whose memory the game only writes, made, that is not such a
// repeat: its entry is built out of line.
void writtenMade(uint64_t hash, const uint64_t* slots, std::size_t count,
                 const GameMemory* const* memory, CallShape shape, const uint64_t* result);
// A call of numbers and texts, made, that is not such a repeat: its entry
// is built out of line.
void textsMade(uint64_t hash, const uint64_t* slots, std::size_t count, uint64_t kinds,
               uint32_t fixed, replay::ResultKind result, const uint64_t* answer);

// A text pointer held in a slot. The empty asm hides where it came from:
// gcc takes an integer read from an array and cast to a pointer for a
// pointer into that array, and bounds strlen by it.
inline const char* textOf(uint64_t slot) {
  auto text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
#if defined(__GNUC__)
  asm("" : "+r"(text));
#endif
  return text;
}

// The bits in which N words of `a` and `b` differ, or-ed together: 0 when
// they are equal. Two words an instruction where the processor can.
template <std::size_t N>
[[gnu::always_inline]] inline uint64_t differingBits(const uint64_t* a, const uint64_t* b) {
  uint64_t differs = 0;
  std::size_t k = 0;
#if defined(__GNUC__) && defined(__SSE2__)
  if constexpr (N >= 4) {
    using Pair = uint64_t __attribute__((vector_size(16)));
    Pair pairs = {0, 0};
    for (; k + 2 <= N; k += 2) {
      Pair left;
      Pair right;
      __builtin_memcpy(&left, a + k, 16);
      __builtin_memcpy(&right, b + k, 16);
      pairs |= left ^ right;
    }
    differs = pairs[0] | pairs[1];
  }
#endif
  for (; k < N; ++k) {
    differs |= a[k] ^ b[k];
  }
  return differs;
}

template <replay::ResultKind RK>
inline constexpr uint32_t kAnswerWords = RK == replay::ResultKind::Vector ? 3
                                         : RK == replay::ResultKind::None ? 0
                                                                          : 1;

inline constexpr uint64_t metaWord(std::size_t count, replay::ResultKind result, uint32_t fixed,
                                   uint32_t words) {
  return count | static_cast<uint64_t>(result) << 8 | static_cast<uint64_t>(fixed) << 16 |
         static_cast<uint64_t>(words) << 32;
}

}  // namespace detail

// Records a call of numbers only, made: its argument slots and the game's
// result slots. A repeat of the previous tick's call costs its comparison.
template <std::size_t N, replay::ResultKind RK>
[[gnu::always_inline]] inline void keepNumbers(uint64_t hash, const uint64_t* slots, uint64_t kinds,
                                               const uint64_t* result) {
  constexpr uint32_t kAnswer = detail::kAnswerWords<RK>;
  constexpr uint32_t kWords = 3 + N + kAnswer;
  constexpr uint64_t kMeta = detail::metaWord(N, RK, 0, kWords);
  uint64_t answer[kAnswer == 0 ? 1 : kAnswer] = {};
  for (uint32_t k = 0; k < kAnswer; ++k) {
    answer[k] = RK == replay::ResultKind::Word64 ? result[k] : static_cast<uint32_t>(result[k]);
  }
  detail::HotState& h = detail::hot;
  const uint64_t* x = h.expected;
  uint64_t differs =
      (x[0] ^ hash) | (x[1] ^ kMeta) | (x[2] ^ kinds) | detail::differingBits<N>(x + 3, slots);
  for (uint32_t k = 0; k < kAnswer; ++k) {
    differs |= x[3 + N + k] ^ answer[k];
  }
  if (differs == 0 && h.runRoom != 0) [[likely]] {
    --h.runRoom;
    h.expected = x + kWords;
    return;
  }
  uint64_t entry[kWords];
  entry[0] = hash;
  entry[1] = kMeta;
  entry[2] = kinds;
  for (std::size_t k = 0; k < N; ++k) {
    entry[3 + k] = slots[k];
  }
  for (uint32_t k = 0; k < kAnswer; ++k) {
    entry[3 + N + k] = answer[k];
  }
  detail::keepEntry(entry, kWords);
}

// Records a call of numbers and texts, made. The texts are read after the
// call: the game does not change them. A fixed text (bit i of `Fixed` for
// argument i) is told by its address alone; another by its bytes. Each
// argument's handling is laid out at compile time.
template <std::size_t N, replay::ResultKind RK, uint64_t Kinds, uint32_t Fixed>
[[gnu::always_inline]] inline void keepTexts(uint64_t hash, const uint64_t* slots,
                                             const uint64_t* result) {
  constexpr uint32_t kAnswer = detail::kAnswerWords<RK>;
  constexpr uint32_t kFixed = 3 + N + kAnswer;
  uint64_t answer[kAnswer == 0 ? 1 : kAnswer] = {};
  for (uint32_t k = 0; k < kAnswer; ++k) {
    answer[k] = RK == replay::ResultKind::Word64 ? result[k] : static_cast<uint32_t>(result[k]);
  }
  constexpr auto isText = [](std::size_t k) {
    return ((Kinds >> (2 * k)) & 3) == static_cast<uint64_t>(replay::ArgKind::Text) &&
           ((Fixed >> k) & 1) == 0;
  };
  std::size_t length[N == 0 ? 1 : N];
  std::size_t dataBytes = 0;
  uint64_t differs = 0;
  const auto measure = [&]<std::size_t K>() {
    if constexpr (isText(K)) {
      differs |= slots[K] == 0 ? 1 : 0;  // a null text: not a text
      length[K] = slots[K] == 0 ? 0 : __builtin_strlen(detail::textOf(slots[K]));
      dataBytes += length[K];
    }
  };
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (measure.template operator()<K>(), ...);
  }
  (std::make_index_sequence<N>());
  const uint32_t words = kFixed + static_cast<uint32_t>((dataBytes + 7) / 8);
  detail::HotState& h = detail::hot;
  const uint64_t* x = h.expected;
  differs |= (x[0] ^ hash) | (x[1] ^ detail::metaWord(N, RK, Fixed, words)) | (x[2] ^ Kinds);
  constexpr bool kTextsMeasured = [&]<std::size_t... K>(std::index_sequence<K...>) {
    return (isText(K) || ...);
  }
  (std::make_index_sequence<N>());
  if constexpr (kTextsMeasured) {
    const auto value = [&]<std::size_t K>() {
      if constexpr (isText(K)) {
        differs |= x[3 + K] ^ length[K];
      } else {
        differs |= x[3 + K] ^ slots[K];
      }
    };
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (value.template operator()<K>(), ...);
    }
    (std::make_index_sequence<N>());
  } else {
    // Fixed texts alone, told by their addresses: compared as numbers.
    differs |= detail::differingBits<N>(x + 3, slots);
  }
  for (uint32_t k = 0; k < kAnswer; ++k) {
    differs |= x[3 + N + k] ^ answer[k];
  }
  if (differs == 0 && dataBytes > 0) {
    const auto* before = reinterpret_cast<const char*>(x + kFixed);
    const auto same = [&]<std::size_t K>() {
      if constexpr (isText(K)) {
        if (differs == 0) {
          differs = static_cast<uint64_t>(
              __builtin_memcmp(before, detail::textOf(slots[K]), length[K]) != 0);
        }
        before += length[K];
      }
    };
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (same.template operator()<K>(), ...);
    }
    (std::make_index_sequence<N>());
  }
  if (differs == 0 && h.runRoom != 0) [[likely]] {
    --h.runRoom;
    h.expected = x + words;
    return;
  }
  detail::textsMade(hash, slots, N, Kinds, Fixed, RK, answer);
}

// Whether the game only writes the call's memory (out-parameters: nothing
// it reads, no texts), for a call with memory and no text.
template <std::size_t N, uint64_t Kinds>
[[gnu::always_inline]] inline bool writesOnly(const GameMemory* const* memory) {
  bool only = true;
  for (std::size_t k = 0; k < N; ++k) {
    if (((Kinds >> (2 * k)) & 3) == static_cast<uint64_t>(replay::ArgKind::Memory)) {
      only = only && memory[k]->readBytes == 0 && memory[k]->textSlots == 0;
    }
  }
  return only;
}

// Records such a call, made: compared in place with the previous tick's at
// the cursor, the written bytes with the ones kept there (each Memory
// argument's: its length, then read length, text slots and written length
// as 32-bit words, then the bytes written).
template <std::size_t N, replay::ResultKind RK, uint64_t Kinds>
[[gnu::always_inline]] inline void keepWritten(uint64_t hash, const uint64_t* slots,
                                               const GameMemory* const* memory,
                                               const uint64_t* result) {
  constexpr uint32_t kAnswer = detail::kAnswerWords<RK>;
  constexpr uint32_t kFixed = 3 + N + kAnswer;
  constexpr auto isMemory = [](std::size_t k) {
    return ((Kinds >> (2 * k)) & 3) == static_cast<uint64_t>(replay::ArgKind::Memory);
  };
  detail::HotState& h = detail::hot;
  const uint64_t* x = h.expected;
  uint64_t differs = (x[0] ^ hash) | (x[2] ^ Kinds);
  std::size_t dataBytes = 0;
  for (std::size_t k = 0; k < N; ++k) {
    if (isMemory(k)) {
      const uint64_t length = 12 + memory[k]->writtenBytes;
      differs |= x[3 + k] ^ length;
      dataBytes += length;
    } else {
      differs |= x[3 + k] ^ slots[k];
    }
  }
  for (uint32_t k = 0; k < kAnswer; ++k) {
    const uint64_t answer =
        RK == replay::ResultKind::Word64 ? result[k] : static_cast<uint32_t>(result[k]);
    differs |= x[3 + N + k] ^ answer;
  }
  const uint32_t words = kFixed + static_cast<uint32_t>((dataBytes + 7) / 8);
  differs |= x[1] ^ detail::metaWord(N, RK, 0, words);
  if (differs == 0 && h.runRoom != 0) [[likely]] {
    const auto* data = reinterpret_cast<const uint8_t*>(x + kFixed);
    for (std::size_t k = 0; k < N; ++k) {
      if (isMemory(k)) {
        const uint32_t written = memory[k]->writtenBytes;
        uint32_t lengths[3];
        __builtin_memcpy(lengths, data, 12);
        differs |= lengths[0] | lengths[1] | (lengths[2] ^ written);
        differs |= static_cast<uint64_t>(__builtin_memcmp(data + 12, memory[k]->address, written));
        data += 12 + written;
      }
    }
    if (differs == 0) {
      --h.runRoom;
      h.expected = x + words;
      return;
    }
  }
  detail::writtenMade(hash, slots, N, memory, CallShape{Kinds, RK}, result);
}

// Makes the native call through the host functions and records it, with
// the texts and memory its arguments point to; `memory[i]` describes
// argument i when it is of kind Memory. Returns the result slots.
const uint64_t* call(uint64_t hash, const uint64_t* slots, std::size_t count,
                     const GameMemory* const* memory, CallShape shape);

// The other host calls, recorded by the bindings as they make them.
void waitStarting(uint32_t ms);
void clockRead(bool calendar, int64_t value);
void keyboardCall(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                  int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);
void hostEvent(replay::HostEvent event);
void fileRead(const char* path, replay::FileOutcome outcome, std::string_view bytes);
// Whether anything (a folder: whether a folder) stands at the path.
void fileQuestion(bool folder, const char* path, bool yes);
void fileChange(replay::FileChange change, const char* path, const char* from, uint8_t outcome);
void request(uint32_t kind, int32_t entity);

// --- the session, as the script's top drives it ---------------------------

// At process attach: records from now on, into memory.
void beginSession();
// True from beginSession until openFile or discard.
bool undecided();
// Writes what was kept into a new file of the game folder, named `name` or,
// when that exists, name with "-2" (and so on) before ".replay", and records
// into it from now on. False when no file could be created: recording
// stops.
bool openFile(std::string_view name);
// Stops recording and drops what was kept.
void discard();
// True while recording into a file.
bool recordingToFile();
// The name of the file being written, empty without one.
const std::string& fileName();
// Ends the current file (noting why and which file goes on) and goes on in
// a new one named as openFile names it. False when none could be created:
// recording stops.
bool nextFile(std::string_view name, replay::EndReason reason);
// Writes what is buffered as a chunk (the script main returns, say).
void flush();
// At unload: notes the end, writes the rest and closes the file.
void endSession();
// True when start-up read more than the recorder keeps in memory (a huge
// file): the session was not recorded. Cleared by beginSession.
bool startUpTooLarge();

// "Brindlemoor-YYYYMMDD-HHMMSS.replay" for a calendar time, in UTC so that a
// replay on another machine names it alike.
std::string recordingName(int64_t calendar);

}  // namespace bm::recording
