// The demo's session script played as a test, so the demo cannot rot, and
// the runner's handling of scripts it cannot play.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "sim/demo/facts.h"
#include "sim/demo/pictures.h"
#include "sim/demo/runner.h"
#include "sim/demo/script.h"
#include "tests/demo/svg_reader.h"
#include "tests/support/case_name.h"

namespace sim::demo {
namespace {

using ::testing::HasSubstr;

// Every fact is read from the world: where the dog was, what the game
// holds, what the files hold.
TEST(DemoSessionTest, TheShippedSessionShowsWhatTheDogDoes) {
  // The script supplies the steps and the options the data folder, so one run of the two gives the
  // record that the rest of the test reads.
  RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  const SessionScript script = loadScript(BM_DEMO_SCRIPT);
  const SessionRecord record = playScript(script, options);
  // A fault ends the test here, because facts and pictures taken from a session that broke off
  // would only add misleading failures.
  ASSERT_EQ(record.fault, "");
  const std::vector<Fact> facts = sessionFacts(script, record);
  // Comparing with factNames() rather than a fixed number means that a fact added there fails this
  // test until the shipped script declares it too.
  ASSERT_EQ(facts.size(), factNames().size()) << "the shipped session shows every fact";
  for (const Fact& fact : facts) {
    // EXPECT rather than ASSERT, so one run reports each fact that did not hold, together with
    // what was seen in its place.
    EXPECT_TRUE(fact.held) << fact.name << ": " << fact.seen;
  }
  EXPECT_EQ(record.huds.size(), 5u) << "full, agitated, hidden, half, low core";
  EXPECT_FALSE(record.trackingLegs.empty());
  // This has to be an ASSERT: front() on an empty vector is undefined behaviour.
  ASSERT_FALSE(record.timeline.empty());
  EXPECT_EQ(record.timeline.front().text,
            "game started with the data folder " + std::string(BM_DATA_DIR));
  EXPECT_EQ(record.followedWalks.size(), 3u);

  // Its pictures, as the demo writes them.
  for (const std::string& svg : {mapSvg(script, record), hudSvg(record)}) {
    // Each drawing is parsed back from its SVG text, so the checks cover what a viewer would be
    // given and not the data it was drawn from.
    const bm::testing::SvgPicture picture = bm::testing::readSvg(svg);
    // Stops before the overlap check, which would say little about a picture that could not be
    // read to its end.
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    EXPECT_THAT(bm::testing::overlappingTexts(picture), ::testing::IsEmpty());
  }
}

// The narration's distances are measured in the world, not taken from the
// script's words.
TEST(DemoSessionTest, NarratedDistancesAreMeasured) {
  RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  // The deer is put at x 30, y 40, and the expected distance is sqrt(900 + 1600) = 50, a whole
  // number that needs no rounding. That figure is the distance from the origin, so it holds only
  // while the dog or player measured from stands there at 1 s. Moving the deer means working out
  // the text below again.
  const SessionRecord record = playScript(parseScript(R"({"steps": [
      {"at": 0, "do": "start"},
      {"at": 1, "do": "place", "id": "deer", "model": "deer", "x": 30, "y": 40, "say": "sees a deer {entity} away"}],
      "models": [{"name": "deer", "hash": "0x423417A7", "animalType": "0x1E4F3E2A"}]})",
                                                      "near.json"),
                                          options);
  ASSERT_EQ(record.fault, "");
  bool said = false;
  for (const TimelineLine& line : record.timeline) {
    // The whole line must match, with {entity} already replaced by the number. Its place in the
    // timeline does not matter, since other lines may come before or after it.
    said = said || line.text == "sees a deer 50 away";
  }
  EXPECT_TRUE(said);
}

