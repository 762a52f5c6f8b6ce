// The demo's pictures read back as SVG: well-formed, with what each must
// show, and no label over another label or a building.
#include "sim/demo/pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/demo/svg_reader.h"

namespace sim::demo {
namespace {

using bm::testing::readSvg;
using bm::testing::SvgPicture;

// A small session: a walk with the dog near a saloon, a stay, a shot deer,
// a retrieval teleport, then a long ride to a camp 500 units away.
class PicturesTest : public ::testing::Test {
 protected:
  // Builds the session by hand, so the tests know each position. The walk has a point each second
  // for two minutes, from (0, 0) to (48, 24), with times in milliseconds.
  PicturesTest() {
    script.title = "A small session";
    script.landmarks.push_back({"Saloon", 30.0f, 30.0f, 15.0f, 10.0f});
    for (int second = 0; second <= 120; ++second) {
      const float t = static_cast<float>(second);
      record.playerPath.push_back(
          {t * 0.4f, t * 0.2f, static_cast<uint64_t>(second) * 1000, false});
    }
    record.dogPaths.emplace_back();
    // The dog trails the player by (2, 1) and so ends the walk at (46, 23). The teleport after it
    // moves just one unit, to (46, 22), so the jump can be told by its flag and not by distance.
    for (const PathPoint& p : record.playerPath) {
      record.dogPaths[0].push_back({p.x - 2.0f, p.y - 1.0f, p.timeMs, false});
    }
    // A teleport, then the ride and the camp.
    record.dogPaths[0].push_back({46.0f, 22.0f, 121000, true});
    for (int second = 121; second <= 200; ++second) {
      // t runs from 1/80 to 1, so the ride ends at (448, 324), 400 and 300 units on, which is 500
      // in a straight line; the carcass marker lies at that point.
      const float t = static_cast<float>(second - 120) / 80.0f;
      record.playerPath.push_back(
          {48.0f + t * 400.0f, 24.0f + t * 300.0f, static_cast<uint64_t>(second) * 1000, false});
    }
    // The two stays lie half a unit apart and must merge; the doe is the one marker far from the
    // walk.
    record.markers = {
        {"bonded", "bonded", {1.0f, 1.0f}},         {"stay", "stays", {20.0f, 12.0f}},
        {"stay", "stays", {20.5f, 12.0f}},          {"marked", "deer", {40.0f, 5.0f}},
        {"fight", "fights cougar", {25.0f, 20.0f}}, {"danger", "cougar", {28.0f, 22.0f}},
        {"horse", "horse", {48.0f, 25.0f}},         {"carcass", "doe", {448.0f, 324.0f}}};
    record.trackingLegs = {{10.0f, 10.0f}, {20.0f, 20.0f}};
  }

