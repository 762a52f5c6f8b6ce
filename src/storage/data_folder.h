// The data folder beside the game, its four data files and every key the
// plug-in reads or writes in them.
#pragma once

#include <array>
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
// text under "tutorial." + name.
namespace tutorial {
inline constexpr const char* kBond1 = "bond_1";
inline constexpr const char* kBond2 = "bond_2";
inline constexpr const char* kBond3 = "bond_3";
inline constexpr const char* kFetch = "fetch";
inline constexpr const char* kTracking = "tracking";
inline constexpr const char* kDogBleedout = "dog_bleedout";
inline constexpr const char* kTrackableTarget = "trackable_target";
inline constexpr const char* kCompanionWaitOutside = "companion_wait_outside";
inline constexpr const char* kPredatorDetection = "predator_detection";
inline constexpr const char* kCompanionMeal = "companion_meal";
}  // namespace tutorial

inline constexpr std::string_view kTutorialTextPrefix = "tutorial.";

inline constexpr std::array<std::string_view, 10> kTutorialNames = {tutorial::kBond1,
                                                                    tutorial::kBond2,
                                                                    tutorial::kBond3,
                                                                    tutorial::kFetch,
                                                                    tutorial::kTracking,
                                                                    tutorial::kDogBleedout,
                                                                    tutorial::kTrackableTarget,
                                                                    tutorial::kCompanionWaitOutside,
                                                                    tutorial::kPredatorDetection,
                                                                    tutorial::kCompanionMeal};

// Lang.dat: every text shown to the player.
namespace langkey {
inline constexpr const char* kDefaultBlipName = "companion.defaultBlipName";
inline constexpr const char* kAccompanyPrompt = "interaction.accompany.promptLabel";
inline constexpr const char* kStayPrompt = "interaction.stay.promptLabel";
inline constexpr const char* kFollowPrompt = "interaction.follow.promptLabel";
inline constexpr const char* kPraisePrompt = "interaction.praise.promptLabel";
inline constexpr const char* kFeedPrompt = "interaction.feed.promptLabel";
inline constexpr const char* kDismissPrompt = "interaction.dismiss.promptLabel";
inline constexpr const char* kRenamePrompt = "interaction.rename.promptLabel";
inline constexpr const char* kTrackPrompt = "interaction.track.promptLabel";
inline constexpr const char* kRevivePrompt = "interaction.revive.promptLabel";
inline constexpr const char* kAttackPrompt = "interaction.attack.promptLabel";
inline constexpr const char* kRetrieveDogPrompt = "interaction.retrieve_dog.promptLabel";
// The on-screen keyboard of the rename command.
inline constexpr const char* kRenameKeyboardTitle = "interaction.rename.keyboardTitle";
inline constexpr const char* kRenameKeyboardDescription = "interaction.rename.keyboardDescription";
// Shown directly as help texts, not remembered as seen.
inline constexpr const char* kOutOfWhistlingRange = "tutorial.companion_out_of_whistling_range";
inline constexpr const char* kCompanionDied = "tutorial.companion_died";
inline constexpr const char* kCompanionLowHealth = "tutorial.companion_low_health";
inline constexpr const char* kCompanionLowHealthCore = "tutorial.companion_low_health_core";
// "{name}" and "{level}" in it stand for the dog's name and its new level.
inline constexpr const char* kBondLevelUp = "bonding.level_up";
}  // namespace langkey

// The Lang.dat keys besides the hint texts under "tutorial." + name.
inline constexpr std::array<std::string_view, 19> kLangKeys = {
    langkey::kDefaultBlipName,     langkey::kAccompanyPrompt,
    langkey::kStayPrompt,          langkey::kFollowPrompt,
    langkey::kPraisePrompt,        langkey::kFeedPrompt,
    langkey::kDismissPrompt,       langkey::kRenamePrompt,
    langkey::kTrackPrompt,         langkey::kRevivePrompt,
    langkey::kAttackPrompt,        langkey::kRetrieveDogPrompt,
    langkey::kRenameKeyboardTitle, langkey::kRenameKeyboardDescription,
    langkey::kOutOfWhistlingRange, langkey::kCompanionDied,
    langkey::kCompanionLowHealth,  langkey::kCompanionLowHealthCore,
    langkey::kBondLevelUp};

