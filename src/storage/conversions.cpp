#include "storage/conversions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace bm {

int toInt(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start) {
    throw std::invalid_argument("invalid stoi argument");
  }
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    throw std::out_of_range("stoi argument out of range");
  }
  return static_cast<int>(value);
}

float toFloat(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(start, &end);
  if (end == start) {
    throw std::invalid_argument("invalid stof argument");
  }
  if (errno == ERANGE) {
    throw std::out_of_range("stof argument out of range");
  }
  return value;
}

}  // namespace bm
