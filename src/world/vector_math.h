// Arithmetic on the game's positions. Everything is by value and pure.
#pragma once

#include "host/native.h"
#include "host/vector3.h"

namespace bm {

Vector3 makeVector3(float x, float y, float z);
Vector3 scale(Vector3 v, float factor);
Vector3 add(Vector3 a, Vector3 b);
Vector3 subtract(Vector3 a, Vector3 b);
// The zero vector stays the zero vector instead of dividing by zero.
Vector3 normalize(Vector3 v);
// True when every component compares equal to 0 (so -0.0 counts as zero).
bool isZero(Vector3 v);
// The 3-D distance between two points, the game's distance native's answer
// (the squares summed in double precision, the root rounded once to float)
// without asking it.
float distanceTo(Vector3 a, Vector3 b);

}  // namespace bm
