/*
 * Keeps a table of the failures seen in a session, found again by their description text. A new
 * text takes a slot and is reported in full; a known one only raises its slot's counter. A counter
 * is written out by the next repeat after its minute is over or by the per-tick pass, whichever
 * comes first. The table has no lock, so reports and the per-tick pass must not run at the same
 * time.
 */
#include "script/tick_guard.h"

#include <array>
#include <string>

#include "host/monotonic_clock.h"
#include "storage/conversions.h"
#include "storage/log.h"
#include "world/messages.h"

namespace bm {

namespace guard_detail {
// How many slots have repeats above zero: raised at a slot's first uncounted repeat, lowered when
// its count is written. The per-tick check looks at nothing else, so a number too low would leave
// counts unwritten.
int kindsCounting = 0;
}  // namespace guard_detail

namespace {

using guard_detail::kindsCounting;

struct FailureKind {
  std::string description;  // the origin's line and the error's text
  int64_t repeats = 0;      // since the last line about it
  int64_t lastLineMs = 0;
};

// Kinds beyond the last slot share it, unreported: a session that fails in
// that many ways has said enough on screen.
constexpr std::size_t kKinds = 32;
constexpr std::size_t kOtherKinds = kKinds - 1;

struct Failures {
  std::array<FailureKind, kKinds> kinds;
  std::size_t known = 0;  // the kinds of their own, below kOtherKinds
  bool othersSeen = false;
  // kKinds is no valid index and stands for "none reported yet".
  std::size_t lastReported = kKinds;
};

Failures failures;

void writeCount(std::size_t index, int64_t now) {
  FailureKind& kind = failures.kinds[index];
  std::string line;
  if (index == kOtherKinds) {
    line = "other failures repeated ";
  } else if (index == failures.lastReported) {
    line = "the last failure repeated ";
  } else {
    // With an origin the description has two lines, and only the first, naming file, key and
    // value, is quoted; without a line break the whole text is.
    const std::string& description = kind.description;
    line = "the failure \"";
    line.append(description, 0, description.find('\n')).append("\" repeated ");
  }
  line.append(std::to_string(kind.repeats)).append(" times");
  // Cleared only once the line is built, so a failed allocation above keeps the count for a later
  // try. The time below stays on whole minutes: after 1000, a line written at 126000 stores
  // 121000, not 126000.
  kind.repeats = 0;
  // On the minutes since the full report, so that frames do not add up.
  kind.lastLineMs = now < kind.lastLineMs ? now : now - (now - kind.lastLineMs) % kRepeatReportMs;
  --kindsCounting;
  const UnlimitedLogLines counted;
  writeLog(line);
}

bool minuteOver(const FailureKind& kind, int64_t now) {
  // A clock reading before the last line also counts as over, or the count would wait until the
  // clock caught up.
  return now - kind.lastLineMs >= kRepeatReportMs || now < kind.lastLineMs;
}

void reportInFull(const std::exception* error, const ValueOrigin* origin) {
  const UnlimitedLogLines reported;
  if (origin != nullptr) {
    writeLog(origin->where());
  }
  writeLog("Something wrong happened");
  if (error == nullptr) {
    writeLog("No exception captured.");
    return;
  }
  std::string text = "[Brindlemoor] Fatal: ";
  text += error->what();
  text += ", check the logs for more info.";
  writeLog(text);
  showNotification(text.c_str());
}

}  // namespace

void reportGuardedFailure(const std::exception* error) noexcept {
  try {
    // A cast across to the exception's other base: null for a plain standard exception, and for a
    // null error too.
    const ValueOrigin* origin = dynamic_cast<const ValueOrigin*>(error);
    std::string description = origin != nullptr ? origin->where() + '\n' : std::string();
    description += error != nullptr ? error->what() : "No exception captured.";
    const int64_t now = monotonicMs();
    std::size_t index = 0;
    while (index < failures.known && failures.kinds[index].description != description) {
      ++index;
    }
    if (index == failures.known) {
      const bool ownSlot = failures.known < kOtherKinds;
      // Slots 0 to 30 go to the first 31 kinds. The next new kind is still reported in full, in
      // the shared slot; later ones are only counted there.
      if (ownSlot || !failures.othersSeen) {
        index = ownSlot ? failures.known++ : kOtherKinds;
        failures.othersSeen = failures.othersSeen || !ownSlot;
        FailureKind& kind = failures.kinds[index];
        kind.description = std::move(description);
        kind.lastLineMs = now;
        failures.lastReported = index;
        reportInFull(error, origin);
        return;
      }
      index = kOtherKinds;
    }
    FailureKind& kind = failures.kinds[index];
    if (kind.repeats++ == 0) {
      ++kindsCounting;
    }
    if (minuteOver(kind, now)) {
      writeCount(index, now);
    }
  } catch (...) {
    // Out of memory while reporting: nothing more can be said safely.
  }
}

void forgetReportedFailures() noexcept {
  // Old descriptions may stay in place: the search stops at known, and a slot's text and time are
  // overwritten when it is taken.
  failures.known = 0;
  failures.othersSeen = false;
  failures.lastReported = kKinds;
  for (FailureKind& kind : failures.kinds) {
    kind.repeats = 0;
  }
  kindsCounting = 0;
}

void guard_detail::writeRepeatCounts() noexcept {
  try {
    const int64_t now = monotonicMs();
    // Goes over the whole table rather than up to known, which does not include the shared last
    // slot.
    for (std::size_t index = 0; index < kKinds; ++index) {
      if (failures.kinds[index].repeats != 0 && minuteOver(failures.kinds[index], now)) {
        writeCount(index, now);
      }
    }
  } catch (...) {
  }
}

}  // namespace bm
