// The demo's pictures as SVG text: a top-down map of the session and the
// HUD meter as drawn at the recorded moments.
#pragma once

#include <string>

#include "sim/demo/record.h"
#include "sim/demo/script.h"

namespace sim::demo {

std::string mapSvg(const SessionScript& script, const SessionRecord& record);
std::string hudSvg(const SessionRecord& record);

}  // namespace sim::demo
