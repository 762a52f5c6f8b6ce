/*
 * Records native calls through the game's observer and plays them back against stub entry points.
 * Arguments of all calls lie end to end in one array, in call order, which lets the replay walk
 * them with a single pointer. One file-wide cursor hands out the results, so replays cannot
 * overlap.
 */
#include "replay.h"

#include <algorithm>

namespace {

bm::bench::RecordedCall* nextCall = nullptr;

}  // namespace

// The least a host can do: take the value, hand back the next recorded
// result. Opaque to the optimiser, so that the replay pays every call even
// where a body is empty.
extern "C" {
__attribute__((noipa)) void nullNativeInit(uint64_t) {}
__attribute__((noipa)) void nullNativePush64(uint64_t) {}
__attribute__((noipa)) uint64_t* nullNativeCall() {
  return (nextCall++)->result;
}
}

namespace bm::bench {

CallRecorder::CallRecorder(sim::Game& game, std::size_t capacity) : game_(game) {
  recording_.calls.reserve(capacity);
  // Room for four arguments a call on average; a call may have more while the total fits.
  recording_.args.reserve(capacity * 4);
  game_.observeCalls(&CallRecorder::observe, this);
}

CallRecorder::~CallRecorder() {
  game_.observeCalls(nullptr, nullptr);
}

void CallRecorder::observe(void* context, sim::Hash hash, const uint64_t* args,
                           std::size_t argCount, const uint64_t* result) {
  auto* self = static_cast<CallRecorder*>(context);
  Recording& recording = self->recording_;
  // Neither vector may grow, so recording allocates nothing during a tick. A call that does not
  // fit is dropped whole, yet a later one with fewer arguments may still be kept, so an overflowed
  // recording can have gaps.
  if (recording.calls.size() == recording.calls.capacity() ||
      recording.args.size() + argCount > recording.args.capacity()) {
    self->overflowed_ = true;
    return;
  }
  RecordedCall& call = recording.calls.emplace_back();
  call.hash = hash;
  // Taken before the arguments are appended: after calls with 2 and 3 arguments, the next starts
  // at 5.
  call.firstArg = static_cast<uint32_t>(recording.args.size());
  call.argCount = static_cast<uint32_t>(argCount);
  recording.args.insert(recording.args.end(), args, args + argCount);
  std::copy(result, result + 4, call.result);
}

std::size_t CallRecorder::hostCalls() const {
  // Each call costs an init and a call, plus a push per argument: 3 calls with 5 arguments in all
  // make 11.
  return 2 * recording_.calls.size() + recording_.args.size();
}

uint64_t replay(Recording& recording) {
  // Rewinds the cursor, so the same recording can be replayed repeatedly.
  nextCall = recording.calls.data();
  const uint64_t* args = recording.args.data();
  uint64_t seen = 0;
  for (const RecordedCall& call : recording.calls) {
    nullNativeInit(call.hash);
    for (uint32_t i = 0; i < call.argCount; ++i) {
      nullNativePush64(*args++);
    }
    seen += nullNativeCall()[0];
  }
  return seen;
}

CallCounter::CallCounter(sim::Game& game) : game_(game) {
  game_.observeCalls([](void* context, sim::Hash, const uint64_t*, std::size_t,
                        const uint64_t*) { ++static_cast<CallCounter*>(context)->count_; },
                     this);
}

CallCounter::~CallCounter() {
  game_.observeCalls(nullptr, nullptr);
}

}  // namespace bm::bench
