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
extern bool active;
}

// True while host calls are being recorded.
inline bool on() {
  return detail::active;
}

namespace detail {

// Each call is kept as an entry of 8-byte words, so that the next tick can
// tell a call it makes again: [0] the hash, [1] the argument count, the
// result's kind and the entry's words, [2] the argument kinds, then one word
// per argument and the answer (recorder.cpp has the whole layout). Two equal
// calls have equal entries, word for word. A call of numbers only is kept
// here, inline, as it is compared with the previous tick's call at the
// cursor; everything else goes out of line.
struct HotState {
  uint64_t* base = nullptr;  // this tick's entries
  uint64_t* top = nullptr;   // where the next one goes
  uint64_t* end = nullptr;   // no entry passes it
  uint32_t* startsTop = nullptr;
  uint32_t* startsEnd = nullptr;
  const uint64_t* expected = nullptr;  // the previous tick's entry at the cursor, or kNoEntry
  const uint64_t* expectedEnd = nullptr;
  uint32_t cursor = 0;  // its index
  uint32_t run = 0;     // repeats not yet written
};
extern HotState hot;
// Stands for no entry: its second word is no call's.
extern const uint64_t kNoEntry[];
inline constexpr uint32_t kRunLimit = replay::kMaxRepeat - 1;

// The call just kept differs from the one expected (or ends a run).
void numbersChanged(uint64_t* entry, uint32_t words);
// There was no room to keep it.
void numbersWithoutRoom(uint64_t hash, const uint64_t* slots, std::size_t count, uint64_t kinds,
                        replay::ResultKind result, const uint64_t* answer);
// A call of numbers and texts, made: recorded out of line (a null text, a
// full list).
void textsMade(uint64_t hash, const uint64_t* slots, std::size_t count, uint64_t kinds,
               replay::ResultKind result, const uint64_t* answer);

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

template <replay::ResultKind RK>
inline constexpr uint32_t kAnswerWords = RK == replay::ResultKind::Vector ? 3
                                         : RK == replay::ResultKind::None ? 0
                                                                          : 1;

}  // namespace detail

// Records a call of numbers only, made: its argument slots and the game's
// result slots.
template <std::size_t N, replay::ResultKind RK>
[[gnu::always_inline]] inline void keepNumbers(uint64_t hash, const uint64_t* slots, uint64_t kinds,
                                               const uint64_t* result) {
  constexpr uint32_t kAnswer = detail::kAnswerWords<RK>;
  constexpr uint32_t kWords = 3 + N + kAnswer;
  constexpr uint64_t kMeta =
      N | static_cast<uint64_t>(RK) << 8 | static_cast<uint64_t>(kWords) << 32;
  uint64_t answer[kAnswer == 0 ? 1 : kAnswer] = {};
  for (uint32_t k = 0; k < kAnswer; ++k) {
    answer[k] = RK == replay::ResultKind::Word64 ? result[k] : static_cast<uint32_t>(result[k]);
  }
  detail::HotState& h = detail::hot;
  uint64_t* e = h.top;
  if (e + kWords > h.end || h.startsTop == h.startsEnd) [[unlikely]] {
    detail::numbersWithoutRoom(hash, slots, N, kinds, RK, answer);
    return;
  }
  const uint64_t* x = h.expected;
  e[0] = hash;
  e[1] = kMeta;
  e[2] = kinds;
  uint64_t differs = (x[0] ^ hash) | (x[1] ^ kMeta) | (x[2] ^ kinds);
  for (std::size_t k = 0; k < N; ++k) {
    e[3 + k] = slots[k];
    differs |= x[3 + k] ^ slots[k];
  }
  for (uint32_t k = 0; k < kAnswer; ++k) {
    e[3 + N + k] = answer[k];
    differs |= x[3 + N + k] ^ answer[k];
  }
  *h.startsTop++ = static_cast<uint32_t>(e - h.base);
  h.top = e + kWords;
  if (differs == 0 && h.run < detail::kRunLimit) [[likely]] {
    ++h.run;
    ++h.cursor;
    const uint64_t* next = x + kWords;
    h.expected = next < h.expectedEnd ? next : detail::kNoEntry;
    return;
  }
  detail::numbersChanged(e, kWords);
}

