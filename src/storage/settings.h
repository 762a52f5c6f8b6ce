// The user's options: built-in defaults overlaid by "Brindlemoor.ini" in the
// data folder, read at start-up (and again on the reload key), never written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace bm {

using Settings = std::map<std::string, std::string, std::less<>>;

// The process-wide settings, built by loadSettings. Changed only by
// loadSettings and parseSettingLine, or by assigning a value in place:
// settingBool keeps converted numbers and relies on no entry being erased
// any other way.
extern Settings settings;

// How a setting's value is checked when the file is loaded; a value that
// fails is logged by name and replaced by the default.
enum class SettingKind : uint8_t {
  Switch,    // a whole number, 0 and -1 off; true/false, yes/no, on/off read as 1 and 0
  Number,    // a finite number within [least, greatest]
  Key,       // a key name such as F9 (keyCodeOf), or empty for none
  Text,      // any text
  Language,  // "auto" or a language code (isLanguageCode), any case
};

struct SettingDefault {
  std::string_view name;
  std::string_view value;
  SettingKind kind;
  double least = 0.0;
  double greatest = 0.0;
};

// Every setting the plug-in reads; a name not in this table is logged and
// ignored. An empty default reads as the empty text.
inline constexpr auto settingDefaults = std::to_array<SettingDefault>({
    {"ShowCores", "1", SettingKind::Switch},
    {"MarkHuntedAnimals", "1", SettingKind::Switch},
    {"AllowAttackPrompt", "1", SettingKind::Switch},
    {"AttackPromptAnimalsOnly", "0", SettingKind::Switch},
    {"IgnorePlayerCombatWhenSittingDown", "1", SettingKind::Switch},
    {"AllowEnteringInteriors", "0", SettingKind::Switch},
    {"InvincibleDog", "0", SettingKind::Switch},
    {"BondingProgression", "1", SettingKind::Switch},
    {"JoinGunfights", "0", SettingKind::Switch},
    {"ShowHints", "1", SettingKind::Switch},
    {"AttackPredators", "1", SettingKind::Switch},
    {"AutoRetrieve", "1", SettingKind::Switch},
    {"ShowBlip", "1", SettingKind::Switch},
    // The meter's left and top edges as fractions of the screen, and its
    // size against the shipped one.
    {"CoreMeterX", "0.139", SettingKind::Number, 0.0, 1.0},
    {"CoreMeterY", "0.927", SettingKind::Number, 0.0, 1.0},
    {"CoreMeterScale", "1", SettingKind::Number, 0.1, 5.0},
    {"ReloadSettingsKey", "", SettingKind::Key},
    {"AttackPromptControlName", "", SettingKind::Text},
    // Every other prompt's control; its default is the control the prompt
    // has always had.
    {"AccompanyPromptControlName", "INPUT_WHISTLE", SettingKind::Text},
    {"StayPromptControlName", "INPUT_CONTEXT_X", SettingKind::Text},
    {"FollowPromptControlName", "INPUT_CONTEXT_X", SettingKind::Text},
    {"PraisePromptControlName", "INPUT_INTERACT_OPTION1", SettingKind::Text},
    {"FeedPromptControlName", "INPUT_INTERACT_OPTION1", SettingKind::Text},
    {"DismissPromptControlName", "INPUT_INTERACT_OPTION2", SettingKind::Text},
    {"RenamePromptControlName", "INPUT_LOOK_BEHIND", SettingKind::Text},
    {"TrackPromptControlName", "INPUT_INTERACT_OPTION2", SettingKind::Text},
    {"RevivePromptControlName", "INPUT_CONTEXT_X", SettingKind::Text},
    {"RetrievePromptControlName", "INPUT_LOOK_BEHIND", SettingKind::Text},
    {"Language", "auto", SettingKind::Language},
    // Records the session from start-up on into a .replay file of the game
    // folder; the key closes that file and goes on in a new one.
    {"RecordSession", "0", SettingKind::Switch},
    {"RecordKey", "", SettingKind::Key},
});

