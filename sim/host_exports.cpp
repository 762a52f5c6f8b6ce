// The host functions of the simulated ScriptHookRDR2, as plain C entry
// points: linked directly into Linux builds, and exported under the real
// host's decorated names by the stand-in DLL.
#include "sim/host_exports.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/game.h"
#include "sim/measurement.h"

namespace sim {
namespace {

// Borrowed, not owned: nothing here deletes it, so whoever sets it must set null again before the
// host dies, or the next entry point calls through a dangling pointer.
HostOverride* overriding = nullptr;

}  // namespace

void setHostOverride(HostOverride* host) {
  overriding = host;
}

HostOverride* hostOverride() {
  return overriding;
}

}  // namespace sim

namespace {

// Looks the game up on every call, so a game that ends and another that starts need no update
// here. Reached only after an entry point found no override, so a replay can run without a Game.
sim::Game& game() {
  sim::Game* current = sim::Game::current();
  if (current == nullptr) {
    std::fprintf(stderr, "sim fault: host function called with no game running\n");
    std::abort();
  }
  return *current;
}

}  // namespace

extern "C" {

void simScriptRegister(void* module, void (*scriptMain)()) {
  // Must stay a named local: it then lives until the function returns, early return included,
  // whereas an unnamed temporary would be gone before the host is called.
  const sim::measurement::HostCall host;
  // The override is asked first and the return skips game(), which would abort the process when no
  // game is running.
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->registerScript(module, scriptMain);
    return;
  }
  game().registerScript(module, scriptMain);
}
void simScriptUnregister(void* module) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->unregisterScript(module);
    return;
  }
  game().unregisterScript(module);
}
void simKeyboardHandlerRegister(sim::KeyboardHandler handler) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->registerKeyboardHandler(handler);
    return;
  }
  game().registerKeyboardHandler(handler);
}
void simKeyboardHandlerUnregister(sim::KeyboardHandler handler) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->unregisterKeyboardHandler(handler);
    return;
  }
  game().unregisterKeyboardHandler(handler);
}
// A native call is spread over three entry points: init with the hash, one push for each 64-bit
// argument, then the call. Each looks up the override afresh, so changing it midway would split
// one call between two hosts.
void simNativeInit(uint64_t hash) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->nativeInit(hash);
    return;
  }
  game().nativeInit(hash);
}
void simNativePush64(uint64_t value) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->nativePush(value);
    return;
  }
  game().nativePush(value);
}
uint64_t* simNativeCall() {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    return other->nativeCall();
  }
  return game().nativeCall();
}
void simScriptWait(uint32_t ms) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->scriptWait(ms);
    return;
  }
  game().scriptWait(ms);
}
int64_t simCalendarNow() {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    return other->calendarNow();
  }
  return static_cast<int64_t>(game().calendarNow());
}
int64_t simMonotonicMs() {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    return other->monotonicMs();
  }
  return game().monotonicMs();
}
// Without an override the report is dropped and game() is not touched, so this also works with no
// game running.
void simFileQueryStarting(int query, const char* path) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->fileQueryStarting(query, path);
  }
}
void simFileReadEnded(const char* path, int outcome, const char* bytes, std::size_t size) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    // The view borrows the caller's buffer and takes its length from size, so zero bytes inside
    // the file survive. An override that keeps the content must copy it.
    other->fileReadEnded(path, outcome, std::string_view(bytes, size));
  }
}
void simFileQuestionAnswered(int query, const char* path, int yes) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    // Any non-zero answer counts as yes: 2 becomes true, 0 false.
    other->fileQuestionAnswered(query, path, yes != 0);
  }
}
int simFileChangeStarting(int change, const char* path, const char* from) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    return other->fileChangeStarting(change, path, from);
  }
  // Without an override the answer is -1 for every change; an override's own number goes back
  // unaltered.
  return -1;
}
void simFileChangeEnded(int change, const char* path, const char* from, int outcome) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->fileChangeEnded(change, path, from, outcome);
  }
}
void simRequestTaken(uint32_t kind, int32_t entity) {
  const sim::measurement::HostCall host;
  if (sim::HostOverride* other = sim::hostOverride()) {
    other->requestTaken(kind, entity);
  }
}
}