// Records a call of numbers and texts, made. The texts are read after the
// call: the game does not change them. Each argument's handling is laid out
// at compile time.
template <std::size_t N, replay::ResultKind RK, uint64_t Kinds>
[[gnu::always_inline]] inline void keepTexts(uint64_t hash, const uint64_t* slots,
                                             const uint64_t* result) {
  constexpr uint32_t kAnswer = detail::kAnswerWords<RK>;
  constexpr uint32_t kFixed = 3 + N + kAnswer;
  uint64_t answer[kAnswer == 0 ? 1 : kAnswer] = {};
  for (uint32_t k = 0; k < kAnswer; ++k) {
    answer[k] = RK == replay::ResultKind::Word64 ? result[k] : static_cast<uint32_t>(result[k]);
  }
  std::size_t length[N];
  std::size_t dataBytes = 0;
  bool nullText = false;
  const auto measure = [&]<std::size_t K>() {
    if constexpr (((Kinds >> (2 * K)) & 3) == static_cast<uint64_t>(replay::ArgKind::Text)) {
      nullText = nullText || slots[K] == 0;
      length[K] = slots[K] == 0 ? 0 : __builtin_strlen(detail::textOf(slots[K]));
      dataBytes += length[K];
    }
  };
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (measure.template operator()<K>(), ...);
  }
  (std::make_index_sequence<N>());
  detail::HotState& h = detail::hot;
  uint64_t* e = h.top;
  const uint32_t words = kFixed + static_cast<uint32_t>((dataBytes + 7) / 8);
  if (nullText || e + words > h.end || h.startsTop == h.startsEnd) [[unlikely]] {
    detail::textsMade(hash, slots, N, Kinds, RK, answer);
    return;
  }
  const uint64_t meta = N | static_cast<uint64_t>(RK) << 8 | static_cast<uint64_t>(words) << 32;
  const uint64_t* x = h.expected;
  e[words - 1] = 0;  // the padding
  e[0] = hash;
  e[1] = meta;
  e[2] = Kinds;
  uint64_t differs = (x[0] ^ hash) | (x[1] ^ meta) | (x[2] ^ Kinds);
  const auto value = [&]<std::size_t K>() {
    if constexpr (((Kinds >> (2 * K)) & 3) == static_cast<uint64_t>(replay::ArgKind::Text)) {
      e[3 + K] = length[K];
    } else {
      e[3 + K] = slots[K];
    }
    differs |= x[3 + K] ^ e[3 + K];
  };
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (value.template operator()<K>(), ...);
  }
  (std::make_index_sequence<N>());
  for (uint32_t k = 0; k < kAnswer; ++k) {
    e[3 + N + k] = answer[k];
    differs |= x[3 + N + k] ^ answer[k];
  }
  auto* data = reinterpret_cast<char*>(e + kFixed);
  const auto* before = reinterpret_cast<const char*>(x + kFixed);
  const auto copy = [&]<std::size_t K>() {
    if constexpr (((Kinds >> (2 * K)) & 3) == static_cast<uint64_t>(replay::ArgKind::Text)) {
      const char* text = detail::textOf(slots[K]);
      __builtin_memcpy(data, text, length[K]);
      // Where the entries differ already, the bytes need no look.
      if (differs == 0) {
        differs = static_cast<uint64_t>(__builtin_memcmp(before, text, length[K]) != 0);
      }
      data += length[K];
      before += length[K];
    }
  };
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (copy.template operator()<K>(), ...);
  }
  (std::make_index_sequence<N>());
  *h.startsTop++ = static_cast<uint32_t>(e - h.base);
  h.top = e + words;
  if (differs == 0 && h.run < detail::kRunLimit) [[likely]] {
    ++h.run;
    ++h.cursor;
    const uint64_t* next = x + words;
    h.expected = next < h.expectedEnd ? next : detail::kNoEntry;
    return;
  }
  detail::numbersChanged(e, words);
}

// What the typed call helper knows of a call: each argument's kind, two
// bits per argument from bit 0, and the kind of its result.
struct CallShape {
  uint64_t argKinds = 0;
  replay::ResultKind result = replay::ResultKind::None;
};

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
