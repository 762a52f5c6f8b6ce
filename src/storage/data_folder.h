// The data folder beside the game, its four data files and every key the
// plug-in reads or writes in them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace bm {

inline constexpr std::string_view kDataFolderName = "Brindlemoor";

inline constexpr const char* kCompanionFileName = "Dog.dat";
inline constexpr const char* kTuningFileName = "DogMeta.dat";

// "Brindlemoor/" + file name, relative to the game folder.
std::string dataPath(std::string_view fileName);

// Where the shipped copies of the files a player edits (the settings file,
// DogMeta.dat) lie, inside the data folder. The archive carries only these,
// so unpacking an update never overwrites the player's own files.
inline constexpr std::string_view kDefaultsFolderName = "defaults";

// The path to read a file the player edits from. A missing one is first
// created from its copy in defaults/, logged; when it cannot be created (a
// read-only folder) that copy is read instead, logged. Without either, the
// file's own path, for its loader to report.
std::string editableFilePath(std::string_view fileName);

// Created by loadDataFiles at start-up and kept until the process ends.
extern std::unique_ptr<DictDataFile> companionData;  // Dog.dat
extern std::unique_ptr<DictDataFile> langData;       // Lang.dat
extern std::unique_ptr<DictDataFile> metaData;       // DogMeta.dat
extern std::unique_ptr<DictDataFile> tutorialFlags;  // TutorialFlags.dat

// Loads Dog.dat, Lang.dat and DogMeta.dat (each required, stopping at the
// first that fails) and then TutorialFlags.dat (optional). Dog.dat is read
// whole: one that cannot be used (a line that cannot be read, a model that
// is no number) is moved aside as Dog.dat.damaged and restored from
// Dog.dat.bak when that can be used, else emptied; a backup that cannot be
// used is moved aside as Dog.dat.bak.damaged. A missing Dog.dat is created
// empty. In the other files a line that cannot be read is logged and
// skipped. False means start-up must stop (a file missing or unreadable).
bool loadDataFiles();

// False, with the reason (key and value), for a record whose model is no
// 32-bit number; a record without a model is usable (no companion).
bool usableCompanionRecord(const DictDataFile& record, std::string& why);

// The notification for a saved dog that start-up could not use and found
// no usable backup for; empty when there was none.
std::string damagedRecordNotice();

// What Lang.dat, DogMeta.dat and TutorialFlags.dat could not use at their
// load (lines skipped, keys given twice), and how many tuning values were
// replaced by their shipped ones (a missing one is not counted); the
// translation's are translationProblems.
LoadProblems dataFileProblems();
int replacedTuningValues();

// Dog.dat: the companion's record. A companion is saved when "model" is
// present.
namespace dogkey {
inline constexpr const char* kModel = "model";
inline constexpr const char* kName = "name";
inline constexpr const char* kBondingLevel = "bonding_level";
inline constexpr const char* kMaxHealth = "max_health";
inline constexpr const char* kHealthCore = "health_core";
inline constexpr const char* kPresetIndex = "preset_index";
inline constexpr const char* kWillAttackPredators = "will_attack_predators";
inline constexpr const char* kWhistlingRange = "whistling_range";
inline constexpr const char* kFetchRangeMin = "fetch_range_min";
inline constexpr const char* kFetchRangeMax = "fetch_range_max";
inline constexpr const char* kBondingPoints = "bonding_points";
}  // namespace dogkey

// TutorialFlags.dat: one flag per hint name; Lang.dat holds each hint's
// text under "tutorial." + name. TUTORIAL(constant, name) gives
// tutorial::kBond1 and a row of kTutorialNames.
// clang-format off
#define BM_TUTORIALS(TUTORIAL) \
  TUTORIAL(kBond1, "bond_1") \
  TUTORIAL(kBond2, "bond_2") \
  TUTORIAL(kBond3, "bond_3") \
  TUTORIAL(kFetch, "fetch") \
  TUTORIAL(kTracking, "tracking") \
  TUTORIAL(kDogBleedout, "dog_bleedout") \
  TUTORIAL(kTrackableTarget, "trackable_target") \
  TUTORIAL(kCompanionWaitOutside, "companion_wait_outside") \
  TUTORIAL(kPredatorDetection, "predator_detection") \
  TUTORIAL(kCompanionMeal, "companion_meal")
// clang-format on

#define BM_KEY_CONSTANT(constant, key, ...) inline constexpr const char* constant = key;
#define BM_KEY_NAME(constant, key, ...) std::string_view(key),

namespace tutorial {
BM_TUTORIALS(BM_KEY_CONSTANT)
}  // namespace tutorial

inline constexpr std::string_view kTutorialTextPrefix = "tutorial.";

