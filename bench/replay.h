// One tick's native calls as the plug-in made them, and their replay
// through a null host that does nothing but hand back the recorded results:
// the least any code could spend making the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/game.h"

namespace bm::bench {

struct RecordedCall {
  uint64_t hash = 0;
  uint32_t firstArg = 0;  // into Recording::args
  uint32_t argCount = 0;
  uint64_t result[4] = {};
};

struct Recording {
  std::vector<RecordedCall> calls;
  std::vector<uint64_t> args;
};

// Records every answered call of the game while it is attached.
class CallRecorder {
 public:
  explicit CallRecorder(sim::Game& game, std::size_t capacity);
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  Recording& recording() { return recording_; }
  // Pushes and calls of the recording, each a host function call of its own.
  std::size_t hostCalls() const;
  bool overflowed() const { return overflowed_; }

 private:
  static void observe(void* context, sim::Hash hash, const uint64_t* args, std::size_t argCount,
                      const uint64_t* result);

  sim::Game& game_;
  Recording recording_;
  bool overflowed_ = false;
};

// Makes the recorded calls again, in order, through the null host; gives a
// value computed from the results so that nothing is optimised away.
uint64_t replay(Recording& recording);

// Counts the game's calls without keeping them.
class CallCounter {
 public:
  explicit CallCounter(sim::Game& game);
  ~CallCounter();
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  uint64_t count() const { return count_; }

 private:
  sim::Game& game_;
  uint64_t count_ = 0;
};

}  // namespace bm::bench

// The null host: the same three entry points as the game's.
extern "C" {
void nullNativeInit(uint64_t hash);
void nullNativePush64(uint64_t value);
uint64_t* nullNativeCall();
}
