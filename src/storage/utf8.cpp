#include "storage/utf8.h"

namespace bm {
namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts; 1 for ASCII and for bytes
// that start none (kept as they are).
std::size_t sequenceLength(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) {
    return 4;
  }
  if (c >= 0xE0 && c < 0xF0) {
    return 3;
  }
  if (c >= 0xC2 && c < 0xE0) {
    return 2;
  }
  return 1;
}

}  // namespace

std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes) {
  std::size_t length = text.size() < maxBytes ? text.size() : maxBytes;
  // The last lead byte within a sequence's reach of the end.
  for (std::size_t back = 1; back <= 4 && back <= length; ++back) {
    const auto c = static_cast<unsigned char>(text[length - back]);
    if (isContinuation(c)) {
      continue;
    }
    if (sequenceLength(c) > back) {
      length -= back;
    }
    break;
  }
  return length;
}

}  // namespace bm