// A session names the facts it shows; only those are checked.
TEST(DemoSessionTest, OnlyTheFactsASessionDeclaresAreChecked) {
  RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  const SessionScript script =
      parseScript(R"({"facts": ["dismissed"], "steps": [{"at": 0, "do": "start"}]})", "short.json");
  // This script only starts the game, so the one fact it declares comes back as not held instead
  // of being dropped from the list.
  const std::vector<Fact> facts = sessionFacts(script, playScript(script, options));
  // Guards the facts[0] reads below, which would run past the end of an empty list.
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0].name, "dismissed");
  EXPECT_FALSE(facts[0].held) << "there never was a dog: " << facts[0].seen;
}

// One row of the table below: a script as JSON text and a part of the message that must refuse it.
// A part is enough, so a row can leave out wording it does not care about.
struct BadScript {
  const char* name;
  const char* text;
  const char* complaint;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// A script that cannot be played is refused as it is read, naming the file,
// the step and why, rather than found out while it plays.
TEST_P(BadScriptTest, IsRefusedAtLoadWithTheReason) {
  // Stays empty when nothing is thrown. No row expects an empty complaint, so a script that is
  // wrongly accepted fails the match at the end.
  std::string complaint;
  try {
    // The second argument is only the name that messages carry; the script itself is the text
    // passed first.
    parseScript(GetParam().text, "bad.json");
  } catch (const std::runtime_error& error) {
    complaint = error.what();
  }
  EXPECT_THAT(complaint, HasSubstr(GetParam().complaint));
}

// Steps are counted from 0, so "step 1" is the second one. Each script is meant to be wrong in one
// way only, or another complaint could come first. In "entity_of_the_last_game", step 1 places
// 'a', the restart in step 2 forgets it, and step 3 is refused for naming it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    ::testing::Values(
        BadScript{"not_json", "{\"steps\": [", "bad.json: "},
        BadScript{"steps_out_of_order",
                  R"({"steps": [{"at": 2, "do": "start"}, {"at": 1, "do": "note", "text": ""}]})",
                  "bad.json: step 1 (note): at 1.000000 s comes before the step ahead of it"},
        BadScript{"unknown_action",
                  R"({"steps": [{"at": 0, "do": "start"}, {"at": 600, "do": "fly"}]})",
                  "bad.json: step 1 (fly): unknown action 'fly'"},
        BadScript{
            "unknown_entity",
            R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "shoot", "entity": "elk"}]})",
            "bad.json: step 1 (shoot): no entity called 'elk'"},
        BadScript{"entity_of_the_last_game",
                  R"({"models": [{"name": "deer", "hash": 1}], "steps": [{"at": 0, "do": "start"},
                      {"at": 1, "do": "place", "id": "a", "model": "deer"},
                      {"at": 2, "do": "restart"}, {"at": 3, "do": "shoot", "entity": "a"}]})",
                  "step 3 (shoot): no entity called 'a'"},
        BadScript{"unknown_model",
                  R"({"steps": [{"at": 0, "do": "start"},
                                {"at": 1, "do": "place", "id": "a", "model": "bear"}]})",
                  "step 1 (place): place 'a': no model called 'bear'"},
        BadScript{"misspelt_field",
                  R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "walk", "x": 1, "y": 2,
                                 "sped": 3}]})",
                  "step 1 (walk): unknown field \"sped\""},
        BadScript{"missing_field",
                  R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "walk"}]})",
                  "step 1 (walk): needs \"x\""},
        BadScript{
            "wrong_type",
            R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "interior", "inside": 1}]})",
            "step 1 (interior): \"inside\" must be true or false"},
        BadScript{
            "unknown_distance",
            R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "whistle", "say": "{horse}"}]})",
            "step 1 (whistle): \"say\" names {horse}"},
        BadScript{
            "distance_without_entity",
            R"({"steps": [{"at": 0, "do": "start"}, {"at": 1, "do": "whistle", "say": "{entity}"}]})",
            "but the step names no entity"},
        BadScript{"unknown_fact", R"({"facts": ["flies"], "steps": []})", "no fact called 'flies'"},
        BadScript{"before_start", R"({"steps": [{"at": 0, "do": "whistle"}]})",
                  "bad.json: step 0 (whistle): comes before the session started"}),
    bm::testing::CaseName());

}  // namespace
}  // namespace sim::demo
