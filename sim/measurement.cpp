/*
 * Keeps track of whether the script or a host function is running and switches callgrind's
 * collection to match. Host calls change the depth, while resuming and suspending swap it in and
 * out with the script. The state is global and has no lock, so it serves one thread at a time.
 */
#include "sim/measurement.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BM_HAVE_CALLGRIND 1
#endif
#endif

namespace sim::measurement {
namespace {

int hostDepth = 0;
unsigned long long hostCallCount = 0;
bool scriptRunning = false;
bool countingScript = false;
bool collectingAll = false;
bool collecting = false;

// Callgrind only toggles; the wanted state is kept here so that nested and
// repeated changes never invert it.
void update() {
  const bool wanted = collectingAll || (countingScript && scriptRunning && hostDepth == 0);
  if (wanted == collecting) {
    return;
  }
  collecting = wanted;
#ifdef BM_HAVE_CALLGRIND
  CALLGRIND_TOGGLE_COLLECT;
#endif
}

}  // namespace

bool insideHost() {
  return hostDepth > 0;
}

bool pluginRunning() {
  return scriptRunning && hostDepth == 0;
}

unsigned long long hostCalls() {
  return hostCallCount;
}

void countScriptInstructions(bool on) {
  countingScript = on;
  update();
}

void collectAll(bool on) {
  collectingAll = on;
  update();
}

void scriptResumed(int hostDepthInside) {
  scriptRunning = true;
  hostDepth = hostDepthInside;
  if (countingScript) {
    update();
  }
}

int scriptSuspended() {
  // Read before the reset below, since the caller needs the depth to hand back on resumption.
  const int inside = hostDepth;
  scriptRunning = false;
  hostDepth = 0;
  if (countingScript) {
    update();
  }
  return inside;
}

HostCall::HostCall() {
  ++hostDepth;
  ++hostCallCount;
  if (countingScript) {
    update();
  }
}

HostCall::~HostCall() {
  --hostDepth;
  if (countingScript) {
    update();
  }
}

}  // namespace sim::measurement

namespace sim::measurement {

void countEmptyHostCalls(int count) {
  // With collectAll off, three calls toggle eight times: once on, off and on again for each call,
  // and once off at the end.
  scriptResumed(0);
  countScriptInstructions(true);
  for (int i = 0; i < count; ++i) {
    const HostCall host;
  }
  countScriptInstructions(false);
  scriptSuspended();
}

}  // namespace sim::measurement
