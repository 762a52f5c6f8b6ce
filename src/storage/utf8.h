// Cutting UTF-8 texts to a byte limit without leaving half a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace bm {

// The length of the longest start of `text` of at most maxBytes bytes that
// neither ends inside a character nor with an incomplete sequence (such a
// sequence at the end is dropped whether or not the text was cut).
std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes);

inline std::string_view utf8Cut(std::string_view text, std::size_t maxBytes) {
  return text.substr(0, utf8CutLength(text, maxBytes));
}

}  // namespace bm
