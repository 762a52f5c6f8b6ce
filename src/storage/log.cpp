#include "storage/log.h"

#include <array>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "host/calendar_clock.h"
#include "host/monotonic_clock.h"
#include "storage/file_access.h"
#include "storage/file_ops.h"
#include "storage/fnv_hash.h"
#include "storage/utf8.h"

namespace bm {

namespace log_detail {
int kindsHoldingLines = 0;
}  // namespace log_detail

namespace {

constexpr std::size_t kKinds = 64;
// Enough of a held-back line to say which it was.
constexpr std::size_t kHeldTextBytes = 200;

struct LineKind {
  uint64_t hash = 0;  // 0: a free slot
  int64_t windowStartMs = 0;
  int written = 0;
  int64_t heldBack = 0;
  std::size_t heldLength = 0;
  std::array<char, kHeldTextBytes> heldText{};
};

struct LogState {
  std::FILE* file = nullptr;
#ifndef _WIN32
  // What the name pointed to when the file was opened: the log removed (or
  // the game folder changed) while the session runs is opened again.
  dev_t device = 0;
  ino_t inode = 0;
#endif
  std::array<LineKind, kKinds> kinds{};
  bool unlimited = false;
};

LogState state;

using log_detail::kindsHoldingLines;

void forgetKinds() {
  state.kinds = {};
  kindsHoldingLines = 0;
}

void closeFile() {
  if (state.file != nullptr) {
    std::fclose(state.file);
    state.file = nullptr;
  }
}

// Opens the log for appending when it is not open, or no longer the file of
// its name. Text mode: CR LF line ends on Windows.
bool openForAppending() {
#ifdef _WIN32
  // An open log cannot be removed or replaced on Windows.
  if (state.file == nullptr) {
    state.file = std::fopen(kLogFileName, "a");
  }
#else
  struct stat named {};
  const bool exists = ::stat(kLogFileName, &named) == 0;
  if (state.file != nullptr &&
      (!exists || named.st_dev != state.device || named.st_ino != state.inode)) {
    closeFile();
    forgetKinds();
  }
  if (state.file == nullptr) {
    state.file = std::fopen(kLogFileName, "a");
    struct stat opened {};
    if (state.file != nullptr && ::fstat(fileno(state.file), &opened) == 0) {
      state.device = opened.st_dev;
      state.inode = opened.st_ino;
    }
  }
#endif
  return state.file != nullptr;
}

// "[d/m/yyyy h:m:s] " into `out`; its length.
int formatTimeStamp(std::time_t time, char (&out)[48]) {
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) {
    return std::snprintf(out, sizeof out, "[0/0/0 0:0:0] ");
  }
  return std::snprintf(out, sizeof out, "[%d/%d/%d %d:%d:%d] ", local->tm_mday, local->tm_mon + 1,
                       local->tm_year + 1900, local->tm_hour, local->tm_min, local->tm_sec);
}

void writeLine(std::string_view text) {
  // The clock first, so that what the plug-in asks of the host is the same
  // whether the log can be written or not (a session replays alike).
  const std::time_t now = calendarNow();
  if (!openForAppending()) {
    return;
  }
  char stamp[48];
  const int stampLength = formatTimeStamp(now, stamp);
  std::FILE* file = state.file;
  if (stampLength > 0) {
    std::fwrite(stamp, 1, static_cast<std::size_t>(stampLength), file);
  }
  const std::size_t kept = utf8CutLength(text, kLogLineMaxBytes);
  std::fwrite(text.data(), 1, kept, file);
  if (kept < text.size()) {
    std::fputs(" [...]", file);
  }
  std::fputc('\n', file);
  // A full disk fails the flush: the line is lost, the next one is tried.
  if (std::fflush(file) != 0) {
    std::clearerr(file);
  }
}

// The kind of a line: its text without digits, so that the same line with
// another number, handle or count is the same kind.
uint64_t kindOf(std::string_view text) {
  uint64_t hash = kFnvStart;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      hash = fnvStep(hash, static_cast<unsigned char>(c));
    }
  }
  return hash == 0 ? 1 : hash;
}

