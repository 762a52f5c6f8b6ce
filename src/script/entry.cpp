#include "script/entry.h"

#include <atomic>
#include <span>
#include <string>

#include "api/api_requests.h"
#include "brindlemoor_api.h"
#include "companion/bond_progress.h"
#include "companion/presence.h"
#include "host/host_api.h"
#include "script/companion_tick.h"
#include "script/session_recording.h"
#include "storage/conversions.h"
#include "storage/data_folder.h"
#include "storage/language.h"
#include "storage/load_problems.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/messages.h"

namespace bm {

std::unique_ptr<CompanionManager> companionManager;

namespace {

// The host calls the keyboard handler on the game's window thread; the
// host binding hands each call to it on the script fiber after a wait
// (host/keyboard_calls.h). The keys and requests stay atomic all the same.
std::atomic<uint32_t> reloadKey{0};
std::atomic<uint32_t> recordKey{0};
// What the keys asked for, one bit each, so that a tick tests them at once.
constexpr uint32_t kReloadRequested = 1;
constexpr uint32_t kNextRecordingRequested = 2;
std::atomic<uint32_t> keyRequests{0};

// Loads the settings; how many lines of the file could not be used.
int loadSettingsFile() {
  const int problems = loadSettings(editableFilePath(kSettingsFileName), settingDefaults);
  reloadKey.store(keyCodeOf(settingView(settingname::kReloadSettingsKey)),
                  std::memory_order_relaxed);
  recordKey.store(keyCodeOf(settingView(settingname::kRecordKey)), std::memory_order_relaxed);
  return problems;
}

void tellProblems(std::span<const FileProblems> files) {
  const std::string text = loadProblemsText(files);
  if (!text.empty()) {
    showNotification(text.c_str());
  }
}

// The reload key: an unchanged file is not read again, so its reports are
// not repeated. Kept out of the tick's own code, which it would only slow.
[[gnu::cold, gnu::noinline]] void reloadSettings() {
  const UnlimitedLogLines capped;
  if (settingsFileUnchanged(editableFilePath(kSettingsFileName))) {
    writeLog("settings file unchanged, nothing reloaded");
    return;
  }
  const FileProblems problems[] = {{kSettingsFileName, loadSettingsFile()}};
  tellProblems(problems);
  writeLog("settings reloaded");
  applyReloadedSettings(*companionManager);
}

// What the keys asked for since the last tick, in the order they are done.
[[gnu::cold, gnu::noinline]] void carryOutKeyRequests() {
  const uint32_t requests = keyRequests.exchange(0, std::memory_order_relaxed);
  if ((requests & kReloadRequested) != 0) {
    reloadSettings();
  }
  if ((requests & kNextRecordingRequested) != 0) {
    startNextRecordingFile();
  }
}

}  // namespace

void onProcessAttach(void* module) {
  beginSessionRecording();
  closeApi();
  forgetReportedFailures();
  reloadKey.store(0, std::memory_order_relaxed);
  recordKey.store(0, std::memory_order_relaxed);
  keyRequests.store(0, std::memory_order_relaxed);
  host::scriptRegister(module, &ScriptMain);
  host::keyboardHandlerRegister(&keyboardHandler);
}

void onProcessDetach(void* module) {
  closeApi();
  host::scriptUnregister(module);
  host::keyboardHandlerUnregister(&keyboardHandler);
  closeLog();
  endSessionRecording();
}

void keyboardHandler(uint32_t key, uint16_t, uint8_t, int32_t, int32_t, int32_t wasDownBefore,
                     int32_t isUpNow) {
  // A press, not its repeats or its release. No native: it runs inside the
  // wait it follows; the tick acts on what it noted.
  const uint32_t wanted = reloadKey.load(std::memory_order_relaxed);
  const bool pressed = wasDownBefore == 0 && isUpNow == 0;
  if (wanted != 0 && key == wanted && pressed) {
    keyRequests.fetch_or(kReloadRequested, std::memory_order_relaxed);
  }
  const uint32_t recording = recordKey.load(std::memory_order_relaxed);
  if (recording != 0 && key == recording && pressed) {
    keyRequests.fetch_or(kNextRecordingRequested, std::memory_order_relaxed);
  }
}

bool startUp() {
  playerPed = invoke<int32_t>(native::PLAYER_PED_ID);
  dropPendingHelpText();
  resetLog();
  // Start-up's lines are few, and the reports of each file have caps.
  const UnlimitedLogLines capped;
  writeLog(kBanner);
  invoke(native::DECOR_REGISTER, BRINDLEMOOR_COMPANION_VALUE, BRINDLEMOOR_VALUE_TYPE);
  invoke(native::DECOR_REGISTER, BRINDLEMOOR_HEALTH_CORE_VALUE, BRINDLEMOOR_VALUE_TYPE);

  // Settings: the built-in defaults overlaid by the settings file.
  const int settingsProblems = loadSettingsFile();
  decideSessionRecording();

  // Data files: a required one that fails to load stops start-up here.
  if (!loadDataFiles()) {
    return false;
  }
  if (const std::string notice = damagedRecordNotice(); !notice.empty()) {
    showNotification(notice.c_str());
  }
  checkBondRecord();
  // Texts: the player's language over the English base.
  const std::string language = languageSetting();
  const std::string_view code =
      language == kAutoLanguage ? gameLanguageCode(invoke<int32_t>(native::GET_CURRENT_LANGUAGE))
                                : std::string_view(language);
  loadTranslation(code);

  // One notification for what every file could not use.
  const std::string translation = "Lang/" + std::string(code) + ".dat";
  const FileProblems problems[] = {
      {kSettingsFileName, settingsProblems},
      {"DogMeta.dat", metaDataProblems + metaData->loadProblems().total()},
      {"Lang.dat", langData->loadProblems().total()},
      {"TutorialFlags.dat", tutorialFlags->loadProblems().total()},
      {translation, translationProblems().total()},
  };
  tellProblems(problems);

  companionManager = std::make_unique<CompanionManager>();
  // A saved companion that cannot be brought back is reported; the plug-in
  // runs on without it (a new bond replaces the record).
  runGuarded([] { restoreCompanion(*companionManager); });

  openApi(*companionManager);
  return true;
}

void runTick() {
  // A new frame: the world may have changed since anything was asked.
  forgetAnswers();
  playerPed = invoke<int32_t>(native::PLAYER_PED_ID);
  runGuarded([] {
    writeFailureRepeatCounts();
    writeHeldBackLogCounts();
    if (keyRequests.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      carryOutKeyRequests();
    }
    drainMessages();
    carryOutApiRequests(*companionManager);
    onTick(*companionManager);
  });
  publishApiSnapshot(*companionManager);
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
