// The bond that grows with care: each act of care earns the points its
// DogMeta.dat key gives, the sum is kept in Dog.dat, and at the thresholds
// of levels 2 to 4 the dog gets more health and hears the whistle from
// farther away.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/native.h"

namespace bm {

struct CompanionManager;

enum class BondReason { Praise, Feed, Mark, Track, Revive, Time };

inline constexpr int32_t kFirstBondLevel = 1;
inline constexpr int32_t kTopBondLevel = 4;
// Praise earns points at most once in this much of the game's time.
inline constexpr uint32_t kPraisePointsPauseMs = 60000;
// Time in whistling range earns its points per this much of the game's time.
inline constexpr uint32_t kBondTimeStepMs = 300000;
inline constexpr int32_t kLevelUpTextMs = 8000;

// What the gains need to remember between ticks. Times are readings of the
// manager's game clock, which never goes back.
struct BondClock {
  bool praised = false;
  uint64_t lastPraiseMs = 0;
  uint64_t inRangeMs = 0;
  // A level reached whose help text waits for a free help-text slot.
  int32_t levelToAnnounce = 0;
};

// Start-up, after the data files are loaded: the saved points are read as
// written ("+500"), what is no number or negative counts 0, more than the
// greatest sum counts that sum; the level is the one the points reach, and
// a saved level that differs is logged and set, with that level's maximum
// health and whistling range. A mended record is saved.
void checkBondRecord();

// Adds the points of the act to the saved sum and saves Dog.dat; on
// crossing a threshold the dog reaches the highest level crossed. Nothing
// with BondingProgression off, and praise within its pause earns nothing.
void awardBondPoints(CompanionManager& manager, BondReason reason);

// Each tick with a living companion, after the whistle range is measured
// and the game clock read: counts the game time the dog spends in whistling
// range. With BondingProgression off the count does not run.
void updateBondTime(CompanionManager& manager);

// At the end of a tick: shows a pending level-up text when no other help
// text took the slot in this tick.
void announceBondLevel(CompanionManager& manager);

// Lang.dat's level-up text with "{name}" and "{level}" replaced, once each
// where they stand; the name is taken as it is, never as a format.
std::string bondLevelText(std::string_view text, std::string_view name, int32_t level);

// The level that `points` reaches under the DogMeta.dat thresholds: each
// level needs its own threshold and those below it.
int32_t bondLevelFor(int32_t points);

}  // namespace bm
