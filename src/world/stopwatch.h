// Whole seconds of the calendar clock since start. It reads the wall clock,
// not the game clock, so a paused game does not stop it.
#pragma once

#include <cstdint>

namespace bm {

class Stopwatch {
 public:
  Stopwatch() = default;
  virtual ~Stopwatch() = default;

  // The current calendar time in whole seconds; -1 when there is no clock.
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
