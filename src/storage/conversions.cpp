/*
 * Turns text into numbers in two ways and words the faults of both. toInt and toFloat accept a
 * number at the start of the text and throw otherwise; toIntOf and toFloatOf add the file, key and
 * text to the same error, which the tick guard reads back through ValueOrigin. checkNumber wants
 * the whole text to be one number and returns a fault instead, which describeNumberFault puts into
 * words and throwIntError turns into an exception.
 */
#include "storage/conversions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bm {

int toInt(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
  // make a good number fail.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start) {
    throw std::invalid_argument("invalid stoi argument");
  }
  // Where long has 32 bits, only ERANGE tells of an overflow; where it has 64, 2147483648 converts
  // without error and the comparison with INT_MAX catches it.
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
  // ERANGE is set for a number too large, such as 1e39, and can also be set for one too small for
  // a normal float.
  if (errno == ERANGE) {
    throw std::out_of_range("stof argument out of range");
  }
  return value;
}

namespace {

std::string originOf(std::string_view file, std::string_view key, const std::string& text,
                     const char* fault) {
  std::string where(file);
  where += ": '";
  where += key;
  where += "' is '";
  where += text;
  where += "', ";
  where += fault;
  return where;
}

template <class Convert>
auto convertNamed(Convert convert, const std::string& text, std::string_view file,
                  std::string_view key) {
  // The new error derives from the one caught, so handlers for the standard type still match and
  // what() stays the same.
  try {
    return convert(text);
  } catch (const std::invalid_argument& error) {
    throw NamedValueError<std::invalid_argument>(error, originOf(file, key, text, "not a number"));
  } catch (const std::out_of_range& error) {
    throw NamedValueError<std::out_of_range>(error, originOf(file, key, text, "out of range"));
  }
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

int toIntOf(const std::string& text, std::string_view file, std::string_view key) {
  return convertNamed(toInt, text, file, key);
}

float toFloatOf(const std::string& text, std::string_view file, std::string_view key) {
  return convertNamed(toFloat, text, file, key);
}

void throwIntError(NumberFault fault, const std::string& text, std::string_view file,
                   std::string_view key) {
  if (fault == NumberFault::OutOfRange) {
    throw NamedValueError<std::out_of_range>(std::out_of_range("stoi argument out of range"),
                                             originOf(file, key, text, "out of range"));
  }
  // Missing and NotFinite share the wording "not a number" here, while describeNumberFault tells
  // them apart.
  throw NamedValueError<std::invalid_argument>(
      std::invalid_argument("invalid stoi argument"),
      originOf(file, key, text,
               fault == NumberFault::NotWhole ? "not a whole number" : "not a number"));
}

NumberFault checkNumber(std::string_view text, bool isFloat, double least, double greatest,
                        bool leastExcluded, double& value) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty()) {
    return NumberFault::Missing;
  }
  // The C functions read up to a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  const char* start = copy.c_str();
  char* end = nullptr;
  errno = 0;
  // Floats as the getter converts them, so a value that passes here never
  // raises there (an underflow included).
  const double number = isFloat ? std::strtof(start, &end) : std::strtod(start, &end);
  if (end == start || *end != '\0') {
    return NumberFault::NotANumber;  // "far", "12abc"
  }
  // Infinity comes about in two ways: "inf" written out is NotFinite, while "1e999" overflows with
  // ERANGE and goes on to be OutOfRange.
  if (std::isnan(number) || (std::isinf(number) && errno != ERANGE)) {
    return NumberFault::NotFinite;
  }
  // Set before the remaining tests, so that OutOfRange and NotWhole still hand the number back;
  // the returns above leave value untouched.
  value = number;
  if (errno == ERANGE) {
    return NumberFault::OutOfRange;
  }
  // An integer is read as a double first, so "2.5" is told apart as NotWhole instead of being cut
  // to 2.
  if (!isFloat && number != std::floor(number)) {
    return NumberFault::NotWhole;
  }
  // With least 0 and greatest 1, 0 passes unless leastExcluded is set; 1 passes either way.
  if (number < least || number > greatest || (leastExcluded && number <= least)) {
    return NumberFault::OutOfRange;
  }
  return NumberFault::None;
}

std::string numberText(double value) {
  char text[32];
  // %g keeps six significant digits, so 1234567 becomes 1.23457e+06, and its longest result fits
  // well within the buffer.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string describeNumberFault(std::string_view key, std::string_view text, NumberFault fault,
                                double least, double greatest) {
  std::string message = "'";
  message += key;
  message += "' is ";
  // Returns early because there is no text to quote.
  if (fault == NumberFault::Missing) {
    message += "missing";
    return message;
  }
  message += "'";
  message += text;
  message += "', ";
  switch (fault) {
    case NumberFault::NotANumber:
      message += "not a number";
      break;
    case NumberFault::NotWhole:
      message += "not a whole number";
      break;
    case NumberFault::NotFinite:
      message += "not a finite number";
      break;
    default:
      message += "out of range (" + numberText(least) + " to " + numberText(greatest) + ")";
      break;
  }
  return message;
}

int32_t saturatedInt(double value, int32_t ifNan) {
  // Only NaN differs from itself. It would fail both comparisons below and reach the cast, which
  // is undefined for it.
  if (value != value) {
    return ifNan;
  }
  if (value <= static_cast<double>(INT32_MIN)) {
    return INT32_MIN;
  }
  // A double holds both ends of the range exactly, so the comparisons are exact: 3e9 gives
  // 2147483647, and -2.7 goes on to the cast and gives -2.
  if (value >= static_cast<double>(INT32_MAX)) {
    return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

}  // namespace bm
