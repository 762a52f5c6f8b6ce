// The demo's session script played as a test, so the demo cannot rot, and
// the runner's handling of scripts it cannot play.
#include "sim/demo/session_script.h"
#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sim::demo {
namespace {

using ::testing::HasSubstr;

TEST(DemoSessionTest, TheShippedSessionShowsWhatTheDogDoes) {
  RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  const SessionRecord record = playScript(loadScript(BM_DEMO_SCRIPT), options);
  ASSERT_EQ(record.fault, "");
  const std::vector<Fact> facts = sessionFacts(record);
  ASSERT_EQ(facts.size(), 7u);
  for (const Fact& fact : facts) {
    EXPECT_TRUE(fact.held) << fact.name << ": " << fact.seen;
  }
  EXPECT_EQ(record.huds.size(), 5u) << "full, agitated, hidden, half, low core";
  EXPECT_FALSE(record.trackingLegs.empty());
}

struct BadScript {
  const char* name;
  const char* text;
  const char* complaint;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// A script that cannot be played says where and why, rather than playing
// something else.
TEST_P(BadScriptTest, IsRefusedWithTheReason) {
  RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  std::string complaint;
  try {
    const SessionRecord record = playScript(parseScript(GetParam().text, "bad.json"), options);
    complaint = record.fault;
  } catch (const std::runtime_error& error) {
    complaint = error.what();
  }
  EXPECT_THAT(complaint, HasSubstr(GetParam().complaint));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    ::testing::Values(
        BadScript{"not_json", "{\"steps\": [", "bad.json: "},
        BadScript{"steps_out_of_order",
                  R"({"steps": [{"at": 2, "do": "start"}, {"at": 1, "do": "note"}]})",
                  "comes before the step ahead of it"},
        BadScript{"unknown_action",
                  R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "fly"}]})",
                  "unknown action 'fly'"},
        BadScript{
            "unknown_entity",
            R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "shoot", "entity": "elk"}]})",
            "no entity called 'elk'"},
        BadScript{"unknown_model",
                  R"({"steps": [{"at": 0, "do": "start"},
                                {"at": 1, "do": "place", "id": "a", "model": "bear"}]})",
                  "no model called 'bear'"},
        BadScript{"before_start", R"({"steps": [{"at": 0, "do": "whistle"}]})",
                  "before the session started"}),
    bm::testing::CaseName());

}  // namespace
}  // namespace sim::demo
