// Bond points earned by caring for the companion, the levels they reach,
// and how the saved record carries them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "brindlemoor_api.h"
#include "script/entry.h"
#include "sim/companion_state.h"
#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

constexpr int kFeedWaitFrames = 3000 / 33 + 3;
constexpr const char* kMeat = "provision_gamey_bird_meat";

class BondTest : public CompanionTest {
 public:
  BondTest() { adoptRex(); }

  // The Dog.dat value on disk, or "" when the key is absent.
  std::string saved(const std::string& key) {
    const std::string file = "\n" + dogDat();
    const std::size_t at = file.find("\n" + key + "=");
    if (at == std::string::npos) {
      return "";
    }
    const std::size_t start = at + key.size() + 2;
    return file.substr(start, file.find('\n', start) - start);
  }
  int points() {
    const std::string text = saved("bonding_points");
    return text.empty() ? 0 : std::stoi(text);
  }
  // Plays `seconds` of game time in frames of a second, then goes back to
  // the usual frame.
  void playSeconds(int seconds) {
    session.game().setFrameMs(1000);
    tick(seconds);
    session.game().setFrameMs(33);
  }
  int count(const std::string& line) {
    const std::vector<std::string> lines = session.logMessages();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::vector<sim::ShownHelpText> helpTextsSince(std::size_t first) {
    return {world.ui.helpTexts.begin() + static_cast<std::ptrdiff_t>(first),
            world.ui.helpTexts.end()};
  }
  void setLangLine(const std::string& key, const std::string& value) {
    std::string lang = session.folder().readFile("Brindlemoor/Lang.dat");
    const std::size_t at = lang.find(key + "=");
    lang.replace(at, lang.find('\n', at) - at, key + "=" + value);
    session.folder().writeFile("Brindlemoor/Lang.dat", lang);
  }

  void praise() {
    complete(label::kPraise);
    tick(2);
  }
  void feedFromSatchel() {
    world.inventories.give(sim::kPlayerInventory, sim::joaat(kMeat), 1);
    tick(2);
    complete(label::kFeed);
    tick(kFeedWaitFrames + 2);
  }
  void shootDeer() {
    const int32_t deer = world.entities.addPed(
        sim::Ped().model(kDeerModel).animal(kDeerType).at(40.0f, 0.0f).dead());
    world.companion.killers[deer] = sim::kPlayerPedHandle;
    world.events.post(sim::kGameEventQueue, session.game().frame() + 1,
                      sim::gameEvent(sim::joaat("EVENT_SHOT_FIRED_BULLET_IMPACT"), {deer}));
    tick(2);
  }
  // Another script names a buck 40 ahead, ambling towards the player, and
  // the player sends the dog.
  int32_t track() {
    const int32_t buck = world.entities.addPed(
        sim::Ped().model(kDeerModel).animal(kDeerType).at(0.0f, 40.0f).walking(0.0f, -0.5f));
    world.events.post(sim::kScriptEventQueue, session.game().frame() + 1,
                      sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                       sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), buck));
    tick(2);
    complete(label::kTrack);
    tick(2);
    return buck;
  }
  void revive() {
    placeDog(1.5f, 0.0f);
    entity(dog).down = true;
    tick();
    complete(label::kRevive);
    tick(2);
  }
  void rename() {
    world.keyboard.answer = sim::KeyboardAnswer{true, "Biscuit"};
    complete(label::kRename);
    tick(4);
  }
  void refusedMeal() {
    world.interactions.refuseAll = true;
    feedFromSatchel();
    ASSERT_EQ(count("dog did not eat"), 1);
  }
  void trackToTheTarget() {
    track();
    ASSERT_TRUE(
        session.game().runUntil([] { return companionManager->currentTask == nullptr; }, 2000));
  }
  void failedTracking() {
    const int32_t buck = track();
    ASSERT_NE(companionManager->currentTask, nullptr);
    entity(buck).dead = true;
    tick(3);
    ASSERT_EQ(companionManager->currentTask, nullptr);
  }
  void fiveMinutesInRange() { playSeconds(301); }
  // The dog is held out there: as a member of the player's group it would come back.
  void fiveMinutesOutOfRange() {
    placeDog(0.0f, 150.0f);
    entity(dog).stuck = true;
    playSeconds(301);
  }
};

