#include "storage/language.h"

#include <fstream>
#include <memory>

#include "storage/data_file.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"

namespace bm {
namespace {

constexpr std::size_t kMaxCodeLength = 16;

bool validCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxCodeLength) {
    return false;
  }
  for (const char c : code) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string languageSetting() {
  std::string value(settingView(kLanguageSetting));
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (value == kAutoLanguage || validCode(value)) {
    return value;
  }
  std::string message = std::string(kSettingsFileName) + ": '";
  message.append(kLanguageSetting).append("' is '").append(settingView(kLanguageSetting));
  message.append("', not a language code, set to ").append(kAutoLanguage);
  writeLog(message);
  return std::string(kAutoLanguage);
}

std::string_view gameLanguageCode(int32_t id) {
  for (const GameLanguage& language : kGameLanguages) {
    if (language.id == id) {
      return language.code;
    }
  }
  writeLog("unknown game language " + std::to_string(id) + "; English is used");
  return kEnglish;
}

void loadTranslation(std::string_view code) {
  writeLog(std::string("language: ").append(code));
  if (code == kEnglish) {
    return;
  }
  const std::string name = std::string("Lang/").append(code).append(".dat");
  const std::string path = dataPath(name);
  if (!std::ifstream(path).is_open()) {
    writeLog(name + " not found; English is used");
    return;
  }
  DictDataFile translation(path);
  if (!translation.load()) {
    writeLog(name + " cannot be read; English is used");
    return;
  }
  int lacking = 0;
  for (const auto& [key, english] : langData->entries()) {
    const std::string text = translation.getText(key);
    if (text.empty()) {
      ++lacking;
    } else {
      langData->setText(key, text);
    }
  }
  if (lacking > 0) {
    writeLog(name + " lacks " + std::to_string(lacking) + " texts; English is used for them");
  }
}

}  // namespace bm
