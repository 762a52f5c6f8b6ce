/*
 * Writes time-stamped lines to the log, opening the file anew for each, and starts a fresh log
 * after copying the last one aside.
 */
#include "storage/log.h"

#include <filesystem>
#include <fstream>

#include "host/calendar_clock.h"
#include "storage/file_ops.h"

namespace bm {

std::string logTimeStamp(std::time_t time) {
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) {
    return "[0/0/0 0:0:0] ";
  }
  std::string stamp;
  stamp.reserve(24);
  stamp += '[';
  stamp += std::to_string(local->tm_mday);
  stamp += '/';
  // tm_mon counts from 0 and tm_year from 1900: 2 and 124 give "3/2024".
  stamp += std::to_string(local->tm_mon + 1);
  stamp += '/';
  stamp += std::to_string(local->tm_year + 1900);
  stamp += ' ';
  stamp += std::to_string(local->tm_hour);
  stamp += ':';
  stamp += std::to_string(local->tm_min);
  stamp += ':';
  stamp += std::to_string(local->tm_sec);
  stamp += "] ";
  return stamp;
}

void resetLog() {
  // The last session's log is kept: after a crash, it is the evidence.
  std::error_code error;
  // On failure file_size returns the largest value, which is above 0, so the error must be tested
  // too. The copy has to come before the truncation below.
  if (std::filesystem::file_size(kLogFileName, error) > 0 && !error) {
    copyFile(kLogFileName, kPreviousLogFileName);
  }
  std::ofstream file(kLogFileName, std::ios::out | std::ios::trunc);
}

void writeLog(std::string_view text) {
  std::string line = logTimeStamp(calendarNow());
  std::ofstream file(kLogFileName, std::ios::out | std::ios::app);
  if (!file) {
    return;
  }
  line.append(text);
  line += '\n';
  file << line;
}

}  // namespace bm