inline constexpr auto kTutorialNames = std::to_array({BM_TUTORIALS(BM_KEY_NAME)});

// Lang.dat: every text shown to the player besides the hints' texts under
// "tutorial." + name. TEXT(constant, key) gives langkey::kStayPrompt and a
// row of kLangKeys.
// clang-format off
#define BM_LANG_TEXTS(TEXT) \
  TEXT(kDefaultBlipName, "companion.defaultBlipName") \
  TEXT(kAccompanyPrompt, "interaction.accompany.promptLabel") \
  TEXT(kStayPrompt, "interaction.stay.promptLabel") \
  TEXT(kFollowPrompt, "interaction.follow.promptLabel") \
  TEXT(kPraisePrompt, "interaction.praise.promptLabel") \
  TEXT(kFeedPrompt, "interaction.feed.promptLabel") \
  TEXT(kDismissPrompt, "interaction.dismiss.promptLabel") \
  TEXT(kRenamePrompt, "interaction.rename.promptLabel") \
  TEXT(kTrackPrompt, "interaction.track.promptLabel") \
  TEXT(kRevivePrompt, "interaction.revive.promptLabel") \
  TEXT(kAttackPrompt, "interaction.attack.promptLabel") \
  TEXT(kRetrieveDogPrompt, "interaction.retrieve_dog.promptLabel") \
  /* The on-screen keyboard of the rename command. */ \
  TEXT(kRenameKeyboardTitle, "interaction.rename.keyboardTitle") \
  TEXT(kRenameKeyboardDescription, "interaction.rename.keyboardDescription") \
  /* Shown directly as help texts, not remembered as seen. */ \
  TEXT(kOutOfWhistlingRange, "tutorial.companion_out_of_whistling_range") \
  TEXT(kCompanionDied, "tutorial.companion_died") \
  TEXT(kCompanionLowHealth, "tutorial.companion_low_health") \
  TEXT(kCompanionLowHealthCore, "tutorial.companion_low_health_core") \
  /* "{name}" and "{level}" in it stand for the dog's name and its new level. */ \
  TEXT(kBondLevelUp, "bonding.level_up")
// clang-format on

namespace langkey {
BM_LANG_TEXTS(BM_KEY_CONSTANT)
}  // namespace langkey

inline constexpr auto kLangKeys = std::to_array({BM_LANG_TEXTS(BM_KEY_NAME)});

// How a tuning value is read and checked.
enum class TuningKind : uint8_t {
  Whole,               // a whole number within [least, greatest]
  Fraction,            // a finite number within [least, greatest]
  FractionAboveLeast,  // a finite number above least, up to greatest
};

// Every tuning value the plug-in reads, with the value shipped in
// DogMeta.dat and the range it must lie in. A value that is missing, not a
// number, not finite or out of its range is replaced by the shipped one at
// start-up (checkTuningValues), so the companion code reads only sane values.
struct MetaKey {
  std::string_view key;
  bool isFloat;
  std::string_view shipped;
  double least;
  double greatest;
  bool leastExcluded = false;  // a fraction that must be above 0
};

// The saved sum of bond points stops here instead of overflowing.
inline constexpr int32_t kMostBondPoints = 1000000000;

