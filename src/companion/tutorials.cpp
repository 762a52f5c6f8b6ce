#include "companion/tutorials.h"

#include <string>

#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/messages.h"

namespace bm {

void showTutorial(const char* name, bool force) {
  // Off, a hint is not marked seen either: turned on later, it still comes.
  if (!settingOn(SettingSwitch::ShowHints)) {
    return;
  }
  // The draw happens only for a seen, unforced hint: 0 to 3 keep it hidden.
  if (!force && tutorialFlags->getFlag(name) && randomInRange(0, 5) <= 3) {
    return;
  }
  std::string key(kTutorialTextPrefix);
  key += name;
  postHelpText(langData->getText(key), kTutorialDurationMs);
  writeLog(std::string("tutorial seen: ") + name);
  tutorialFlags->setInt(name, 1);
  tutorialFlags->save(false);
}

void postHint(std::string_view text, int32_t durationMs) {
  if (settingOn(SettingSwitch::ShowHints)) {
    postHelpText(text, durationMs);
  }
}

}  // namespace bm
