// Text to number, as every data and settings value is read: the standard
// library's rules (leading blanks skipped, an optional sign, the number, the
// rest ignored), with the same error descriptions on every platform. MinGW's
// runtime would describe both errors only as "stoi".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bm {

// Throws std::invalid_argument("invalid stoi argument") when the text does
// not start with a number, std::out_of_range("stoi argument out of range")
// when the number does not fit in 32 bits.
int toInt(const std::string& text);

// The same for a 32-bit float, with "invalid stof argument" and "stof
// argument out of range".
float toFloat(const std::string& text);

// Where a value that failed to convert came from, for the log:
// "Dog.dat: 'whistling_range' is 'far', not a number".
class ValueOrigin {
 public:
  explicit ValueOrigin(std::string where) : where_(std::move(where)) {}
  virtual ~ValueOrigin() = default;
  const std::string& where() const { return where_; }

 private:
  std::string where_;
};

// The standard error of a conversion, unchanged in its description, that
// also says which value of which file raised it.
template <class StandardError>
class NamedValueError final : public StandardError, public ValueOrigin {
 public:
  NamedValueError(const StandardError& error, std::string where)
      : StandardError(error), ValueOrigin(std::move(where)) {}
};

// toInt and toFloat of the value of `key` in `file`; their errors are raised
// as NamedValueError.
int toIntOf(const std::string& text, std::string_view file, std::string_view key);
float toFloatOf(const std::string& text, std::string_view file, std::string_view key);

// How a value checked where it enters (tuning values, settings) reads: the
// whole text, blanks around it aside, must be one number of its kind.
enum class NumberFault { None, Missing, NotANumber, NotWhole, NotFinite, OutOfRange };

// Reads `text` as a whole 32-bit integer or, with `isFloat`, a finite
// 32-bit float into `value`; within [least, greatest] (above least when
// `leastExcluded`), else OutOfRange. An empty text is Missing. `value` holds
// the number read whenever there is one, out of range included.
NumberFault checkNumber(std::string_view text, bool isFloat, double least, double greatest,
                        bool leastExcluded, double& value);

// Raises what toIntOf would for a value that checkNumber found `fault` in:
// "stoi argument out of range" for one out of range, else "invalid stoi
// argument", naming the file's key.
[[noreturn]] void throwIntError(NumberFault fault, const std::string& text, std::string_view file,
                                std::string_view key);

// "'<key>' is '<text>', not a number" and the like, for the log.
std::string describeNumberFault(std::string_view key, std::string_view text, NumberFault fault,
                                double least, double greatest);

// A number as a player writes it: 300, 0.3, 1e+06.
std::string numberText(double value);
// A computed number as a 32-bit integer, cut toward zero, without the
// undefined conversion of a value out of range: one beyond the range gives
// its nearest end, NaN gives `ifNan`.
int32_t saturatedInt(double value, int32_t ifNan = 0);

}  // namespace bm
