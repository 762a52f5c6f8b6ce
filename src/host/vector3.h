// Position layout shared with the game: three floats, each in its own 8-byte
// slot, as natives return positions and fill out-parameters.
#pragma once

#include <cstddef>

namespace bm {

struct Vector3 {
  alignas(8) float x = 0.0f;
  alignas(8) float y = 0.0f;
  alignas(8) float z = 0.0f;
};

static_assert(sizeof(Vector3) == 24);
static_assert(offsetof(Vector3, y) == 8 && offsetof(Vector3, z) == 16);

}  // namespace bm