struct GainCase {
  const char* name;
  void (BondTest::*act)();
  int points;
};
void PrintTo(const GainCase& c, std::ostream* os) {
  *os << c.name;
}

class BondGainTest : public BondTest, public ::testing::WithParamInterface<GainCase> {};

// Each act earns its points once, saved at once; an act that did not come
// off earns nothing.
TEST_P(BondGainTest, AnActOfCareEarnsItsPointsOnce) {
  start();
  ASSERT_EQ(saved("bonding_points"), "") << "a record from before bond levels";
  (this->*GetParam().act)();
  EXPECT_EQ(points(), GetParam().points) << dogDat();
  tick(60);
  EXPECT_EQ(points(), GetParam().points) << "earned once";
  EXPECT_EQ(saved("bonding_level"), "1");
  EXPECT_EQ(dogDat().find("-999"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Acts, BondGainTest,
    ::testing::Values(GainCase{"praise", &BondTest::praise, 2},
                      GainCase{"satchel_meal", &BondTest::feedFromSatchel, 10},
                      GainCase{"refused_meal", &BondTest::refusedMeal, 0},
                      GainCase{"marked_deer", &BondTest::shootDeer, 5},
                      GainCase{"tracked_to_the_target", &BondTest::trackToTheTarget, 15},
                      GainCase{"tracking_failed", &BondTest::failedTracking, 0},
                      // The praise that follows a revive earns its own points.
                      GainCase{"revive", &BondTest::revive, 10 + 2},
                      GainCase{"rename", &BondTest::rename, 2},
                      GainCase{"five_minutes_in_range", &BondTest::fiveMinutesInRange, 1},
                      GainCase{"five_minutes_out_of_range", &BondTest::fiveMinutesOutOfRange, 0}),
    CaseName());

TEST_F(BondTest, PraiseEarnsAtMostOncePerMinuteOfGameTime) {
  start();
  praise();
  ASSERT_EQ(points(), 2);
  playSeconds(30);
  praise();
  EXPECT_EQ(points(), 2) << "30 s after the last points";
  playSeconds(31);
  praise();
  EXPECT_EQ(points(), 4) << "more than 60 s after the last points";
}

TEST_F(BondTest, TimeInRangeAddsUpOverAbsences) {
  start();
  playSeconds(200);
  placeDog(0.0f, 150.0f);
  entity(dog).stuck = true;  // held out of range: it would come back to the player
  playSeconds(200);
  EXPECT_EQ(points(), 0);
  placeDog(2.0f, 0.0f);
  entity(dog).stuck = false;
  playSeconds(101);
  EXPECT_EQ(points(), 1) << "200 s and 101 s in range make one five-minute step";
}

struct LevelCase {
  const char* name;
  int pointsBefore;
  int levelBefore;
  int maxHealthBefore;
  const char* praisePoints;
  int level;
  int maxHealth;
  int whistlingRange;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.name;
}

class BondLevelTest : public BondTest, public ::testing::WithParamInterface<LevelCase> {};

// Crossing a threshold: the record takes the level's values and is saved,
// the living dog's maximum health and health rise by the same amount, the
// player is told with the name as typed, and the range counts next tick.
TEST_P(BondLevelTest, CrossingAThresholdRaisesTheDog) {
  const LevelCase& c = GetParam();
  dogRecord["bonding_points"] = std::to_string(c.pointsBefore);
  dogRecord["bonding_level"] = std::to_string(c.levelBefore);
  dogRecord["max_health"] = std::to_string(c.maxHealthBefore);
  dogRecord["name"] = "50%s {level} Rex{";
  metaChanges["bonding.points.praise"] = c.praisePoints;
  setLangLine("bonding.level_up", "{name}: level {level}");
  const std::string flags = session.folder().readFile("Brindlemoor/TutorialFlags.dat");
  start();
  ASSERT_EQ(entity(dog).maxHealth, c.maxHealthBefore);
  entity(dog).health = 100;
  const std::size_t helpBefore = world.ui.helpTexts.size();

  praise();
  // The low-health hint of the raised maximum may take the slot first.
  tick(2);

  EXPECT_EQ(saved("bonding_level"), std::to_string(c.level));
  EXPECT_EQ(saved("max_health"), std::to_string(c.maxHealth));
  EXPECT_EQ(saved("whistling_range"), std::to_string(c.whistlingRange));
  EXPECT_EQ(points(), c.pointsBefore + std::stoi(c.praisePoints));
  EXPECT_EQ(entity(dog).maxHealth, c.maxHealth);
  EXPECT_EQ(entity(dog).health, 100 + c.maxHealth - c.maxHealthBefore);

  std::vector<std::string> levelUps;
  for (const sim::ShownHelpText& shown : helpTextsSince(helpBefore)) {
    if (shown.text.find(": level ") != std::string::npos) {
      levelUps.push_back(shown.text);
      EXPECT_EQ(shown.durationMs, 8000);
    }
  }
  EXPECT_EQ(levelUps,
            std::vector<std::string>{"50%s {level} Rex{: level " + std::to_string(c.level)});
  for (int level = 2; level <= 4; ++level) {
    EXPECT_EQ(count("bonding level " + std::to_string(level) + " reached"),
              level == c.level ? 1 : 0)
        << level;
  }
  EXPECT_EQ(session.folder().readFile("Brindlemoor/TutorialFlags.dat"), flags)
      << "no tutorial hint";

  placeDog(0.0f, static_cast<float>(c.whistlingRange) - 0.5f);
  tick();
  EXPECT_TRUE(companionManager->inWhistleRange) << "the new range counts";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, BondLevelTest,
                         ::testing::Values(LevelCase{"to_2", 59, 1, 300, "2", 2, 350, 120},
                                           // The points land on the threshold itself.
                                           LevelCase{"exactly_to_2", 58, 1, 300, "2", 2, 350, 120},
                                           LevelCase{"to_3", 239, 2, 350, "2", 3, 400, 140},
                                           LevelCase{"to_4", 599, 3, 400, "2", 4, 500, 160},
                                           LevelCase{"two_at_once", 59, 1, 300, "200", 3, 400,
                                                     140}),
                         CaseName());

TEST_F(BondTest, AtTheTopLevelPointsStillAddUpWithoutAnotherLevel) {
  dogRecord["bonding_points"] = "5000";
  dogRecord["bonding_level"] = "4";
  start();
  praise();
  EXPECT_EQ(points(), 5002);
  EXPECT_EQ(saved("bonding_level"), "4");
  EXPECT_EQ(count("bonding level 4 reached"), 0);
}

struct RecordCase {
  const char* name;
  const char* level;                // "" leaves the key out
  const char* points;               // "" leaves the key out
  std::vector<std::string> logged;  // what start-up says of the values
  int levelAfter;
  int maxHealthAfter;  // the dog's, as restored
  int pointsAfter;     // after one praise
};
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class BondRecordTest : public BondTest, public ::testing::WithParamInterface<RecordCase> {};

// The level is what the saved points reach: a hand-edited level that says
// otherwise is logged and set with its health and range, and points are
// read as written.
TEST_P(BondRecordTest, TheLevelIsTheOneTheSavedPointsReach) {
  const RecordCase& c = GetParam();
  dogRecord.erase("bonding_level");
  if (*c.level != '\0') {
    dogRecord["bonding_level"] = c.level;
  }
  if (*c.points != '\0') {
    dogRecord["bonding_points"] = c.points;
  }
  start();
  tick(5);
  std::vector<std::string> logged;
  for (const std::string& line : log()) {
    if (line.rfind("Dog.dat: 'bonding_", 0) == 0) {
      logged.push_back(line);
    }
  }
  EXPECT_EQ(logged, c.logged);
  EXPECT_EQ(entity(dog).maxHealth, c.maxHealthAfter);
  praise();
  EXPECT_EQ(saved("bonding_level"), std::to_string(c.levelAfter));
  EXPECT_EQ(saved("max_health"), std::to_string(c.maxHealthAfter));
  EXPECT_EQ(saved("bonding_points"), std::to_string(c.pointsAfter));
}

std::string levelSet(const char* level, int points, int reached) {
  return std::string("Dog.dat: 'bonding_level' is '") + level + "', but " + std::to_string(points) +
         " bond points give level " + std::to_string(reached) +
         ": the level, its max_health and whistling_range are set";
}

INSTANTIATE_TEST_SUITE_P(
    Records, BondRecordTest,
    ::testing::Values(
        RecordCase{"from_before_bond_levels", "1", "", {}, 1, 300, 2},
        RecordCase{"no_level_no_points", "", "", {}, 1, 300, 2},
        RecordCase{"level_99_with_no_points", "99", "0", {levelSet("99", 0, 1)}, 1, 300, 2},
        RecordCase{"level_below_1", "0", "10", {levelSet("0", 10, 1)}, 1, 300, 12},
        RecordCase{"level_below_its_points", "1", "250", {levelSet("1", 250, 3)}, 3, 400, 252},
        RecordCase{"plus_sign", "3", "+500", {}, 3, 300, 502},
        RecordCase{"negative_points",
                   "1",
                   "-50",
                   {"Dog.dat: 'bonding_points' is '-50', out of range (0 to 1e+09), set to 0"},
                   1,
                   300,
                   2},
        RecordCase{
            "points_not_a_number",
            "2",
            "lots",
            {"Dog.dat: 'bonding_points' is 'lots', not a number, set to 0", levelSet("2", 0, 1)},
            1,
            300,
            2}),
    CaseName());

TEST_F(BondTest, WithProgressionOffNothingIsEarnedAndTheTimeInRangeIsNotCounted) {
  dogRecord["bonding_points"] = "59";
  settingChanges["BondingProgression"] = "0";
  start();
  praise();
  feedFromSatchel();
  playSeconds(301);
  for (const char* key : {"bonding_points", "bonding_level", "max_health", "whistling_range"}) {
    EXPECT_EQ(saved(key), dogRecord[key]) << key;
  }
  EXPECT_EQ(manager().bond.inRangeMs, 0u);
  EXPECT_EQ(entity(dog).maxHealth, 300);
}

// Ten minutes with progression off, then the reload key turns it on: the
// time before is not credited in one go.
TEST_F(BondTest, TimeWithProgressionOffIsNotCreditedWhenItIsTurnedOn) {
  settingChanges = {{"BondingProgression", "0"}, {"ReloadSettingsKey", "F9"}};
  start();
  playSeconds(600);
  std::string ini = session.folder().readFile("Brindlemoor/Brindlemoor.ini");
  ini.replace(ini.find("BondingProgression=0"), 20, "BondingProgression=1");
  session.folder().writeFile("Brindlemoor/Brindlemoor.ini", ini);
  session.game().keyboardHandler()(0x78, 1, 0, 0, 0, 0, 0);  // F9
  tick(3);
  ASSERT_EQ(count("settings reloaded"), 1);
  EXPECT_EQ(points(), 0);
  playSeconds(301);
  EXPECT_EQ(points(), 1) << "counted from the reload on";
}

// The game timer steps back or leaps once (a save loaded, the clock of the
// machine set): the step counts as nothing, neither 4,294,967 s in range
// (level 4 at once) nor two hours.
struct TimerJumpCase {
  const char* name;
  int64_t shiftMs;
  uint64_t mostCountedMs;
};
void PrintTo(const TimerJumpCase& c, std::ostream* os) {
  *os << c.name;
}

class TimerJumpTest : public BondTest, public ::testing::WithParamInterface<TimerJumpCase> {};

TEST_P(TimerJumpTest, AJumpOfTheGameTimerEarnsNoBondTime) {
  start();
  tick(10);
  world.timers.gameTimerShiftMs = GetParam().shiftMs;
  tick(10);
  EXPECT_EQ(points(), 0);
  EXPECT_EQ(saved("bonding_level"), "1");
  EXPECT_LE(manager().bond.inRangeMs, GetParam().mostCountedMs);
  playSeconds(301);
  EXPECT_EQ(points(), 1) << "the count goes on from the new reading";
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, TimerJumpTest,
    ::testing::Values(TimerJumpCase{"a_second_back", -1000, 1000},
                      TimerJumpCase{"two_hours_ahead", 7200000, 1000},
                      // A minute is a step the game's time can take (a long wait inside a tick).
                      TimerJumpCase{"a_minute_ahead", 60000, 62000}),
    CaseName());

// What a level-up saves is what the next start restores: a level-3 dog
// spawned again from Dog.dat has level-3 health and whistling range.
TEST_F(BondTest, ARestoredLevel3DogHasLevel3HealthAndRange) {
  dogRecord["bonding_level"] = "3";
  dogRecord["bonding_points"] = "250";
  dogRecord["max_health"] = "400";
  dogRecord["whistling_range"] = "140";
  world.entities.remove(dog);
  start();
  ASSERT_TRUE(session.game().runUntil([] { return companionManager->companionPed != 0; }, 300));
  const int32_t spawned = companionManager->companionPed;
  ASSERT_NE(spawned, 0);
  ASSERT_NE(spawned, dog);
  EXPECT_EQ(entity(spawned).maxHealth, 400);
  EXPECT_EQ(entity(spawned).health, 400);
  entity(spawned).position = sim::Position{0.0f, 139.5f, 0.0f};
  tick();
  EXPECT_TRUE(companionManager->inWhistleRange);
  entity(spawned).position = sim::Position{0.0f, 140.5f, 0.0f};
  tick();
  EXPECT_FALSE(companionManager->inWhistleRange);
}

// A new bond starts the gains afresh: Rex's praise pause, his time in range
// and his level-up text still waiting for the help-text slot when he died
// are none of the new dog's.
TEST_F(BondTest, ANewBondKeepsNothingOfThePreviousDogsGains) {
  dogRecord["bonding_points"] = "59";
  setLangLine("bonding.level_up", "{name}: level {level}");
  start();
  playSeconds(200);
  // Another script's target takes the help-text slot in the tick of the
  // level-up, and Rex dies before the next.
  scriptTarget(
      world.entities.addPed(sim::Ped().model(kDeerModel).animal(kDeerType).at(0.0f, 40.0f)));
  complete(label::kPraise);
  tick();
  ASSERT_EQ(saved("bonding_level"), "2");
  entity(dog).dead = true;
  tick(2);
  ASSERT_TRUE(logged("companion has been cleared"));

  const int32_t stray = dogAhead(2.0f);
  bondWith(stray);
  praise();
  EXPECT_EQ(points(), 2) << "no praise pause carried over";
  playSeconds(101);
  EXPECT_EQ(points(), 2) << "Rex's 200 s in range are not the new dog's";
  for (const sim::ShownHelpText& shown : world.ui.helpTexts) {
    EXPECT_EQ(shown.text.find(": level "), std::string::npos) << shown.text;
  }
}

TEST_F(BondTest, ClearingTheCompanionErasesItsPoints) {
  dogRecord["bonding_points"] = "100";
  dogRecord["bonding_level"] = "2";
  start();
  entity(dog).dead = true;
  tick(2);
  ASSERT_TRUE(logged("companion has been cleared"));
  EXPECT_EQ(saved("bonding_points"), "");
  EXPECT_EQ(saved("bonding_level"), "");
}

}  // namespace
}  // namespace bm::testing
