// Plays a session script over the simulated game, frame by frame, with a
// recorder watching every frame.
#pragma once

#include <filesystem>
#include <functional>

#include "sim/demo/record.h"
#include "sim/demo/script.h"

namespace sim::demo {

struct RunOptions {
  std::filesystem::path dataFolder;
  bool trace = false;
  // Called with each timeline line as it is recorded (the demo prints them).
  std::function<void(const TimelineLine&)> onLine;
};

// Plays the script; a sim fault stops the play and is kept in the record's
// fault.
SessionRecord playScript(const SessionScript& script, const RunOptions& options);

}  // namespace sim::demo
