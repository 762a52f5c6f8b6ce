// The guard around each step of a tick: no exception unwinds into the host,
// and what one step raised is reported without stopping the others. A
// failure is reported in full once per kind (its description: the file, key
// and value it came from, and the error's text) in a session; when it comes
// again it is only counted, and its count logged once a minute.
#pragma once

#include <cstdint>
#include <exception>

namespace bm {

inline constexpr int64_t kRepeatReportMs = 60000;

// Logs and shows an exception that left a guarded step; null when no
// exception object could be had. A kind reported before in this session is
// counted instead: "the last failure repeated N times" (or, for another
// than the last one reported, "the failure \"...\" repeated N times") at
// most once a minute while it comes back, and once more within a minute
// after it stopped.
void reportGuardedFailure(const std::exception* error) noexcept;

// A new session (the library attached): every kind may be reported again.
void forgetReportedFailures() noexcept;

namespace guard_detail {
extern int kindsCounting;
void writeRepeatCounts() noexcept;
}  // namespace guard_detail

// Logs the counts whose minute is over. Called once a tick: a load and a
// branch while nothing is being counted.
inline void writeFailureRepeatCounts() noexcept {
  if (guard_detail::kindsCounting != 0) {
    guard_detail::writeRepeatCounts();
  }
}

// Runs one step so that no exception leaves it. True when the step ran
// through. Costs nothing on the path without an exception.
template <class Step>
bool runGuarded(Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    reportGuardedFailure(&error);
    return false;
  } catch (...) {
    reportGuardedFailure(nullptr);
    return false;
  }
  return true;
}

}  // namespace bm