  SessionScript script;
  SessionRecord record;
};

TEST_F(PicturesTest, TheMapShowsWhereThingsHappenWithItsAids) {
  const SvgPicture map = readSvg(mapSvg(script, record));
  ASSERT_TRUE(map.wellFormed) << map.error;
  struct Expected {
    const char* what;
    const char* element;
    const char* cls;
  };
  for (const Expected& e :
       {Expected{"grid", "g", "grid"}, Expected{"scale bar", "g", "scale-bar"},
        Expected{"start", "g", "start"}, Expected{"end", "g", "end"},
        Expected{"bonding spot", "g", "bonded"}, Expected{"stay spot", "g", "stay"},
        Expected{"fight", "g", "fight"}, Expected{"carcass", "g", "carcass"},
        Expected{"marked deer", "g", "marked"}, Expected{"horse", "g", "horse"},
        Expected{"building", "rect", "building"}, Expected{"time marks", "circle", "time-mark"},
        Expected{"teleport as a jump", "line", "jump"},
        Expected{"player path", "polyline", "player-path"},
        Expected{"dog path", "polyline", "dog-path"}}) {
    // Only presence is checked: a match in the legend counts as well as one in a view.
    EXPECT_FALSE(map.all(e.element, e.cls).empty()) << e.what;
  }
  // Two repeats of a stay at one spot are one marker, in the main view.
  const auto stays = map.all("g", "stay");
  EXPECT_EQ(stays.size(), 2u) << "one in the view, one in the legend";
}

TEST_F(PicturesTest, TheLongRideGoesIntoAnInsetAndTheMainViewFitsTheRest) {
  const SvgPicture map = readSvg(mapSvg(script, record));
  ASSERT_TRUE(map.wellFormed) << map.error;
  const SvgPicture* picture = &map;
  // Looks an element up by id, since all() selects by element and class. The pointer leads into
  // map.elements, so it is good only while map lives.
  const auto view = [&](const std::string& id) -> const bm::testing::SvgElement* {
    for (const auto& e : picture->elements) {
      if (e.attribute("id") == id) {
        return &e;
      }
    }
    return nullptr;
  };
  ASSERT_NE(view("view-main"), nullptr);
  ASSERT_NE(view("view-inset-1"), nullptr) << "the camp 500 units away";
  // The main view's frame is at most 640 px for about 80 units: the ride
  // does not squeeze it.
  const auto frames = map.all("rect", "frame");
  ASSERT_EQ(frames.size(), 2u);
  // Relies on the main view's frame coming before the inset's in the SVG; the size check above
  // makes the index valid.
  EXPECT_GT(std::stod(frames[0]->attribute("width")), 300.0);
}

TEST_F(PicturesTest, MapLabelsCoverNoLabelAndNoBuilding) {
  const SvgPicture map = readSvg(mapSvg(script, record));
  ASSERT_TRUE(map.wellFormed) << map.error;
  EXPECT_THAT(bm::testing::overlappingTexts(map), ::testing::IsEmpty());
  // Texts are checked against each other across the whole picture, buildings against texts of
  // class label only.
  for (const auto* building : map.all("rect", "building")) {
    for (const auto* label : map.all("text", "label")) {
      EXPECT_FALSE(bm::testing::textBox(*label).overlaps(bm::testing::rectBox(*building)))
          << label->text;
    }
  }
}

TEST(HudPictureTest, DrawsTheMeterAsTheGameWouldWithCoreAndTimeInEachTitle) {
  SessionRecord record;
  // The sprites share one place and size, so the picture can tell them apart by dictionary,
  // texture and red only.
  const auto drawn = [](const char* dictionary, const char* texture, int red) {
    DrawnSprite s;
    s.dictionary = dictionary;
    s.texture = texture;
    s.centreX = 0.151f;
    s.centreY = 0.95f;
    s.width = 0.024f;
    s.height = 0.043f;
    s.red = red;
    s.alpha = 255;
    s.visible = true;
    return s;
  };
  // 3400000 ms is 56 minutes 40 seconds, the 00:56:40.0 in the title below; the 50 at the end is
  // the core value shown there.
  record.huds.push_back(
      {"half",
       3400000,
       {drawn("rpg_textures", "rpg_background", 0),
        drawn("rpg_meter_track", "rpg_meter_track_9", 109), drawn("rpg_meter", "rpg_meter_49", 229),
        drawn("rpg_core_health", "core_state_7", 229), drawn("blips", "blip_animal", 229)},
       50});
  record.huds.push_back({"agitated", 196000, {drawn("rpg_textures", "rpg_agitation", 255)}, 98});
  // A hidden HUD draws no sprites but still gets its panel, with a screen outline and a title.
  record.huds.push_back({"hidden", 381000, {}, 96});
  const SvgPicture hud = readSvg(hudSvg(record));
  ASSERT_TRUE(hud.wellFormed) << hud.error;
  EXPECT_EQ(hud.all("rect", "screen").size(), 3u) << "an outline of the screen in each panel";
  const auto ring = hud.all("path", "meter-ring");
  // Only the first panel has a meter sprite, so the two rings are both its own.
  ASSERT_EQ(ring.size(), 2u) << "at its size on the screen and enlarged";
  // Indexes count from 0: (49 + 1) / 100 = 0.5, and for the core (7 + 1) / 16 = 0.5. The attribute
  // is compared as text, so 0.50 would fail.
  EXPECT_EQ(ring[0]->attribute("data-fill"), "0.5") << "meter index 49 of 100";
  const auto core = hud.all("circle", "core-fill");
  ASSERT_EQ(core.size(), 2u);
  EXPECT_EQ(core[0]->attribute("data-fill"), "0.5") << "core state 7 of 16";
  EXPECT_FALSE(hud.all("polygon", "agitation").empty());
  std::vector<std::string> titles;
  for (const auto* title : hud.all("text", "title")) {
    titles.push_back(title->text);
  }
  EXPECT_THAT(titles, ::testing::Contains("core 50, 00:56:40.0"));
  EXPECT_THAT(titles, ::testing::Contains("core 96, 00:06:21.0"));
  std::vector<std::string> legend;
  for (const auto* line : hud.all("text", "legend")) {
    legend.push_back(line->text);
  }
  EXPECT_THAT(legend, ::testing::Contains(::testing::HasSubstr("rpg_meter_49 (rpg_meter)")));
  EXPECT_THAT(bm::testing::overlappingTexts(hud), ::testing::IsEmpty());
}

}  // namespace
}  // namespace sim::demo
