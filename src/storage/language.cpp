/*
 * Settles which language the player's texts use and lays a translation over the English ones.
 * Codes come from the setting or from the game's numeric language, and loadTranslation turns a
 * code into a file under Lang/ whose texts replace those in langData. langData must be loaded
 * beforehand, because its keys decide what is looked up and its texts stay where the translation
 * has none.
 */
#include "storage/language.h"

#include <memory>

#include "storage/data_file.h"
#include "storage/data_folder.h"
#include "storage/file_access.h"
#include "storage/log.h"
#include "storage/settings.h"

namespace bm {
namespace {

constexpr std::size_t kMaxCodeLength = 16;

LoadProblems lastTranslationProblems;

// ASCII only, whatever the locale; other bytes pass unchanged and isLanguageCode then refuses
// them.
char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// An accepted code can become part of a file name, so dots and slashes are refused: "pt-br"
// passes, "../x" does not.
bool isLanguageCode(std::string_view value) {
  if (value.empty() || value.size() > kMaxCodeLength) {
    return false;
  }
  for (const char c : value) {
    const char l = lowered(c);
    if (!(l >= 'a' && l <= 'z') && !(l >= '0' && l <= '9') && l != '-' && l != '_') {
      return false;
    }
  }
  return true;
}

std::string languageSetting() {
  std::string value(settingView(settingname::kLanguage));
  for (char& c : value) {
    c = lowered(c);
  }
  // "DE" gives "de"; an empty or malformed setting falls back to kAutoLanguage.
  return isLanguageCode(value) ? value : std::string(kAutoLanguage);
}

std::string_view gameLanguageCode(int32_t id) {
  for (const GameLanguage& language : kGameLanguages) {
    if (language.id == id) {
      return language.code;
    }
  }
  writeLog(
      std::string("unknown game language ").append(std::to_string(id)).append("; English is used"));
  return kEnglish;
}

const LoadProblems& translationProblems() {
  return lastTranslationProblems;
}

void loadTranslation(std::string_view code) {
  // Cleared before any return, so problems of an earlier translation do not linger.
  lastTranslationProblems = LoadProblems{};
  writeLog(std::string("language: ").append(code));
  if (code == kEnglish) {
    return;
  }
  const std::string name = std::string("Lang/").append(code).append(".dat");
  const std::string path = dataPath(name);
  // Only a regular file is a translation: a FIFO opened to look would block.
  std::string content;
  if (readRegularFile(path, content) == FileRead::NotOpened) {
    writeLog(std::string(name).append(" not found; English is used"));
    return;
  }
  DictDataFile translation(path);
  const bool loaded = translation.load();
  // Taken before the result is checked, so a failed load's problems are kept too.
  lastTranslationProblems = translation.loadProblems();
  if (!loaded) {
    writeLog(std::string(name).append(" cannot be read; English is used"));
    return;
  }
  int lacking = 0;
  for (const auto& [key, english] : langData->entries()) {
    const std::string text = translation.getText(key);
    // An empty text counts as lacking, which leaves the English one in place.
    if (text.empty()) {
      ++lacking;
    } else {
      langData->setText(key, text);
    }
  }
  if (lacking > 0) {
    writeLog(std::string(name)
                 .append(" lacks ")
                 .append(std::to_string(lacking))
                 .append(" texts; English is used for them"));
  }
}

}  // namespace bm
