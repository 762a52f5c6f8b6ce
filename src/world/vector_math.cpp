/*
 * Computes component by component on copies; lengths are summed in double and narrowed to float
 * once, at the end.
 */
#include "world/vector_math.h"

#include <cmath>

namespace bm {

Vector3 makeVector3(float x, float y, float z) {
  return Vector3{x, y, z};
}

Vector3 scale(Vector3 v, float factor) {
  return Vector3{v.x * factor, v.y * factor, v.z * factor};
}

Vector3 add(Vector3 a, Vector3 b) {
  return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 subtract(Vector3 a, Vector3 b) {
  return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 normalize(Vector3 v) {
  // Squares of large or tiny floats would overflow or vanish in float; double holds them. For
  // example (3, 4, 0) has length 5 and gives about (0.6, 0.8, 0).
  const double x = v.x;
  const double y = v.y;
  const double z = v.z;
  const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
  if (length == 0.0f) {
    return Vector3{};
  }
  const float inverse = 1.0f / length;
  return scale(v, inverse);
}

bool isZero(Vector3 v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float distanceTo(Vector3 a, Vector3 b) {
  // Widening one operand makes the subtraction itself run in double, so the difference is not
  // rounded to float first.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double dz = static_cast<double>(a.z) - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace bm
