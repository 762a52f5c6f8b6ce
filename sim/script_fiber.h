// The script fiber on which the plug-in's script main runs. The driver
// resumes it once per due frame; scriptWait yields back to the driver.
#pragma once

#include <memory>

namespace sim {

class ScriptFiber {
 public:
  explicit ScriptFiber(void (*entry)());
  ~ScriptFiber();
  ScriptFiber(const ScriptFiber&) = delete;
  ScriptFiber& operator=(const ScriptFiber&) = delete;

  // From the driver: runs the fiber until it yields or its entry returns.
  void resume();
  // From inside the fiber: hands control back to the driver.
  void yield();

  bool finished() const;
  bool inside() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