// DogMeta.dat: TUNING(constant, key, kind, shipped, least, greatest) gives
// metakey::kCalmTimeout and a row of kMetaKeys.
// clang-format off
#define BM_TUNING_KEYS(TUNING) \
  TUNING(kBondingMaxHealth, "bonding.1.max_health", Whole, "300", 1, 10000) \
  TUNING(kBondingWhistlingRange, "bonding.1.whistling_range", Whole, "100", 1, 1000) \
  TUNING(kAutoRetrieveMinDistance, "auto_retrieve.min_distance", Whole, "60", 0, 1000) \
  TUNING(kLowHealthThreshold, "low_health_threshold", Fraction, "0.3", 0, 1) \
  TUNING(kHealthRegenRate, "health_regen_rate", Whole, "3", 0, 1000) \
  /* Seconds; a day at most, so the drain interval in milliseconds fits. */ \
  TUNING(kCoreDrainRate, "core_drain_rate", Whole, "120", 1, 86400) \
  TUNING(kCoreDrainImpact, "core_drain_impact", FractionAboveLeast, "0.02", 0, 1) \
  /* Milliseconds. */ \
  TUNING(kScanSurroundingInterval, "scan_surrounding_interval", Whole, "3000", 1, 600000) \
  /* Seconds. */ \
  TUNING(kCalmTimeout, "calmTimeout", Whole, "30", 0, 3600) \
  TUNING(kAmbientDangersDetectionRadius, "ambient_dangers_detection_radius", Whole, "40", 0, 1000) \
  TUNING(kSnakesDetectionRadius, "snakes_detection_radius", Whole, "15", 0, 1000) \
  /* Spelt as the file has always spelt it. */ \
  TUNING(kAttackSnakesDistance, "attack_snakes_distace", Whole, "5", 0, 1000) \
  TUNING(kAttackPredatorsDistance, "attack_predators_distance", Whole, "15", 0, 1000) \
  TUNING(kUnleashRange, "unleash_range", Whole, "50", 0, 1000) \
  /* Bond points per act of care, and the cumulative points of levels 2 to */ \
  /* 4 with what each level gives. */ \
  TUNING(kBondPointsPraise, "bonding.points.praise", Whole, "2", 0, 1000) \
  TUNING(kBondPointsFeed, "bonding.points.feed", Whole, "10", 0, 1000) \
  TUNING(kBondPointsMark, "bonding.points.mark", Whole, "5", 0, 1000) \
  TUNING(kBondPointsTrack, "bonding.points.track", Whole, "15", 0, 1000) \
  TUNING(kBondPointsRevive, "bonding.points.revive", Whole, "10", 0, 1000) \
  TUNING(kBondPointsTime, "bonding.points.time", Whole, "1", 0, 1000) \
  TUNING(kBonding2Points, "bonding.2.points", Whole, "60", 1, kMostBondPoints) \
  TUNING(kBonding2MaxHealth, "bonding.2.max_health", Whole, "350", 1, 10000) \
  TUNING(kBonding2WhistlingRange, "bonding.2.whistling_range", Whole, "120", 1, 1000) \
  TUNING(kBonding3Points, "bonding.3.points", Whole, "240", 1, kMostBondPoints) \
  TUNING(kBonding3MaxHealth, "bonding.3.max_health", Whole, "400", 1, 10000) \
  TUNING(kBonding3WhistlingRange, "bonding.3.whistling_range", Whole, "140", 1, 1000) \
  TUNING(kBonding4Points, "bonding.4.points", Whole, "600", 1, kMostBondPoints) \
  TUNING(kBonding4MaxHealth, "bonding.4.max_health", Whole, "500", 1, 10000) \
  TUNING(kBonding4WhistlingRange, "bonding.4.whistling_range", Whole, "160", 1, 1000) \
  /* With JoinGunfights, those fighting the player this close are gone for. */ \
  TUNING(kGunfightJoinRadius, "gunfight_join_radius", Whole, "40", 0, 1000)
// clang-format on

namespace metakey {
BM_TUNING_KEYS(BM_KEY_CONSTANT)
}  // namespace metakey

constexpr MetaKey tuningRow(std::string_view key, TuningKind kind, std::string_view shipped,
                            double least, double greatest) {
  const bool isFloat = kind != TuningKind::Whole;
  return MetaKey{key, isFloat, shipped, least, greatest, kind == TuningKind::FractionAboveLeast};
}
#define BM_TUNING_ROW(constant, key, kind, ...) tuningRow(key, TuningKind::kind, __VA_ARGS__),
inline constexpr auto kMetaKeys = std::to_array({BM_TUNING_KEYS(BM_TUNING_ROW)});
#undef BM_TUNING_ROW

#undef BM_KEY_CONSTANT
#undef BM_KEY_NAME

// Gives every tuning value that is missing, not a number, not finite or out
// of its range its shipped value, logging each once by name. Returns how
// many values of the file could not be used (a missing one is not counted:
// a key that a new version adds takes its shipped value).
int checkTuningValues(DictDataFile& meta);

// Logs each key of the file that is no tuning value, with the nearest one
// ("DogMeta.dat: 'calmtimeout' is not a tuning key; did you mean
// 'calmTimeout'?"), at most kReportsPerFile of them; returns how many.
int reportUnknownTuningKeys(const DictDataFile& meta);

// What the last loadDataFiles found in DogMeta.dat that it could not use:
// unknown keys and values replaced by the shipped ones.
extern int metaDataProblems;

// What a companion is given at bonding besides the tuning values.
inline constexpr int kBondingFetchRangeMin = 20;
inline constexpr int kBondingFetchRangeMax = 70;
inline constexpr int kBondingPresetIndex = 1;
inline constexpr int kFullHealthCore = 100;

// Mends the saved companion's numbers: one that is missing, not a whole
// 32-bit number, or negative where only a positive one makes sense (health,
// ranges, core, preset; a maximum health of 0 too) takes the value bonding
// gives, logged; the record is saved when something was mended.
void repairSavedCompanion(DictDataFile& record, const DictDataFile& meta);

}  // namespace bm
