/*
 * Searches for the nearest name one candidate at a time, with a bound that starts from the wanted
 * name's length and tightens with each closer candidate, so nameDistance() runs only where the
 * length gap could still win.
 */
#include "storage/name_suggestions.h"

#include <algorithm>
#include <array>

namespace bm {
namespace {

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t limitFor(std::string_view wanted) {
  return wanted.size() < 4 ? 1 : wanted.size() < 12 ? 2 : 3;
}

}  // namespace

std::size_t nameDistance(std::string_view a, std::string_view b) {
  if (a.size() > kMaxComparedName || b.size() > kMaxComparedName) {
    // The largest size_t, so it is never below bestDistance_.
    return static_cast<std::size_t>(-1);
  }
  // One row of the distance table at a time.
  std::array<std::size_t, kMaxComparedName + 1> row{};
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's entry at j - 1, which row[j - 1] no longer holds.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (lowered(a[i - 1]) == lowered(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The bound starts one past the limit, as consider() compares with <: for a 5-letter name a
// distance of 2 is taken, 3 is not.
NearestName::NearestName(std::string_view wanted)
    : wanted_(wanted), limit_(limitFor(wanted)), bestDistance_(limit_ + 1) {}

void NearestName::consider(std::string_view candidate) {
  // Names that differ in length by more than the limit cannot be near.
  const std::size_t gap = candidate.size() > wanted_.size() ? candidate.size() - wanted_.size()
                                                            : wanted_.size() - candidate.size();
  if (gap >= bestDistance_) {
    return;
  }
  const std::size_t distance = nameDistance(wanted_, candidate);
  if (distance < bestDistance_) {
    bestDistance_ = distance;
    // Only a view is kept, so the candidate's text must outlive its use through best().
    best_ = candidate;
  }
}

}  // namespace bm
