// The game's name hash: Jenkins one-at-a-time over the lower-cased name.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

constexpr uint32_t joaat(std::string_view name) {
  uint32_t hash = 0;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
      byte = static_cast<unsigned char>(byte - 'A' + 'a');
    }
    hash += byte;
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  return hash;
}

static_assert(joaat("BLIP_STYLE_COMPANION") == 422991367u);

}  // namespace sim