// DogMeta.dat: tuning values.
namespace metakey {
inline constexpr const char* kBondingMaxHealth = "bonding.1.max_health";
inline constexpr const char* kBondingWhistlingRange = "bonding.1.whistling_range";
inline constexpr const char* kAutoRetrieveMinDistance = "auto_retrieve.min_distance";
inline constexpr const char* kLowHealthThreshold = "low_health_threshold";  // float
inline constexpr const char* kHealthRegenRate = "health_regen_rate";
inline constexpr const char* kCoreDrainRate = "core_drain_rate";
inline constexpr const char* kCoreDrainImpact = "core_drain_impact";  // float
inline constexpr const char* kScanSurroundingInterval = "scan_surrounding_interval";
inline constexpr const char* kCalmTimeout = "calmTimeout";
inline constexpr const char* kAmbientDangersDetectionRadius = "ambient_dangers_detection_radius";
inline constexpr const char* kSnakesDetectionRadius = "snakes_detection_radius";
inline constexpr const char* kAttackSnakesDistance =
    "attack_snakes_distace";  // sic: the file's key
inline constexpr const char* kAttackPredatorsDistance = "attack_predators_distance";
inline constexpr const char* kUnleashRange = "unleash_range";
// Bond points per act of care, and the cumulative points of levels 2 to 4
// with what each level gives.
inline constexpr const char* kBondPointsPraise = "bonding.points.praise";
inline constexpr const char* kBondPointsFeed = "bonding.points.feed";
inline constexpr const char* kBondPointsMark = "bonding.points.mark";
inline constexpr const char* kBondPointsTrack = "bonding.points.track";
inline constexpr const char* kBondPointsRevive = "bonding.points.revive";
inline constexpr const char* kBondPointsTime = "bonding.points.time";
inline constexpr const char* kBonding2Points = "bonding.2.points";
inline constexpr const char* kBonding2MaxHealth = "bonding.2.max_health";
inline constexpr const char* kBonding2WhistlingRange = "bonding.2.whistling_range";
inline constexpr const char* kBonding3Points = "bonding.3.points";
inline constexpr const char* kBonding3MaxHealth = "bonding.3.max_health";
inline constexpr const char* kBonding3WhistlingRange = "bonding.3.whistling_range";
inline constexpr const char* kBonding4Points = "bonding.4.points";
inline constexpr const char* kBonding4MaxHealth = "bonding.4.max_health";
inline constexpr const char* kBonding4WhistlingRange = "bonding.4.whistling_range";
// Bandits within this distance of the player are gone for in a gunfight.
inline constexpr const char* kGunfightJoinRadius = "gunfight_join_radius";
}  // namespace metakey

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

inline constexpr std::array<MetaKey, 30> kMetaKeys = {{
    {metakey::kBondingMaxHealth, false, "300", 1, 10000},
    {metakey::kBondingWhistlingRange, false, "100", 1, 1000},
    {metakey::kAutoRetrieveMinDistance, false, "60", 0, 1000},
    {metakey::kLowHealthThreshold, true, "0.3", 0, 1},
    {metakey::kHealthRegenRate, false, "3", 0, 1000},
    // Seconds; a day at most, so the drain interval in milliseconds fits.
    {metakey::kCoreDrainRate, false, "120", 1, 86400},
    {metakey::kCoreDrainImpact, true, "0.02", 0, 1, true},
    // Milliseconds.
    {metakey::kScanSurroundingInterval, false, "3000", 1, 600000},
    // Seconds.
    {metakey::kCalmTimeout, false, "30", 0, 3600},
    {metakey::kAmbientDangersDetectionRadius, false, "40", 0, 1000},
    {metakey::kSnakesDetectionRadius, false, "15", 0, 1000},
    {metakey::kAttackSnakesDistance, false, "5", 0, 1000},
    {metakey::kAttackPredatorsDistance, false, "15", 0, 1000},
    {metakey::kUnleashRange, false, "50", 0, 1000},
    {metakey::kBondPointsPraise, false, "2", 0, 1000},
    {metakey::kBondPointsFeed, false, "10", 0, 1000},
    {metakey::kBondPointsMark, false, "5", 0, 1000},
    {metakey::kBondPointsTrack, false, "15", 0, 1000},
    {metakey::kBondPointsRevive, false, "10", 0, 1000},
    {metakey::kBondPointsTime, false, "1", 0, 1000},
    // Cumulative bond points; the saved sum stops at a billion.
    {metakey::kBonding2Points, false, "60", 1, 1000000000},
    {metakey::kBonding2MaxHealth, false, "350", 1, 10000},
    {metakey::kBonding2WhistlingRange, false, "120", 1, 1000},
    {metakey::kBonding3Points, false, "240", 1, 1000000000},
    {metakey::kBonding3MaxHealth, false, "400", 1, 10000},
    {metakey::kBonding3WhistlingRange, false, "140", 1, 1000},
    {metakey::kBonding4Points, false, "600", 1, 1000000000},
    {metakey::kBonding4MaxHealth, false, "500", 1, 10000},
    {metakey::kBonding4WhistlingRange, false, "160", 1, 1000},
    {metakey::kGunfightJoinRadius, false, "40", 0, 1000},
}};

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
