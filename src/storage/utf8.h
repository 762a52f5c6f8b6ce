// Cutting UTF-8 texts to a byte limit without leaving half a character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace bm {

// The length of the longest start of `text` of at most maxBytes bytes that
// neither ends inside a character nor with an incomplete sequence (such a
// sequence at the end is dropped whether or not the text was cut).
std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes);

inline std::string_view utf8Cut(std::string_view text, std::size_t maxBytes) {
  return text.substr(0, utf8CutLength(text, maxBytes));
}

// A text cut to at most MaxBytes bytes between characters, held as a C text
// for a native, without the heap.
template <std::size_t MaxBytes>
class CutText {
 public:
  explicit CutText(std::string_view text) {
    const std::size_t length = utf8CutLength(text, MaxBytes);
    std::memcpy(text_, text.data(), length);
    text_[length] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  char text_[MaxBytes + 1];
};

}  // namespace bm