inline constexpr const char* kSettingsFileName = "Brindlemoor.ini";

// Starts from the defaults and takes every well-formed line of the file,
// then checks each value by its kind: a bad line, an unknown name or a bad
// value is logged once and leaves the default. Returns how many settings
// could not be read; a missing file leaves the defaults and counts nothing.
int loadSettings(std::string_view path, std::span<const SettingDefault> defaults);

// One line of the settings file into `settings`: blanks around the name and
// the value are dropped; blank lines and lines starting with "/", ";", "#",
// "[" or a backslash are skipped. False when the line could not be parsed.
bool parseSettingLine(std::string_view line);

// "Brindlemoor: 2 settings could not be read, see Brindlemoor.log"
std::string settingsProblemText(int problems);

namespace settings_detail {
// Changed by loading and by every line taken; a value assigned in place
// elsewhere is caught by the parsed-number cache's comparison of the text.
extern uint64_t generation;
}  // namespace settings_detail

// Changes with every load of the settings, so a reader that derives
// something from them can tell when to derive it again.
inline uint64_t settingsGeneration() {
  return settings_detail::generation;
}

// The virtual-key code of a key name as the settings file gives it ("F9",
// "R", "7", "NUMPAD5", "INSERT", any case); 0 for an unknown name.
uint32_t keyCodeOf(std::string_view name);

// A copy of the value, or the empty text when the setting is absent.
std::string settingText(std::string_view name);
// The value without a copy, for readers on every tick: it stays valid
// until the settings are loaded again, and its data() ends in a NUL, so it
// can be handed on as a C text. Empty when the setting is absent.
std::string_view settingView(std::string_view name);

// The value as a C string for a native, "" when the setting is absent: the
// game reads the text through the pointer, so it is never null.
const char* settingCString(std::string_view name);

// False when absent or empty; else toInt of the value is neither 0 nor -1.
// The conversion's exceptions propagate.
bool settingBool(std::string_view name);

// The on/off settings read on every tick, by number rather than by name.
enum class SettingSwitch : uint8_t {
  ShowCores,
  MarkHuntedAnimals,
  AllowAttackPrompt,
  AttackPromptAnimalsOnly,
  IgnorePlayerCombatWhenSittingDown,
  AllowEnteringInteriors,
  InvincibleDog,
  BondingProgression,
  JoinGunfights,
  ShowHints,
  AttackPredators,
  AutoRetrieve,
  ShowBlip,
};

inline constexpr auto settingSwitchNames = std::to_array<std::string_view>({
    "ShowCores",
    "MarkHuntedAnimals",
    "AllowAttackPrompt",
    "AttackPromptAnimalsOnly",
    "IgnorePlayerCombatWhenSittingDown",
    "AllowEnteringInteriors",
    "InvincibleDog",
    "BondingProgression",
    "JoinGunfights",
    "ShowHints",
    "AttackPredators",
    "AutoRetrieve",
    "ShowBlip",
});

namespace settings_detail {
struct KeptSwitch {
  uint64_t generation = 0;  // 0: never converted; generations start at 1
  bool on = false;
};
extern std::array<KeptSwitch, settingSwitchNames.size()> keptSwitches;
bool convertSwitch(SettingSwitch which);
}  // namespace settings_detail

// settingBool of the switch's name, converted once for each generation of
// the settings (a value assigned in place is not seen: load or parse it).
// Read on every tick, so the kept answer costs no call.
inline bool settingOn(SettingSwitch which) {
  const settings_detail::KeptSwitch& kept =
      settings_detail::keptSwitches[static_cast<std::size_t>(which)];
  return kept.generation == settings_detail::generation ? kept.on
                                                        : settings_detail::convertSwitch(which);
}

// The value as a float (a Number setting, checked at load); 0 when absent.
float settingFloat(std::string_view name);

}  // namespace bm
