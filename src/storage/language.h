// The player's language: which translation of the texts start-up lays over
// the English base in Lang.dat, chosen by the "Language" setting or, with
// "auto", by the language the game is played in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace bm {

inline constexpr std::string_view kAutoLanguage = "auto";
inline constexpr std::string_view kEnglish = "en";

struct GameLanguage {
  int32_t id;
  std::string_view code;
};

// The game's language ids and the codes of their translations,
// Brindlemoor/Lang/<code>.dat.
inline constexpr auto kGameLanguages = std::to_array<GameLanguage>({
    {0, "en"},
    {1, "fr"},
    {2, "de"},
    {3, "it"},
    {4, "es"},
    {5, "pt"},
    {6, "pl"},
    {7, "ru"},
    {8, "ko"},
    {9, "zh-hant"},
    {10, "ja"},
    {11, "es-mx"},
    {12, "zh-hans"},
});

// "auto" or a code that can name a file in Lang/: letters, digits, "-" and
// "_", at most 16 of them, in any case.
bool isLanguageCode(std::string_view value);

// The setting's value in lower case: "auto" or a language code (the
// settings file's check has replaced any other value by "auto").
std::string languageSetting();

// The code of a game language id; English, logged, for an id not in the
// table.
std::string_view gameLanguageCode(int32_t id);

// Lays Brindlemoor/Lang/<code>.dat over langData: each text it has replaces
// the English one, each it lacks stays English. A missing or unreadable
// file leaves every text English; start-up goes on either way.
// A line that cannot be read is skipped, logged with its number.
void loadTranslation(std::string_view code);

// What the last translation laid over the base could not use.
const LoadProblems& translationProblems();

}  // namespace bm
