// Names each case of a parameterised test by the `name` field of its
// parameter, so a failing case reads as what it tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bm::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace bm::testing
