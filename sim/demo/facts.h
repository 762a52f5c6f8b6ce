// What a session is meant to show, checked from what happened in the world
// as the record holds it. A script names the facts it shows; only those are
// checked and printed.
#pragma once

#include <string>
#include <vector>

#include "sim/demo/record.h"
#include "sim/demo/script.h"

namespace sim::demo {

struct Fact {
  std::string name;
  bool held = false;
  std::string seen;
};

// Every fact a script may name, in the order they are told.
const std::vector<std::string>& factNames();

// The script's facts, in its order, each with whether it held.
std::vector<Fact> sessionFacts(const SessionScript& script, const SessionRecord& record);

}  // namespace sim::demo
