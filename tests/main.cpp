#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "host/native.h"

namespace {

// Each test is a new game: nothing the plug-in remembered from the last
// one's world holds in it (in the game, every tick starts by forgetting).
class ForgetAnswersBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { bm::forgetAnswers(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Log time stamps are local time; pin the zone so expected stamps are fixed.
  setenv("TZ", "UTC", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAnswersBeforeEachTest);
  return RUN_ALL_TESTS();
}
