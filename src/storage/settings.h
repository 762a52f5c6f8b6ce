// The user's options: built-in defaults overlaid by "Brindlemoor.ini" in the
// data folder, read once at start-up and never written.
#pragma once

#include <array>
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

struct SettingDefault {
  std::string_view name;
  std::string_view value;
};

// "AttackPromptControlName" has no default: absent, it reads as the empty text.
// Every other prompt's control can be set too; its default is the control
// the prompt has always had.
inline constexpr std::array<SettingDefault, 18> settingDefaults = {{
    {"ShowCores", "1"},
    {"MarkHuntedAnimals", "1"},
    {"AllowAttackPrompt", "1"},
    {"AttackPromptAnimalsOnly", "0"},
    {"IgnorePlayerCombatWhenSittingDown", "1"},
    {"AllowEnteringInteriors", "0"},
    {"InvincibleDog", "0"},
    {"BondingProgression", "1"},
    {"AccompanyPromptControlName", "INPUT_WHISTLE"},
    {"StayPromptControlName", "INPUT_CONTEXT_X"},
    {"FollowPromptControlName", "INPUT_CONTEXT_X"},
    {"PraisePromptControlName", "INPUT_INTERACT_OPTION1"},
    {"FeedPromptControlName", "INPUT_INTERACT_OPTION1"},
    {"DismissPromptControlName", "INPUT_INTERACT_OPTION2"},
    {"RenamePromptControlName", "INPUT_LOOK_BEHIND"},
    {"TrackPromptControlName", "INPUT_INTERACT_OPTION2"},
    {"RevivePromptControlName", "INPUT_CONTEXT_X"},
    {"RetrievePromptControlName", "INPUT_LOOK_BEHIND"},
}};

inline constexpr const char* kSettingsFileName = "Brindlemoor.ini";

// Starts from the defaults and takes every well-formed line of the file; a
// missing file leaves the defaults, a bad line is logged and skipped.
void loadSettings(std::string_view path, std::span<const SettingDefault> defaults);

// One line of the settings file into `settings`: empty lines and lines
// starting with "/", ";", "[" or a backslash are skipped.
void parseSettingLine(std::string_view line);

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

}  // namespace bm
