// The one place the plug-in reads the calendar clock (log time stamps). The shipped build reads the
// C library's clock; under the simulated host it follows the game clock, so no test depends on real
// time.
#pragma once

#include <ctime>

namespace bm {

// Whole seconds since the epoch; -1 when the clock is not available.
std::time_t calendarNow();

}  // namespace bm
