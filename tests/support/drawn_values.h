// Tuning values, settings and saved-record values as a careless edit,
// another tool or a damaged disk may leave them: numbers at the edges of
// their types, NaN and infinities, words, huge and negative numbers. One
// generator for the fuzz target and the soak, driven by whatever chooses:
// the fuzzer's bytes or a seeded random engine.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "storage/data_folder.h"
#include "storage/settings.h"

namespace bm::drawn {

// choose(n) gives a number in [0, n).
template <class Choose>
std::string value(Choose& choose) {
  static const char* const kPalette[] = {
      "0",           "1",          "-1",          "2",       "3",       "30",      "100",
      "101",         "1000",       "86400",       "86401",   "2147483", "2147484", "2147483647",
      "-2147483648", "2147483648", "99999999999", "-999",    "0.5",     "0.3",     "-0.5",
      "1e39",        "-1e39",      "1e-45",       "1e999",   "nan",     "-nan",    "inf",
      "-inf",        "yes",        "no",          "strong",  "",        "0x10",    "1e3",
      "3abc",        "\x1a",       "12\0323",     "\xC3\xBC"};
  constexpr uint32_t kCount = sizeof kPalette / sizeof kPalette[0];
  switch (choose(4)) {
    case 0:
      // A whole number of any size and sign.
      return std::to_string(static_cast<int64_t>(choose(0x7FFFFFFF)) - 0x3FFFFFFF);
    case 1:
      return std::string(1 + choose(400), static_cast<char>('0' + choose(10)));
    default:
      return kPalette[choose(kCount)];
  }
}

// The changes of one game session: key to drawn value, for DogMeta.dat,
// the settings and the saved record. Each key is drawn on one in `odds`.
struct Session {
  std::map<std::string, std::string> meta;
  std::map<std::string, std::string> settings;
  std::map<std::string, std::string> record;
};

template <class Choose>
Session session(Choose& choose, uint32_t odds = 4) {
  Session drawn;
  for (const MetaKey& key : kMetaKeys) {
    if (choose(odds) == 0) {
      drawn.meta[std::string(key.key)] = value(choose);
    }
  }
  for (const SettingDefault& setting : settingDefaults) {
    // The prompts' controls are names, not numbers: left as shipped.
    if (std::string_view(setting.value).rfind("INPUT_", 0) != 0 && choose(odds) == 0) {
      drawn.settings[std::string(setting.name)] = value(choose);
    }
  }
  for (const char* key :
       {dogkey::kBondingLevel, dogkey::kMaxHealth, dogkey::kHealthCore, dogkey::kPresetIndex,
        dogkey::kWillAttackPredators, dogkey::kWhistlingRange, dogkey::kFetchRangeMin,
        dogkey::kFetchRangeMax, dogkey::kName}) {
    if (choose(odds) == 0) {
      drawn.record[key] = value(choose);
    }
  }
  return drawn;
}

// `key=value` lines replaced in (or added to) a data file's text; an empty
// value takes the line out. (A line with a blank value is a broken line,
// which stops start-up by design; it is not drawn.)
inline std::string withValues(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, wanted] : values) {
    const std::string prefix = key + "=";
    std::size_t at = text.rfind(prefix, 0) == 0 ? 0 : text.find("\n" + prefix);
    if (at != std::string::npos && at != 0) {
      ++at;
    }
    if (at == std::string::npos) {
      if (!wanted.empty()) {
        if (!text.empty() && text.back() != '\n') {
          text += '\n';
        }
        text += prefix + wanted + "\n";
      }
      continue;
    }
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    text.replace(at, end - at, wanted.empty() ? std::string() : prefix + wanted + "\n");
  }
  return text;
}

}  // namespace bm::drawn
