// Runs plug-in code on the sim's script fiber, as the host runs the
// plug-in: a body once (it may wait inside, in game time), and optionally a
// step once per tick, as the manager's tick would call it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/host_api.h"
#include "sim/game.h"

namespace bm::testing {

class ScriptRunner {
 public:
  explicit ScriptRunner(sim::Game& game) : game_(game) {
    active_ = this;
    game_.registerScript(module(), &scriptMain);
  }
  ~ScriptRunner() {
    game_.unregisterScript(module());
    active_ = nullptr;
  }
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs the body on the script in the next frame and runs frames until it
  // has returned; false (and a test failure) when it has not after
  // maxFrames.
  bool run(std::function<void()> body, int maxFrames = 1000) {
    job_ = std::move(body);
    jobDone_ = false;
    game_.runUntil([this] { return jobDone_; }, maxFrames);
    EXPECT_TRUE(jobDone_) << "still inside the script body after " << maxFrames << " frames";
    return jobDone_;
  }

  // The step runs once per tick from the next frame on, until replaced.
  void eachTick(std::function<void()> step) { tick_ = std::move(step); }

  // Frames until the condition holds; false when it did not within
  // maxFrames.
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    return game_.runUntil(done, maxFrames);
  }

 private:
  static void* module() { return reinterpret_cast<void*>(0x7E57); }

  static void scriptMain() {
    for (;;) {
      ScriptRunner* runner = active_;
      if (runner != nullptr && runner->job_) {
        auto job = std::move(runner->job_);
        runner->job_ = nullptr;
        job();
        runner->jobDone_ = true;
      }
      if (runner != nullptr && runner->tick_) {
        runner->tick_();
      }
      host::scriptWait(0);
    }
  }

  static inline ScriptRunner* active_ = nullptr;
  sim::Game& game_;
  std::function<void()> job_;
  bool jobDone_ = true;
  std::function<void()> tick_;
};

}  // namespace bm::testing
