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

#include "storage/conversions.h"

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
  Control,   // a game control's name (findGameControl), any case; empty only when the default is
};

struct SettingDefault {
  std::string_view name;
  std::string_view value;
  SettingKind kind;
  double least = 0.0;
  double greatest = 0.0;
};

// Every setting the plug-in reads, in the order the log reports them; a name
// not in this list is logged and ignored. From it come the table of
// defaults, the names by which settings are read (settingname::kShowCores)
// and the switches read on every tick (SettingSwitch::ShowCores).
//   SWITCH(name, default)                   on/off, read through settingOn
//   NUMBER(name, default, least, greatest)  a finite number within the range
//   KEY(name, default)                      a key name, or empty for none
//   CONTROL(name, default)                  a game control's name
//   LANGUAGE(name, default)                 "auto" or a language code
// An empty default reads as the empty text.
// clang-format off
#define BM_SETTINGS(SWITCH, NUMBER, KEY, CONTROL, LANGUAGE) \
  SWITCH(ShowCores, "1") \
  SWITCH(MarkHuntedAnimals, "1") \
  SWITCH(AllowAttackPrompt, "1") \
  SWITCH(AttackPromptAnimalsOnly, "0") \
  SWITCH(IgnorePlayerCombatWhenSittingDown, "1") \
  SWITCH(AllowEnteringInteriors, "0") \
  SWITCH(InvincibleDog, "0") \
  SWITCH(BondingProgression, "1") \
  SWITCH(JoinGunfights, "0") \
  SWITCH(ShowHints, "1") \
  SWITCH(AttackPredators, "1") \
  SWITCH(AutoRetrieve, "1") \
  SWITCH(ShowBlip, "1") \
  /* The meter's left and top edges as fractions of the screen, and its */ \
  /* size against the shipped one. */ \
  NUMBER(CoreMeterX, "0.139", 0.0, 1.0) \
  NUMBER(CoreMeterY, "0.927", 0.0, 1.0) \
  NUMBER(CoreMeterScale, "1", 0.1, 5.0) \
  KEY(ReloadSettingsKey, "") \
  CONTROL(AttackPromptControlName, "") \
  /* Every other prompt's control; its default is the control the prompt */ \
  /* has always had. */ \
  CONTROL(AccompanyPromptControlName, "INPUT_WHISTLE") \
  CONTROL(StayPromptControlName, "INPUT_CONTEXT_X") \
  CONTROL(FollowPromptControlName, "INPUT_CONTEXT_X") \
  CONTROL(PraisePromptControlName, "INPUT_INTERACT_OPTION1") \
  CONTROL(FeedPromptControlName, "INPUT_INTERACT_OPTION1") \
  CONTROL(DismissPromptControlName, "INPUT_INTERACT_OPTION2") \
  CONTROL(RenamePromptControlName, "INPUT_LOOK_BEHIND") \
  CONTROL(TrackPromptControlName, "INPUT_INTERACT_OPTION2") \
  CONTROL(RevivePromptControlName, "INPUT_CONTEXT_X") \
  CONTROL(RetrievePromptControlName, "INPUT_LOOK_BEHIND") \
  LANGUAGE(Language, "auto") \
  /* Records the session from start-up on into a .replay file of the game */ \
  /* folder; the key closes that file and goes on in a new one. */ \
  SWITCH(RecordSession, "0") \
  KEY(RecordKey, "")
// clang-format on

#define BM_SWITCH_ROW(name, value) {#name, value, SettingKind::Switch},
#define BM_NUMBER_ROW(name, value, least, greatest) \
  {#name, value, SettingKind::Number, least, greatest},
#define BM_KEY_ROW(name, value) {#name, value, SettingKind::Key},
#define BM_CONTROL_ROW(name, value) {#name, value, SettingKind::Control},
#define BM_LANGUAGE_ROW(name, value) {#name, value, SettingKind::Language},
inline constexpr auto settingDefaults = std::to_array<SettingDefault>(
    {BM_SETTINGS(BM_SWITCH_ROW, BM_NUMBER_ROW, BM_KEY_ROW, BM_CONTROL_ROW, BM_LANGUAGE_ROW)});
#undef BM_SWITCH_ROW
#undef BM_NUMBER_ROW
#undef BM_KEY_ROW
#undef BM_CONTROL_ROW
#undef BM_LANGUAGE_ROW

// The names settings are read by: settingView(settingname::kLanguage).
namespace settingname {
#define BM_SETTING_NAME(name, ...) inline constexpr std::string_view k##name = #name;
BM_SETTINGS(BM_SETTING_NAME, BM_SETTING_NAME, BM_SETTING_NAME, BM_SETTING_NAME, BM_SETTING_NAME)
#undef BM_SETTING_NAME
}  // namespace settingname

inline constexpr const char* kSettingsFileName = "Brindlemoor.ini";

// Starts from the defaults and takes every well-formed line of the file that
// names a setting of `defaults`, then checks each value by its kind. A bad
// line, an unknown name (with the nearest known one), a setting given twice
// (the last line wins) or a bad value (the default is used) is logged and
// counted. Returns how many lines could not be used; a missing file leaves
// the defaults and counts nothing.
int loadSettings(std::string_view path, std::span<const SettingDefault> defaults);

// True when the file holds exactly what the last loadSettings of this path
// read (or is still missing): loading it again would change nothing.
bool settingsFileUnchanged(std::string_view path);

// One line of the settings file into `settings`, any name, unchecked: blanks
// around the name and the value are dropped; blank lines and lines starting
// with "/", ";", "#", "[" or a backslash are skipped. False when the line
// could not be parsed.
bool parseSettingLine(std::string_view line);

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

// False when absent or empty; else the value's number (switchNumber, the
// check of the file's switches) is neither 0 nor -1. A value that is none
// raises "invalid stoi argument" or "stoi argument out of range", naming
// the setting.
bool settingBool(std::string_view name);

// The number a switch's text stands for: true/yes/on 1, false/no/off 0 (any
// case), else a whole number of 32 bits, blanks around it aside. What the
// file's check lets through reads the same at every read.
NumberFault switchNumber(std::string_view text, int& number);

// The on/off settings read on every tick, by number rather than by name.
#define BM_SWITCH_ENUM(name, value) name,
#define BM_NOT_A_SWITCH(...)
enum class SettingSwitch : uint8_t {
  BM_SETTINGS(BM_SWITCH_ENUM, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH)
};
#undef BM_SWITCH_ENUM

#define BM_SWITCH_NAME(name, value) #name,
inline constexpr auto settingSwitchNames = std::to_array<std::string_view>({BM_SETTINGS(
    BM_SWITCH_NAME, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH, BM_NOT_A_SWITCH)});
#undef BM_SWITCH_NAME
#undef BM_NOT_A_SWITCH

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
