// What a benchmark needs to tell the plug-in's own work from the host's:
// whether a host function is running (the sim's allocations are not the
// plug-in's), and, under callgrind, instructions collected only while the
// plug-in's script runs outside the host.
#pragma once

namespace sim::measurement {

// True while one of the host functions runs: a native with its handler, a
// wait, a read of the clock.
bool insideHost();

// True while the plug-in's script runs and is not inside a host function:
// what is allocated then is the plug-in's.
bool pluginRunning();

// Host function calls so far (each costs the collection toggles below).
unsigned long long hostCalls();

// Under `valgrind --tool=callgrind --collect-atstart=no`: while on,
// instructions are collected exactly when the script runs and is not inside
// a host function. Without valgrind this costs a branch per host call.
void countScriptInstructions(bool on);

// Collection for a benchmark's own measured section (the replay of a tick);
// off again before countScriptInstructions is used.
void collectAll(bool on);

// Counts `count` empty host calls as if the script made them, for what a
// host call's toggles add to the script's count.
void countEmptyHostCalls(int count);

// Called by the game around each resumption of its script. A suspended
// script is inside its wait, a host call that has not returned: the game
// keeps that depth with the script (a dropped script takes it along) and
// hands it back on resumption.
void scriptResumed(int hostDepthInside);
int scriptSuspended();

// Marks a host function for the time it runs.
class HostCall {
 public:
  HostCall();
  ~HostCall();
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;
};

}  // namespace sim::measurement
