// The clock the plug-in's waits and pauses count on: milliseconds that only
// ever go forward, whatever the calendar clock does. The shipped build reads
// the system's tick count; under the simulated host it is the game clock.
#pragma once

#include <cstdint>

namespace bm {

int64_t monotonicMs();

}  // namespace bm
