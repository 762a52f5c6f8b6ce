// Binds the host functions to the simulated host linked into Linux builds
// (or to the replay of a recording, which stands in the same place).
#include <cstddef>

#include "host/calendar_clock.h"
#include "host/file_events.h"
#include "host/host_api.h"
#include "host/keyboard_calls.h"
#include "host/monotonic_clock.h"
#include "host/native.h"
#include "host/recorder.h"
#include "host/script_requests.h"
#include "host/sim_exports.h"

namespace bm::host {

void scriptRegister(void* module, ScriptMainFn scriptMain) {
  if (recording::on()) {
    // Recorded before the call, so that whatever the host does inside it comes later in the
    // recording.
    recording::hostEvent(replay::HostEvent::ScriptRegister);
  }
  simScriptRegister(module, scriptMain);
}
void scriptUnregister(void* module) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::ScriptUnregister);
  }
  simScriptUnregister(module);
}
void keyboardHandlerRegister(KeyboardHandlerFn handler) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::KeyboardHandlerRegister);
  }
  // The consumer is set before the host can call: setKeyboardConsumer discards what is queued, so
  // the other order could lose a first key press.
  setKeyboardConsumer(handler);
  simKeyboardHandlerRegister(&queueKeyboardCall);
}
void keyboardHandlerUnregister(KeyboardHandlerFn) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::KeyboardHandlerUnregister);
  }
  // The reverse order of registering: the host stops queuing first, then the consumer is cleared
  // along with the calls still waiting.
  simKeyboardHandlerUnregister(&queueKeyboardCall);
  setKeyboardConsumer(nullptr);
}
void nativeInit(uint64_t hash) {
  simNativeInit(hash);
}
void nativePush64(uint64_t value) {
  simNativePush64(value);
}
uint64_t* nativeCall() {
  return simNativeCall();
}
void scriptWait(uint32_t ms) {
  if (recording::on()) {
    recording::waitStarting(ms);
  }
  simScriptWait(ms);
  // The world went on while the script waited.
  forgetAnswers();
  // Comes last, so that a handler run here cannot meet an answer kept from before the wait.
  deliverKeyboardCalls();
}

void fileQueryStarting(FileQuery query, const char* path) {
  // The simulated host hears of the path before the read, in time for a replay to lay the file
  // out.
  simFileQueryStarting(static_cast<int>(query), path);
}
void fileReadEnded(const char* path, replay::FileOutcome outcome, std::string_view bytes) {
  if (recording::on()) {
    recording::fileRead(path, outcome, bytes);
  }
  simFileReadEnded(path, static_cast<int>(outcome), bytes.data(), bytes.size());
}
void fileQuestionAnswered(FileQuery query, const char* path, bool yes) {
  if (recording::on()) {
    // The recording is told only whether the question was about a folder: true for Folder, false
    // for Exists.
    recording::fileQuestion(query == FileQuery::Folder, path, yes);
  }
  simFileQuestionAnswered(static_cast<int>(query), path, yes ? 1 : 0);
}
int fileChangeStarting(replay::FileChange change, const char* path, const char* from) {
  // Here -1 lets changeFiles make the change; 0 or more is taken as its outcome, and
  // fileChangeEnded records it either way.
  return simFileChangeStarting(static_cast<int>(change), path, from);
}
void fileChangeEnded(replay::FileChange change, const char* path, const char* from,
                     uint8_t outcome) {
  if (recording::on()) {
    recording::fileChange(change, path, from, outcome);
  }
  simFileChangeEnded(static_cast<int>(change), path, from, outcome);
}

void requestTaken(uint32_t kind, int32_t entity) {
  if (recording::on()) {
    recording::request(kind, entity);
  }
  simRequestTaken(kind, entity);
}

}  // namespace bm::host

namespace {

// The clocks read and recorded, out of the way of the reads alone.
[[gnu::noinline]] int64_t recordedCalendarNow() {
  const int64_t now = simCalendarNow();
  // The value recorded is the very one returned; a second read could differ, and a replay would
  // drift from the session. True marks the calendar clock, false the monotonic one.
  bm::recording::clockRead(true, now);
  return now;
}

[[gnu::noinline]] int64_t recordedMonotonicMs() {
  const int64_t now = simMonotonicMs();
  bm::recording::clockRead(false, now);
  return now;
}

}  // namespace

std::time_t bm::calendarNow() {
  if (recording::on()) [[unlikely]] {
    return static_cast<std::time_t>(recordedCalendarNow());
  }
  return static_cast<std::time_t>(simCalendarNow());
}

int64_t bm::monotonicMs() {
  if (recording::on()) [[unlikely]] {
    return recordedMonotonicMs();
  }
  return simMonotonicMs();
}
