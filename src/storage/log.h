// The plug-in's log file in the game folder: one time-stamped line per call,
// opened and closed each time so every line is on disk when the call returns.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace bm {

inline constexpr const char* kLogFileName = "Brindlemoor.log";
inline constexpr const char* kPreviousLogFileName = "Brindlemoor.previous.log";

// Empties the log (creating it when absent), first keeping a log that is
// not empty as the previous one. Failures are silent.
void resetLog();

// Appends "[d/m/yyyy h:m:s] text". A log that cannot be opened drops the line.
void writeLog(std::string_view text);

// The time stamp prefix for a given calendar time, "[5/3/2024 9:7:3] ".
std::string logTimeStamp(std::time_t time);

}  // namespace bm