void writeHeldBack(LineKind& kind) {
  if (kind.heldBack == 0) {
    return;
  }
  char count[32];
  std::snprintf(count, sizeof count, "%lld", static_cast<long long>(kind.heldBack));
  std::string line = "\"";
  line.append(kind.heldText.data(), kind.heldLength).append("\" repeated ");
  line.append(count).append(" more times");
  kind.heldBack = 0;
  --kindsHoldingLines;
  writeLine(line);
}

bool windowOver(const LineKind& kind, int64_t now) {
  // A clock that went back ends the window too.
  return now - kind.windowStartMs >= kLogKindWindowMs || now < kind.windowStartMs;
}

LineKind& slotFor(uint64_t hash) {
  LineKind* free = nullptr;
  LineKind* oldest = &state.kinds[0];
  for (LineKind& kind : state.kinds) {
    if (kind.hash == hash) {
      return kind;
    }
    if (kind.hash == 0) {
      free = free == nullptr ? &kind : free;
    } else if (kind.windowStartMs < oldest->windowStartMs) {
      oldest = &kind;
    }
  }
  LineKind& taken = free != nullptr ? *free : *oldest;
  // A kind not seen for the longest gives its place up, telling what it held.
  writeHeldBack(taken);
  taken = LineKind{};
  taken.hash = hash;
  return taken;
}

// True when the line is to be written now; else it is counted.
bool admit(std::string_view text) {
  const int64_t now = monotonicMs();
  const uint64_t hash = kindOf(text);
  LineKind& kind = slotFor(hash);
  if (kind.written == 0 || windowOver(kind, now)) {
    writeHeldBack(kind);
    kind.hash = hash;  // the count's line may have found the log replaced
    kind.windowStartMs = now;
    kind.written = 0;
  }
  if (kind.written < kLogLinesPerKindPerMinute) {
    ++kind.written;
    return true;
  }
  if (kind.heldBack == 0) {
    ++kindsHoldingLines;
  }
  ++kind.heldBack;
  const std::size_t kept = utf8CutLength(text, kHeldTextBytes);
  std::memcpy(kind.heldText.data(), text.data(), kept);
  kind.heldLength = kept;
  return false;
}

}  // namespace

std::string logTimeStamp(std::time_t time) {
  char stamp[48];
  const int length = formatTimeStamp(time, stamp);
  return std::string(stamp, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void resetLog() {
  closeFile();
  forgetKinds();
  // A session ended inside a scope (a script stopped in a wait) leaves no
  // lines unlimited in the next.
  state.unlimited = false;
  // The last session's log is kept: after a crash, it is the evidence.
  std::string previous;
  if (readRegularFile(kLogFileName, previous) == FileRead::Read && !previous.empty()) {
    writeFileReplacing(kPreviousLogFileName, previous);
  }
  if (std::FILE* emptied = std::fopen(kLogFileName, "w")) {
    std::fclose(emptied);
  }
  openForAppending();
}

void writeLog(std::string_view text) {
  if (!state.unlimited && !admit(text)) {
    return;
  }
  writeLine(text);
}

void closeLog() {
  closeFile();
}

void log_detail::writeHeldBackCounts() {
  const int64_t now = monotonicMs();
  for (LineKind& kind : state.kinds) {
    if (kind.heldBack != 0 && windowOver(kind, now)) {
      writeHeldBack(kind);
      kind.written = 0;
    }
  }
}

UnlimitedLogLines::UnlimitedLogLines() : before_(state.unlimited) {
  state.unlimited = true;
}

UnlimitedLogLines::~UnlimitedLogLines() {
  state.unlimited = before_;
}

}  // namespace bm
