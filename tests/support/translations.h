// The shipped translations as test parameters: every game language but
// English, each case named by its code ("zh-hans" as zh_hans).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/language.h"

namespace bm::testing {

inline std::vector<GameLanguage> translations() {
  std::vector<GameLanguage> found;
  for (const GameLanguage& language : kGameLanguages) {
    if (language.code != kEnglish) {
      found.push_back(language);
    }
  }
  return found;
}

inline std::string translationName(const ::testing::TestParamInfo<GameLanguage>& info) {
  std::string name(info.param.code);
  for (char& c : name) {
    c = c == '-' ? '_' : c;
  }
  return name;
}

}  // namespace bm::testing
