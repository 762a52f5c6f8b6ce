// Which prompts the player sees and can use around the companion, and the
// follow, stay, praise, track and revive commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/companion_fixture.h"

namespace bm::testing {
namespace {

class PromptHandlingTest : public CompanionTest {};

TEST_F(PromptHandlingTest, AStandingDogNearThePlayerOffersItsCommands) {
  start();
  EXPECT_TRUE(usable(label::kStay));
  EXPECT_TRUE(usable(label::kPraise));
  EXPECT_TRUE(usable(label::kRename));
  EXPECT_TRUE(usable(label::kDismiss));
  EXPECT_FALSE(shown(label::kFollow));
  EXPECT_FALSE(shown(label::kFeed)) << "no food";
  EXPECT_FALSE(shown(label::kRevive));
  EXPECT_FALSE(shown(label::kTrack));
}

}  // namespace
}  // namespace bm::testing
