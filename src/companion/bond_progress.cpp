/*
 * Keeps the bond between player and dog: points come in for deeds and for time spent in range, and
 * points decide the level. Awards and time both end in addPoints, which stores the total, raises
 * the level through reachLevel when a threshold is passed, and saves the record. A new level is
 * only noted in manager.bond; announceBondLevel shows it later, when the help text is free.
 * checkBondRecord brings a hand-edited record into order, and the readers here count on it having
 * run first.
 */
#include "companion/bond_progress.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "companion/companion_manager.h"
#include "companion/companion_natives.h"
#include "storage/conversions.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/messages.h"
#include "world/world_queries.h"

namespace bm {

using namespace lifecycle;

namespace {

// Holds metaData keys, not values; the numbers are looked up when needed.
struct BondLevel {
  const char* points;
  const char* maxHealth;
  const char* whistlingRange;
};

// Level 1 is where every bond starts; it has no threshold.
constexpr std::array<BondLevel, kTopBondLevel> kBondLevels = {{
    {nullptr, metakey::kBondingMaxHealth, metakey::kBondingWhistlingRange},
    {metakey::kBonding2Points, metakey::kBonding2MaxHealth, metakey::kBonding2WhistlingRange},
    {metakey::kBonding3Points, metakey::kBonding3MaxHealth, metakey::kBonding3WhistlingRange},
    {metakey::kBonding4Points, metakey::kBonding4MaxHealth, metakey::kBonding4WhistlingRange},
}};

const char* gainKey(BondReason reason) {
  switch (reason) {
    case BondReason::Praise:
      return metakey::kBondPointsPraise;
    case BondReason::Feed:
      return metakey::kBondPointsFeed;
    case BondReason::Mark:
      return metakey::kBondPointsMark;
    case BondReason::Track:
      return metakey::kBondPointsTrack;
    case BondReason::Revive:
      return metakey::kBondPointsRevive;
    case BondReason::Time:
      // Leaves the switch for the return below, which also serves a value outside the enum.
      break;
  }
  return metakey::kBondPointsTime;
}

bool progressionOn() {
  return settingOn(SettingSwitch::BondingProgression);
}

// A saved whole number read without throwing; false when the key is absent
// or its text is no number.
bool savedNumber(const char* key, long long& value) {
  // The whole text has to be a number: "12a" is refused although 12 was read, and so is "+500",
  // since from_chars takes no plus sign. That is why checkBondRecord rewrites such spellings as
  // plain digits.
  const std::string text = companionData->getText(key);
  if (text.empty()) {
    return false;
  }
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// Absent (every record saved before bond levels existed): 0 points at
// level 1. The start-up check has clamped hand-edited values.
int32_t savedPoints() {
  long long points = 0;
  if (!savedNumber(dogkey::kBondingPoints, points)) {
    return 0;
  }
  return static_cast<int32_t>(std::clamp<long long>(points, 0, kMostBondPoints));
}

int32_t savedLevel() {
  long long level = kFirstBondLevel;
  if (!savedNumber(dogkey::kBondingLevel, level)) {
    return kFirstBondLevel;
  }
  return static_cast<int32_t>(std::clamp<long long>(level, kFirstBondLevel, kTopBondLevel));
}

// The dog's record and its living ped take the level's values.
void reachLevel(CompanionManager& manager, int32_t level) {
  // Levels count from 1 and the table from 0, so the level has to lie between 1 and kTopBondLevel.
  const BondLevel& values = kBondLevels[static_cast<std::size_t>(level - 1)];
  const int32_t maxHealth = metaData->getInt(values.maxHealth);
  companionData->setInt(dogkey::kBondingLevel, level);
  companionData->setInt(dogkey::kMaxHealth, maxHealth);
  companionData->setInt(dogkey::kWhistlingRange, metaData->getInt(values.whistlingRange));

  const int32_t ped = manager.companionPed;
  // Read before the maximum is changed, because the rise in health below is the difference between
  // the new and the old maximum.
  const int32_t oldMaxHealth = maximumHealth(ped);
  const int32_t health = invoke<int32_t>(native::GET_ENTITY_HEALTH, ped);
  invoke(native::SET_ENTITY_MAX_HEALTH, ped, maxHealth);
  // Raised by as much as the maximum; a lower maximum (a modder's table)
  // never takes the last of the dog's health.
  if (health > 0) {
    // With 60 of 100 health and a new maximum of 150 the dog gets 60 + 150 - 100 = 110. With 30 of
    // 100 and a new maximum of 50 the sum is -20, and the clamp leaves it 1. A dog at 0 is
    // skipped, so a level does not bring it back to life.
    const int64_t raised = int64_t{health} + maxHealth - oldMaxHealth;
    invoke(native::SET_ENTITY_HEALTH, ped,
           static_cast<int32_t>(std::clamp<int64_t>(raised, 1, std::max(maxHealth, 1))), 0);
  }
  writeLog("bonding level " + std::to_string(level) + " reached");
  // One slot, not a queue: a further level reached before the announcement replaces this one.
  manager.bond.levelToAnnounce = level;
}

void addPoints(CompanionManager& manager, int64_t gain) {
  if (gain <= 0) {
    return;
  }
  // Added in 64 bits and capped before narrowing, so a huge gain from the table cannot overflow.
  const int32_t points =
      static_cast<int32_t>(std::min<int64_t>(savedPoints() + gain, kMostBondPoints));
  companionData->setInt(dogkey::kBondingPoints, points);
  const int32_t level = savedLevel();
  const int32_t reached = bondLevelFor(points);
  // Compared with the saved level, so points never lower it here. A large gain may skip levels,
  // and then only the values of the level reached are applied.
  if (reached > level) {
    reachLevel(manager, reached);
  } else {
    // A record from before bond levels gets its level written with its points.
    companionData->setInt(dogkey::kBondingLevel, level);
  }
  companionData->save(false);
}

}  // namespace

// The level doubles as the index of the next level's entry, so the entry without a threshold is
// never read. With thresholds of 100, 300 and 600, 350 points pass 100 and 300, stop at 600 and
// give level 3. The walk ends at the first threshold not met, so the table's thresholds have to
// rise.
int32_t bondLevelFor(int32_t points) {
  int32_t level = kFirstBondLevel;
  while (level < kTopBondLevel) {
    if (points < metaData->getInt(kBondLevels[static_cast<std::size_t>(level)].points)) {
      break;
    }
    ++level;
  }
  return level;
}

// Goes through the text once and never rescans what it inserted, so a dog named "{level}" keeps
// that name. "{name}: {level}" with Rex and 2 becomes "Rex: 2"; other braces are copied as they
// stand.
std::string bondLevelText(std::string_view text, std::string_view name, int32_t level) {
  constexpr std::string_view kName = "{name}";
  constexpr std::string_view kLevel = "{level}";
  const std::string levelText = std::to_string(level);
  std::string out;
  out.reserve(text.size() + name.size() + levelText.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, kName.size()) == kName) {
      out += name;
      i += kName.size();
    } else if (rest.substr(0, kLevel.size()) == kLevel) {
      out += levelText;
      i += kLevel.size();
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

void checkBondRecord() {
  // A record without a model holds no dog, so there is nothing to check.
  if (companionData->getText(dogkey::kModel).empty()) {
    return;
  }
  const std::string file(baseName(companionData->fileName()));
  bool corrected = false;
  // The points as written ("+500" is 500); what is no number counts none.
  int32_t points = 0;
  const std::string pointsText = companionData->getText(dogkey::kBondingPoints);
  if (!pointsText.empty()) {
    double value = 0.0;
    const NumberFault fault = checkNumber(pointsText, false, 0, kMostBondPoints, false, value);
    if (fault == NumberFault::None) {
      points = static_cast<int32_t>(value);
    } else if (fault == NumberFault::OutOfRange) {
      // A number beyond the range goes to the nearer end; its sign tells which.
      points = value > 0 ? kMostBondPoints : 0;
    }
    // Comparing the spelling also catches valid numbers written oddly. Those are rewritten without
    // a log line, as nothing about their value changed.
    if (std::to_string(points) != pointsText) {
      if (fault != NumberFault::None) {
        writeLog(
            file + ": " +
            describeNumberFault(dogkey::kBondingPoints, pointsText, fault, 0, kMostBondPoints) +
            ", set to " + std::to_string(points));
      }
      companionData->setInt(dogkey::kBondingPoints, points);
      corrected = true;
    }
  }
  // The level is what the points reach; a level written by hand that says
  // otherwise is mended, with the health and range of the level reached.
  const int32_t level = bondLevelFor(points);
  const std::string levelText = companionData->getText(dogkey::kBondingLevel);
  double levelRead = 0.0;
  // A missing level agrees with level 1, so a record from before bond levels that has too few
  // points for level 2 is left as it is. A level of 4 with points for 3 does not agree and is set
  // to 3.
  const bool agrees = (levelText.empty() && level == kFirstBondLevel) ||
                      (checkNumber(levelText, false, kFirstBondLevel, kTopBondLevel, false,
                                   levelRead) == NumberFault::None &&
                       static_cast<int32_t>(levelRead) == level);
  if (agrees && !levelText.empty() && levelText != std::to_string(level)) {
    companionData->setInt(dogkey::kBondingLevel, level);  // "+2", " 02"
    corrected = true;
  } else if (!agrees) {
    writeLog(file + ": 'bonding_level' is '" + levelText + "', but " + std::to_string(points) +
             " bond points give level " + std::to_string(level) +
             ": the level, its max_health and whistling_range are set");
    const BondLevel& values = kBondLevels[static_cast<std::size_t>(level - 1)];
    companionData->setInt(dogkey::kBondingLevel, level);
    companionData->setInt(dogkey::kMaxHealth, metaData->getInt(values.maxHealth));
    companionData->setInt(dogkey::kWhistlingRange, metaData->getInt(values.whistlingRange));
    corrected = true;
  }
  if (corrected) {
    companionData->save(false);
  }
}

// Only praise is rationed. The time is noted just for praise that earns points, so praising during
// the pause does not lengthen it, and the praised flag lets the first one count whatever the clock
// reads.
void awardBondPoints(CompanionManager& manager, BondReason reason) {
  if (manager.companionPed == 0 || !progressionOn()) {
    return;
  }
  if (reason == BondReason::Praise) {
    const uint64_t now = manager.clock.nowMs;
    if (manager.bond.praised && now - manager.bond.lastPraiseMs < kPraisePointsPauseMs) {
      return;
    }
    manager.bond.praised = true;
    manager.bond.lastPraiseMs = now;
  }
  addPoints(manager, metaData->getInt(gainKey(reason)));
}

void updateBondTime(CompanionManager& manager) {
  if (!progressionOn() || !manager.inWhistleRange) {
    return;
  }
  BondClock& clock = manager.bond;
  clock.inRangeMs += manager.clock.stepMs;
  if (clock.inRangeMs < kBondTimeStepMs) {
    return;
  }
  // Whole steps are paid and the rest is carried over: with a step of 60000 ms, 125000 ms pay 2
  // steps and leave 5000. Time out of range adds nothing but does not clear what has gathered.
  const uint64_t steps = clock.inRangeMs / kBondTimeStepMs;
  clock.inRangeMs -= steps * kBondTimeStepMs;
  // Capping the steps before multiplying keeps the product within 64 bits.
  addPoints(manager, static_cast<int64_t>(std::min<uint64_t>(steps, kMostBondPoints)) *
                         metaData->getInt(gainKey(BondReason::Time)));
}

void announceBondLevel(CompanionManager& manager) {
  // While another help text is pending the level stays noted, and a later call tries again; it is
  // cleared only after posting.
  if (manager.bond.levelToAnnounce == 0 || helpTextPending()) {
    return;
  }
  postHelpText(bondLevelText(langData->getText(langkey::kBondLevelUp),
                             companionData->getText(dogkey::kName), manager.bond.levelToAnnounce),
               kLevelUpTextMs);
  manager.bond.levelToAnnounce = 0;
}

}  // namespace bm
