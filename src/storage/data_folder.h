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

// "Brindlemoor/" + file name, relative to the game folder.
std::string dataPath(std::string_view fileName);

// Created by loadDataFiles at start-up and kept until the process ends.
extern std::unique_ptr<DictDataFile> companionData;  // Dog.dat
extern std::unique_ptr<DictDataFile> langData;       // Lang.dat
extern std::unique_ptr<DictDataFile> metaData;       // DogMeta.dat
extern std::unique_ptr<DictDataFile> tutorialFlags;  // TutorialFlags.dat

// Loads Dog.dat, Lang.dat and DogMeta.dat (each required, stopping at the
// first that fails) and then TutorialFlags.dat (optional). False means
// start-up must stop.
bool loadDataFiles();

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
// Shown directly as help texts, not remembered as seen.
inline constexpr const char* kOutOfWhistlingRange = "tutorial.companion_out_of_whistling_range";
inline constexpr const char* kCompanionDied = "tutorial.companion_died";
inline constexpr const char* kCompanionLowHealth = "tutorial.companion_low_health";
inline constexpr const char* kCompanionLowHealthCore = "tutorial.companion_low_health_core";
}  // namespace langkey

// The Lang.dat keys besides the hint texts under "tutorial." + name.
inline constexpr std::array<std::string_view, 16> kLangKeys = {
    langkey::kDefaultBlipName,       langkey::kAccompanyPrompt, langkey::kStayPrompt,
    langkey::kFollowPrompt,          langkey::kPraisePrompt,    langkey::kFeedPrompt,
    langkey::kDismissPrompt,         langkey::kRenamePrompt,    langkey::kTrackPrompt,
    langkey::kRevivePrompt,          langkey::kAttackPrompt,    langkey::kRetrieveDogPrompt,
    langkey::kOutOfWhistlingRange,   langkey::kCompanionDied,   langkey::kCompanionLowHealth,
    langkey::kCompanionLowHealthCore};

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
}  // namespace metakey

struct MetaKey {
  std::string_view key;
  bool isFloat;
};

inline constexpr std::array<MetaKey, 14> kMetaKeys = {{
    {metakey::kBondingMaxHealth, false},
    {metakey::kBondingWhistlingRange, false},
    {metakey::kAutoRetrieveMinDistance, false},
    {metakey::kLowHealthThreshold, true},
    {metakey::kHealthRegenRate, false},
    {metakey::kCoreDrainRate, false},
    {metakey::kCoreDrainImpact, true},
    {metakey::kScanSurroundingInterval, false},
    {metakey::kCalmTimeout, false},
    {metakey::kAmbientDangersDetectionRadius, false},
    {metakey::kSnakesDetectionRadius, false},
    {metakey::kAttackSnakesDistance, false},
    {metakey::kAttackPredatorsDistance, false},
    {metakey::kUnleashRange, false},
}};

}  // namespace bm
