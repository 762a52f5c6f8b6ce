// Binds the host functions to ScriptHookRDR2.dll. The import library built
// from ScriptHookRDR2.def maps each host* name below to the C++-decorated
// export of the real host.
#include <windows.h>

#include <ctime>

#include "host/calendar_clock.h"
#include "host/file_events.h"
#include "host/host_api.h"
#include "host/keyboard_calls.h"
#include "host/monotonic_clock.h"
#include "host/native.h"
#include "host/recorder.h"
#include "host/script_requests.h"

extern "C" {
// C linkage keeps these names undecorated, which is the form the import library maps to the host's
// exports.
void hostScriptRegister(void* module, void (*scriptMain)());
void hostScriptUnregister(void* module);
void hostKeyboardHandlerRegister(bm::host::KeyboardHandlerFn handler);
void hostKeyboardHandlerUnregister(bm::host::KeyboardHandlerFn handler);
void hostNativeInit(uint64_t hash);
void hostNativePush64(uint64_t value);
uint64_t* hostNativeCall();
void hostScriptWait(uint32_t ms);
}

namespace bm::host {

void scriptRegister(void* module, ScriptMainFn scriptMain) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::ScriptRegister);
  }
  hostScriptRegister(module, scriptMain);
}
void scriptUnregister(void* module) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::ScriptUnregister);
  }
  hostScriptUnregister(module);
}
void keyboardHandlerRegister(KeyboardHandlerFn handler) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::KeyboardHandlerRegister);
  }
  // This empties the queue, so it comes before the host gets queueKeyboardCall; a key pressed
  // between the two would otherwise be lost.
  setKeyboardConsumer(handler);
  // The host is given the queue's function instead of the handler, so a key press on its thread is
  // only stored there and handled after a wait.
  hostKeyboardHandlerRegister(&queueKeyboardCall);
}
void keyboardHandlerUnregister(KeyboardHandlerFn) {
  if (recording::on()) {
    recording::hostEvent(replay::HostEvent::KeyboardHandlerUnregister);
  }
  // Once the host no longer queues, the consumer can go; cleared first, it would leave a gap in
  // which new calls still pile up.
  hostKeyboardHandlerUnregister(&queueKeyboardCall);
  setKeyboardConsumer(nullptr);
}
void nativeInit(uint64_t hash) {
  hostNativeInit(hash);
}
void nativePush64(uint64_t value) {
  hostNativePush64(value);
}
uint64_t* nativeCall() {
  return hostNativeCall();
}
void scriptWait(uint32_t ms) {
  if (recording::on()) {
    // The wait is recorded before it begins, since the keyboard calls delivered after it belong
    // behind it in the recording.
    recording::waitStarting(ms);
  }
  hostScriptWait(ms);
  // The world went on while the script waited.
  forgetAnswers();
  // Runs the handler on the script's own fiber, once the stale answers are gone.
  deliverKeyboardCalls();
}

// The game has no replay: only a recording listens.
void fileQueryStarting(FileQuery, const char*) {}
void fileReadEnded(const char* path, replay::FileOutcome outcome, std::string_view bytes) {
  if (recording::on()) {
    recording::fileRead(path, outcome, bytes);
  }
}
void fileQuestionAnswered(FileQuery query, const char* path, bool yes) {
  if (recording::on()) {
    recording::fileQuestion(query == FileQuery::Folder, path, yes);
  }
}
int fileChangeStarting(replay::FileChange, const char*, const char*) {
  // Always -1, so changeFiles makes each change for real and passes its true outcome to
  // fileChangeEnded.
  return -1;
}
void fileChangeEnded(replay::FileChange change, const char* path, const char* from,
                     uint8_t outcome) {
  if (recording::on()) {
    recording::fileChange(change, path, from, outcome);
  }
}

void requestTaken(uint32_t kind, int32_t entity) {
  if (recording::on()) {
    recording::request(kind, entity);
  }
}

}  // namespace bm::host

namespace {

// The clocks read and recorded, out of the way of the reads alone.
[[gnu::noinline]] int64_t recordedCalendarNow() {
  // One read serves both the recording and the caller, so the two cannot disagree.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  bm::recording::clockRead(true, now);
  return now;
}

[[gnu::noinline]] int64_t recordedMonotonicMs() {
  // Milliseconds since the system started, in 64 bits; a 32-bit count would wrap after about 49.7
  // days.
  const int64_t now = static_cast<int64_t>(GetTickCount64());
  bm::recording::clockRead(false, now);
  return now;
}

}  // namespace

std::time_t bm::calendarNow() {
  if (recording::on()) [[unlikely]] {
    return static_cast<std::time_t>(recordedCalendarNow());
  }
  // Gives -1 when the time cannot be had, which goes to the caller unchanged.
  return std::time(nullptr);
}

int64_t bm::monotonicMs() {
  if (recording::on()) [[unlikely]] {
    return recordedMonotonicMs();
  }
  return static_cast<int64_t>(GetTickCount64());
}
