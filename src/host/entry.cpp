#include "host/entry.h"

#include <atomic>
#include <string>

#include "companion/bond_progress.h"
#include "companion/presence.h"
#include "host/host_api.h"
#include "host/messages.h"
#include "host/session_recording.h"
#include "storage/conversions.h"
#include "storage/data_folder.h"
#include "storage/language.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/stopwatch.h"

namespace bm {

std::unique_ptr<CompanionManager> companionManager;

namespace {

// The failure last reported in full and how often it came again since.
struct RepeatedFailure {
  bool active = false;
  std::string description;
  int64_t repeats = 0;
  int64_t repeatsLogged = 0;
  Stopwatch sinceLastLine;
};

RepeatedFailure lastFailure;

// The host calls the keyboard handler on the game's window thread; the
// host binding hands each call to it on the script fiber after a wait
// (host/keyboard_calls.h). The keys and requests stay atomic all the same.
std::atomic<uint32_t> reloadKey{0};
std::atomic<bool> reloadRequested{false};
std::atomic<uint32_t> recordKey{0};
std::atomic<bool> nextRecordingRequested{false};

// Loads the settings and tells the player once when some could not be read.
void loadSettingsAndTell() {
  const int problems = loadSettings(editableFilePath(kSettingsFileName), settingDefaults);
  reloadKey.store(keyCodeOf(settingView("ReloadSettingsKey")), std::memory_order_relaxed);
  recordKey.store(keyCodeOf(settingView(kRecordKeySetting)), std::memory_order_relaxed);
  if (problems > 0) {
    showNotification(settingsProblemText(problems).c_str());
  }
}

}  // namespace

void onProcessAttach(void* module) {
  beginSessionRecording();
  lastFailure = RepeatedFailure{};
  reloadKey.store(0, std::memory_order_relaxed);
  reloadRequested.store(false, std::memory_order_relaxed);
  recordKey.store(0, std::memory_order_relaxed);
  nextRecordingRequested.store(false, std::memory_order_relaxed);
  host::scriptRegister(module, &ScriptMain);
  host::keyboardHandlerRegister(&keyboardHandler);
}

void onProcessDetach(void* module) {
  host::scriptUnregister(module);
  host::keyboardHandlerUnregister(&keyboardHandler);
  endSessionRecording();
}

void keyboardHandler(uint32_t key, uint16_t, uint8_t, int32_t, int32_t, int32_t wasDownBefore,
                     int32_t isUpNow) {
  // A press, not its repeats or its release. No native: it runs inside the
  // wait it follows; the tick acts on what it noted.
  const uint32_t wanted = reloadKey.load(std::memory_order_relaxed);
  const bool pressed = wasDownBefore == 0 && isUpNow == 0;
  if (wanted != 0 && key == wanted && pressed) {
    reloadRequested.store(true, std::memory_order_relaxed);
  }
  const uint32_t recording = recordKey.load(std::memory_order_relaxed);
  if (recording != 0 && key == recording && pressed) {
    nextRecordingRequested.store(true, std::memory_order_relaxed);
  }
}

namespace {

void logRepeats() {
  if (lastFailure.repeats == lastFailure.repeatsLogged) {
    return;
  }
  writeLog("the last failure repeated " + std::to_string(lastFailure.repeats) + " times");
  lastFailure.repeatsLogged = lastFailure.repeats;
  lastFailure.sinceLastLine.start();
}

}  // namespace

void reportGuardedFailure(const std::exception* error) noexcept {
  try {
    const ValueOrigin* origin = dynamic_cast<const ValueOrigin*>(error);
    std::string description = origin != nullptr ? origin->where() + '\n' : std::string();
    description += error != nullptr ? error->what() : "No exception captured.";
    if (lastFailure.active && description == lastFailure.description) {
      ++lastFailure.repeats;
      if (lastFailure.sinceLastLine.elapsedSeconds() >= kRepeatReportSeconds) {
        logRepeats();
      }
      return;
    }
    if (lastFailure.active) {
      logRepeats();
    }
    lastFailure.active = true;
    lastFailure.description = description;
    lastFailure.repeats = 0;
    lastFailure.repeatsLogged = 0;
    lastFailure.sinceLastLine.start();

    if (origin != nullptr) {
      writeLog(origin->where());
    }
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

void noteGuardedSuccess() noexcept {
  if (!lastFailure.active) {
    return;
  }
  try {
    logRepeats();
  } catch (...) {
  }
  lastFailure.active = false;
}

bool startUp() {
  playerPed = invoke<int32_t>(native::PLAYER_PED_ID);
  dropPendingHelpText();
  resetLog();
  writeLog(kBanner);
  invoke(native::DECOR_REGISTER, "KT_CMP_companion", 3);
  invoke(native::DECOR_REGISTER, "KT_CMP_health_core", 3);

  // Settings: the built-in defaults overlaid by the settings file.
  loadSettingsAndTell();
  decideSessionRecording();

  // Data files: a required one that fails to load stops start-up here.
  if (!loadDataFiles()) {
    return false;
  }
  checkBondRecord();
  // Texts: the player's language over the English base.
  const std::string language = languageSetting();
  loadTranslation(language == kAutoLanguage
                      ? gameLanguageCode(invoke<int32_t>(native::GET_CURRENT_LANGUAGE))
                      : std::string_view(language));

  companionManager = std::make_unique<CompanionManager>();
  // A saved companion that cannot be brought back is reported; the plug-in
  // runs on without it (a new bond replaces the record).
  runGuarded([] { restoreCompanion(*companionManager); });

  return true;
}

void runTick() {
  // A new frame: the world may have changed since anything was asked.
  forgetAnswers();
  playerPed = invoke<int32_t>(native::PLAYER_PED_ID);
  runGuarded([] {
    if (reloadRequested.exchange(false, std::memory_order_relaxed)) {
      loadSettingsAndTell();
      writeLog("settings reloaded");
      applyReloadedSettings(*companionManager);
    }
    if (nextRecordingRequested.exchange(false, std::memory_order_relaxed)) {
      startNextRecordingFile();
    }
    drainMessages();
    onTick(*companionManager);
  });
}

void ScriptMain() {
  host::scriptWait(500);
  bool started = false;
  // A throwing start-up is reported like a failed tick and then stops the
  // plug-in like a failed start-up, instead of unwinding into the host.
  runGuarded([&started] { started = startUp(); });
  if (!started) {
    showNotification(kStartUpFailedText);
    flushSessionRecording();
    return;
  }
  for (;;) {
    runTick();
    host::scriptWait(0);
  }
}

}  // namespace bm
