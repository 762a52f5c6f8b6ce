/*
 * Truncates both clock readings to whole seconds before subtracting, so a span of 5.9 s reads 5 or
 * 6.
 */
#include "world/stopwatch.h"

#include "host/monotonic_clock.h"

namespace bm {

int64_t Stopwatch::now() {
  return monotonicMs() / 1000;
}

int64_t Stopwatch::start() {
  startTime_ = now();
  started_ = true;
  return startTime_;
}

double Stopwatch::elapsedSeconds() {
  if (!started_) {
    return -1.0;
  }
  return static_cast<double>(now() - startTime_);
}

}  // namespace bm
