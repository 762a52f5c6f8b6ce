// Text to number, as every data and settings value is read: the standard
// library's rules (leading blanks skipped, an optional sign, the number, the
// rest ignored), with the same error descriptions on every platform. MinGW's
// runtime would describe both errors only as "stoi".
#pragma once

#include <string>

namespace bm {

// Throws std::invalid_argument("invalid stoi argument") when the text does
// not start with a number, std::out_of_range("stoi argument out of range")
// when the number does not fit in 32 bits.
int toInt(const std::string& text);

// The same for a 32-bit float, with "invalid stof argument" and "stof
// argument out of range".
float toFloat(const std::string& text);

}  // namespace bm
