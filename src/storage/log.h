// The plug-in's log file in the game folder: one time-stamped line per call.
// The file is kept open for the session and flushed after every line, so
// every line is on disk when the call returns. Lines of one kind are held
// to a few a minute, so nothing that repeats can grow the log without bound.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace bm {

inline constexpr const char* kLogFileName = "Brindlemoor.log";
inline constexpr const char* kPreviousLogFileName = "Brindlemoor.previous.log";

// Lines of one kind (the text with its digits left out) written in a minute
// of the monotonic clock; the ones beyond are counted and told in one line,
// "\"<the last of them>\" repeated N more times", once their minute is over.
inline constexpr int kLogLinesPerKindPerMinute = 5;
inline constexpr int64_t kLogKindWindowMs = 60000;
// A longer text is cut (between UTF-8 characters) and ends with " [...]".
inline constexpr std::size_t kLogLineMaxBytes = 1000;

// Reports of one kind (lines that cannot be parsed or read, unknown names,
// names given twice) that loading one file logs; the rest are counted in
// one line.
inline constexpr int kReportsPerFile = 20;

// Empties the log (creating it when absent), first keeping a log that is
// not empty as the previous one, and forgets every kind of line. Failures
// are silent.
void resetLog();

// Appends "[d/m/yyyy h:m:s] text". A log that cannot be opened drops the
// line; a line beyond its kind's limit is counted instead.
void writeLog(std::string_view text);

// Closes the file (the library is unloaded); the next line opens it again.
void closeLog();

// The time stamp prefix for a given calendar time, "[5/3/2024 9:7:3] ".
std::string logTimeStamp(std::time_t time);

// While one lives, lines are written without the limit of their kind: for
// reports that have caps of their own (loading the files) or keep count of
// their own repeats (the tick guard).
class UnlimitedLogLines {
 public:
  UnlimitedLogLines();
  ~UnlimitedLogLines();
  UnlimitedLogLines(const UnlimitedLogLines&) = delete;
  UnlimitedLogLines& operator=(const UnlimitedLogLines&) = delete;

 private:
  bool before_;
};

namespace log_detail {
extern int kindsHoldingLines;
void writeHeldBackCounts();
}  // namespace log_detail

// Writes the count of every kind whose minute is over with lines held back.
// Called once a tick: a load and a branch while nothing is held back.
inline void writeHeldBackLogCounts() {
  if (log_detail::kindsHoldingLines != 0) {
    log_detail::writeHeldBackCounts();
  }
}

}  // namespace bm
