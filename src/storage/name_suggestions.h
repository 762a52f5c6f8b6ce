// "Did you mean ...?": the known name nearest to one a player wrote,
// letters compared without case, by the number of letters to add, remove
// or change (at most 1 for a short name, 2 up to 11 letters, 3 beyond).
#pragma once

#include <cstddef>
#include <string_view>

namespace bm {

// The edit distance between two names, letters compared without case;
// names longer than kMaxComparedName count as too far from anything.
inline constexpr std::size_t kMaxComparedName = 64;
std::size_t nameDistance(std::string_view a, std::string_view b);

// Offered each known name in turn, keeps the nearest that is near enough;
// the first of equally near ones.
class NearestName {
 public:
  explicit NearestName(std::string_view wanted);
  void consider(std::string_view candidate);
  // Empty when no name offered was near enough.
  std::string_view best() const { return best_; }

 private:
  std::string_view wanted_;
  std::size_t limit_;
  std::size_t bestDistance_;
  std::string_view best_;
};

}  // namespace bm
