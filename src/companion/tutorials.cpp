#include "companion/tutorials.h"

#include <string>

#include "host/messages.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "world/game_names.h"

namespace bm {

void showTutorial(const char* name, bool force) {
  // The draw happens only for a seen, unforced hint: 0 to 3 keep it hidden.
  if (!force && tutorialFlags->getBool(name) && randomInRange(0, 5) <= 3) {
    return;
  }
  std::string key(kTutorialTextPrefix);
  key += name;
  postHelpText(langData->getText(key), kTutorialDurationMs);
  writeLog(std::string("tutorial seen: ") + name);
  tutorialFlags->setInt(name, 1);
  tutorialFlags->save(false);
}

}  // namespace bm
