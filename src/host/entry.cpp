#include "host/entry.h"

#include <string>

#include "host/host_api.h"
#include "host/messages.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"

namespace bm {

void onProcessAttach(void* module) {
  host::scriptRegister(module, &ScriptMain);
  host::keyboardHandlerRegister(&keyboardHandler);
}

void onProcessDetach(void* module) {
  host::scriptUnregister(module);
  host::keyboardHandlerUnregister(&keyboardHandler);
}

void keyboardHandler(uint32_t, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t) {}

void reportGuardedFailure(const std::exception* error) noexcept {
  try {
    writeLog("Something wrong happened");
    if (error == nullptr) {
      writeLog("No exception captured.");
      return;
    }
    std::string text = "[Brindlemoor] Fatal: ";
    text += error->what();
    text += ", check the logs for more info.";
    writeLog(text);
    showNotification(text.c_str());
  } catch (...) {
    // Out of memory while reporting: nothing more can be said safely.
  }
}

bool startUp() {
  playerPed = invoke<int32_t>(kPlayerPedNative);
  resetLog();
  writeLog(kBanner);
  invoke(kRegisterEntityValueNameNative, "KT_CMP_companion", 3);
  invoke(kRegisterEntityValueNameNative, "KT_CMP_health_core", 3);

  // Settings: the built-in defaults overlaid by the settings file.
  loadSettings(dataPath(kSettingsFileName), settingDefaults);

  // Data files: a required one that fails to load stops start-up here.
  if (!loadDataFiles()) {
    return false;
  }

  // The companion manager.

  // The saved companion, brought back if Dog.dat holds one.

  return true;
}

void runTick() {
  playerPed = invoke<int32_t>(kPlayerPedNative);
  runGuarded([] { drainMessages(); });
}

void ScriptMain() {
  host::scriptWait(500);
  bool started = false;
  // A throwing start-up is reported like a failed tick and then stops the
  // plug-in like a failed start-up, instead of unwinding into the host.
  runGuarded([&started] { started = startUp(); });
  if (!started) {
    showNotification(kStartUpFailedText);
    return;
  }
  for (;;) {
    runTick();
    host::scriptWait(0);
  }
}

}  // namespace bm
