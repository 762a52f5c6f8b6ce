// Whole seconds of the monotonic clock since start: a calendar clock set
// back or forward changes nothing, and a paused game does not stop it.
#pragma once

#include <cstdint>

namespace bm {

class Stopwatch {
 public:
  Stopwatch() = default;
  virtual ~Stopwatch() = default;

  // The monotonic clock in whole seconds.
  virtual int64_t now();

  int64_t start();
  void stop() { started_ = false; }
  bool isStarted() const { return started_; }
  // -1.0 when stopped; otherwise whole seconds since start.
  double elapsedSeconds();

 private:
  int64_t startTime_ = 0;
  bool started_ = false;
};

}  // namespace bm
