// Runs the shipped Brindlemoor.asi the way the game does: the stand-in
// ScriptHookRDR2.dll is loaded first, then the plug-in with LoadLibrary so
// its real DllMain registers with the host, the script main is driven frame
// by frame on the host's fiber, and FreeLibrary unloads it. Prints what the
// plug-in logged and showed, checks it, and exits nonzero on any failed
// check.
//
//   brindlemoor_runner.exe [--data DIR] [--ticks N] [--asi PATH]
//                          [--expect-notification TEXT]... [--expect-log TEXT]...
//                          [--scenario bond-restore|track-target|track-target-event|
//                                      steady-companion|carcass-meal|thread-after-load|
//                                      game-clock|companion-info|api-lifetime]
//                          [--plugin PATH] [--module PATH] [--game-language ID]
//                          [--max-natives-per-tick N] [--unknown-settings N]
//                          [--keep-recordings DIR]
//
// Without --data the game folder has no data folder. The notifications must
// equal the expected ones in order; each --expect-log text must be a log
// message, in the given order among the log's messages. The bond-restore
// scenario then has the player pat a husky and accept it, tell it to stay
// and to follow and rename it "Rex=1", reloads the plug-in so that it
// adopts the marked dog under its saved name, and reloads it once more
// after the dog vanished so that it spawns the saved one. --plugin loads
// another script beside the plug-in (examples/tracking_sender.asi); the
// track-target scenario bonds with a husky, has the player aim at a buck 40
// units away and expects the dog's Track prompt once that script has named
// the buck through the plug-in's exported function (track-target-event:
// through the script event). --module loads a library before the plug-in
// and leaves it loaded (an older Brindlemoor.asi). The companion-info
// scenario bonds with a husky and tells it to stay, and expects the
// notifications of examples/companion_info.asi. The api-lifetime scenario
// calls the plug-in's exported functions before its start-up (all refused),
// from a thread of its own while the frames run, and after FreeLibrary
// expects no Brindlemoor.asi to be found, so that the tracking sender falls
// back to the script event. The steady-companion scenario bonds with a husky 2 units ahead
// that the player keeps looking at (prompts shown, HUD meter drawn) and
// counts the plug-in's native calls per frame once it has settled, which
// must stay within --max-natives-per-tick. The carcass-meal scenario bonds
// with a husky and feeds it the deer the player carries: the meal waits
// inside its tick for the set-down and the dog's walk. The
// thread-after-load scenario starts a thread once the plug-in runs, as the
// game does, and expects the script registered once all the same. The
// game-clock scenario bonds with a husky and hurts it: each log line must
// bear the game's calendar time of the frame that wrote it, and the dog's
// health must step up on exactly the frames that turn a game second.
// --unknown-settings adds N lines of
// unknown names to the copied settings file (a file a tool wrote wrong). The
// wall time of the frames that run start-up is printed.
// --keep-recordings copies the session recordings the plug-in wrote into
// the game folder (RecordSession=1) into DIR once it is unloaded, and
// expects at least one.
//
// Every script loaded (the plug-in, --plugin) has its tick count and its
// calendar clock pointed at the game's before its first frame, so its waits
// and time stamps follow the frames, not the time the run takes; a script
// without those imports fails the run.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define BRINDLEMOOR_API_LOADER
#include "brindlemoor_api.h"
#include "brindlemoor_version.h"
#include "sim/joaat.h"
#include "sim/known_models.h"
#include "sim/standin/standin_api.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* kBanner = "Brindlemoor " BM_VERSION " starting";
constexpr const char* kLogFileName = "Brindlemoor.log";
constexpr const char* kValueNames[] = {BRINDLEMOOR_COMPANION_VALUE, BRINDLEMOOR_HEALTH_CORE_VALUE};
constexpr int32_t kValueNameType = BRINDLEMOOR_VALUE_TYPE;
constexpr uint32_t kStartUpWaitMs = 500;

struct Options {
  fs::path dataFolder;
  fs::path asi;
  fs::path plugin;
  fs::path module;
  int ticks = 30;
  std::vector<std::string> notifications;
  std::vector<std::string> logMessages;
  std::string scenario;
  int gameLanguage = 0;
  double maxNativesPerTick = 0.0;
  int unknownSettings = 0;
  fs::path keepRecordings;
};

struct StandIn {
  HMODULE module = nullptr;
  decltype(&standinCreateGame) createGame = nullptr;
  decltype(&standinDestroyGame) destroyGame = nullptr;
  decltype(&standinRunFrames) runFrames = nullptr;
  decltype(&standinFrameMs) frameMs = nullptr;
  decltype(&standinMonotonicMs) monotonicMs = nullptr;
  decltype(&standinCalendarNow) calendarNow = nullptr;
  decltype(&standinPointClocksAtGame) pointClocksAtGame = nullptr;
  decltype(&standinScriptRegistered) scriptRegistered = nullptr;
  decltype(&standinKeyboardHandlerRegistered) keyboardHandlerRegistered = nullptr;
  decltype(&standinScriptEnded) scriptEnded = nullptr;
  decltype(&standinPressKey) pressKey = nullptr;
  decltype(&standinNotificationCount) notificationCount = nullptr;
  decltype(&standinNotification) notification = nullptr;
  decltype(&standinHelpTextCount) helpTextCount = nullptr;
  decltype(&standinHelpText) helpText = nullptr;
  decltype(&standinEntityValueNameCount) entityValueNameCount = nullptr;
  decltype(&standinEntityValueName) entityValueName = nullptr;
  decltype(&standinAddDog) addDog = nullptr;
  decltype(&standinPatDog) patDog = nullptr;
  decltype(&standinCompletePrompt) completePrompt = nullptr;
  decltype(&standinRemoveEntity) removeEntity = nullptr;
  decltype(&standinSetPlayerTarget) setPlayerTarget = nullptr;
  decltype(&standinCarryCarcass) carryCarcass = nullptr;
  decltype(&standinOtherScriptCount) otherScriptCount = nullptr;
  decltype(&standinEntityValue) entityValue = nullptr;
  decltype(&standinEntityHealth) entityHealth = nullptr;
  decltype(&standinSetEntityHealth) setEntityHealth = nullptr;
  decltype(&standinSpawnedPedCount) spawnedPedCount = nullptr;
  decltype(&standinSpawnedPed) spawnedPed = nullptr;
  decltype(&standinScenarioOf) scenarioOf = nullptr;
  decltype(&standinPromptVisible) promptVisible = nullptr;
  decltype(&standinAnswerKeyboard) answerKeyboard = nullptr;
  decltype(&standinPromptName) promptName = nullptr;
  decltype(&standinFault) fault = nullptr;
  decltype(&standinSetGameLanguage) setGameLanguage = nullptr;
  decltype(&standinNativeCalls) nativeCalls = nullptr;
  decltype(&standinScriptResumes) scriptResumes = nullptr;
  decltype(&standinScriptRegistrations) scriptRegistrations = nullptr;
  decltype(&standinScriptEventsSent) scriptEventsSent = nullptr;
};

// Finds one export and converts it to the type of the field it fills. A missing export is named on
// stderr and leaves the field as it was.
template <class Fn>
bool bind(HMODULE module, const char* name, Fn& fn) {
  FARPROC proc = GetProcAddress(module, name);
  if (proc == nullptr) {
    std::fprintf(stderr, "runner: the stand-in host exports no %s\n", name);
    return false;
  }
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
  return true;
}

bool loadStandIn(const fs::path& path, StandIn& s) {
  s.module = LoadLibraryW(path.wstring().c_str());
  if (s.module == nullptr) {
    std::fprintf(stderr, "runner: cannot load %s (error %lu)\n", path.string().c_str(),
                 GetLastError());
    return false;
  }
  return bind(s.module, "standinCreateGame", s.createGame) &&
         bind(s.module, "standinDestroyGame", s.destroyGame) &&
         bind(s.module, "standinRunFrames", s.runFrames) &&
         bind(s.module, "standinFrameMs", s.frameMs) &&
         bind(s.module, "standinMonotonicMs", s.monotonicMs) &&
         bind(s.module, "standinCalendarNow", s.calendarNow) &&
         bind(s.module, "standinPointClocksAtGame", s.pointClocksAtGame) &&
         bind(s.module, "standinScriptRegistered", s.scriptRegistered) &&
         bind(s.module, "standinKeyboardHandlerRegistered", s.keyboardHandlerRegistered) &&
         bind(s.module, "standinScriptEnded", s.scriptEnded) &&
         bind(s.module, "standinPressKey", s.pressKey) &&
         bind(s.module, "standinNotificationCount", s.notificationCount) &&
         bind(s.module, "standinNotification", s.notification) &&
         bind(s.module, "standinHelpTextCount", s.helpTextCount) &&
         bind(s.module, "standinHelpText", s.helpText) &&
         bind(s.module, "standinEntityValueNameCount", s.entityValueNameCount) &&
         bind(s.module, "standinEntityValueName", s.entityValueName) &&
         bind(s.module, "standinAddDog", s.addDog) && bind(s.module, "standinPatDog", s.patDog) &&
         bind(s.module, "standinCompletePrompt", s.completePrompt) &&
         bind(s.module, "standinRemoveEntity", s.removeEntity) &&
         bind(s.module, "standinSetPlayerTarget", s.setPlayerTarget) &&
         bind(s.module, "standinCarryCarcass", s.carryCarcass) &&
         bind(s.module, "standinOtherScriptCount", s.otherScriptCount) &&
         bind(s.module, "standinEntityValue", s.entityValue) &&
         bind(s.module, "standinEntityHealth", s.entityHealth) &&
         bind(s.module, "standinSetEntityHealth", s.setEntityHealth) &&
         bind(s.module, "standinSpawnedPedCount", s.spawnedPedCount) &&
         bind(s.module, "standinSpawnedPed", s.spawnedPed) &&
         bind(s.module, "standinScenarioOf", s.scenarioOf) &&
         bind(s.module, "standinPromptVisible", s.promptVisible) &&
         bind(s.module, "standinAnswerKeyboard", s.answerKeyboard) &&
         bind(s.module, "standinPromptName", s.promptName) &&
         bind(s.module, "standinFault", s.fault) &&
         bind(s.module, "standinSetGameLanguage", s.setGameLanguage) &&
         bind(s.module, "standinNativeCalls", s.nativeCalls) &&
         bind(s.module, "standinScriptResumes", s.scriptResumes) &&
         bind(s.module, "standinScriptRegistrations", s.scriptRegistrations) &&
         bind(s.module, "standinScriptEventsSent", s.scriptEventsSent);
}

// The folder of the running program, where the host DLL and, by default, the plug-in are looked
// for. The working directory would not do, since run changes it.
fs::path ownDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so a smaller length proves that the path
    // fitted. Otherwise the buffer doubles, from 260 to 520 characters and on.
    if (length < path.size()) {
      path.resize(length);
      return fs::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "runner: %s needs a value\n", flag.c_str());
      return false;
    }
    const char* value = argv[++i];
    if (flag == "--data") {
      options.dataFolder = value;
    } else if (flag == "--asi") {
      options.asi = value;
    } else if (flag == "--plugin") {
      options.plugin = value;
    } else if (flag == "--module") {
      options.module = value;
    } else if (flag == "--ticks") {
      options.ticks = std::atoi(value);
      if (options.ticks < 0) {
        std::fprintf(stderr, "runner: --ticks must not be negative\n");
        return false;
      }
    } else if (flag == "--expect-notification") {
      options.notifications.emplace_back(value);
    } else if (flag == "--scenario") {
      options.scenario = value;
      if (options.scenario != "bond-restore" && options.scenario != "track-target" &&
          options.scenario != "track-target-event" && options.scenario != "steady-companion" &&
          options.scenario != "carcass-meal" && options.scenario != "thread-after-load" &&
          options.scenario != "game-clock" && options.scenario != "companion-info" &&
          options.scenario != "api-lifetime") {
        std::fprintf(stderr, "runner: unknown scenario %s\n", value);
        return false;
      }
    } else if (flag == "--max-natives-per-tick") {
      options.maxNativesPerTick = std::atof(value);
      if (!(options.maxNativesPerTick > 0.0)) {
        std::fprintf(stderr, "runner: --max-natives-per-tick must be a positive number\n");
        return false;
      }
    } else if (flag == "--unknown-settings") {
      options.unknownSettings = std::atoi(value);
      if (options.unknownSettings < 0) {
        std::fprintf(stderr, "runner: --unknown-settings must not be negative\n");
        return false;
      }
    } else if (flag == "--game-language") {
      options.gameLanguage = std::atoi(value);
    } else if (flag == "--expect-log") {
      options.logMessages.emplace_back(value);
    } else if (flag == "--keep-recordings") {
      options.keepRecordings = value;
    } else {
      std::fprintf(stderr, "runner: unknown option %s\n", flag.c_str());
      return false;
    }
  }
  return true;
}

// A temporary game folder that is the current directory while it lives.
class GameFolder {
 public:
  // Creates a folder and enters it, throwing when the file system refuses. Relative paths from the
  // command line mean something else from here on.
  GameFolder() : previous_(fs::current_path()) {
    const fs::path base = fs::temp_directory_path();
    for (unsigned attempt = 0;; ++attempt) {
      root_ = base / ("brindlemoor-game-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(attempt));
      // create_directory returns false when the folder exists already, for example one left by an
      // earlier process with the same id; the next number is tried then. Other failures throw and
      // end the loop.
      if (fs::create_directory(root_)) {
        break;
      }
    }
    fs::current_path(root_);
  }
  ~GameFolder() {
    // The error codes keep the destructor from throwing.
    std::error_code ignored;
    // Windows does not remove a directory that is in use as the current one, so the process leaves
    // it first.
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const fs::path& root() const { return root_; }

 private:
  fs::path previous_;
  fs::path root_;
};

// Prints each check as it is made and counts the failures. A failed check does not stop the run,
// so one run shows all that went wrong, and the count decides the exit code.
class Checks {
 public:
  void expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    failed_ += ok ? 0 : 1;
  }
  int failed() const { return failed_; }

 private:
  int failed_ = 0;
};

// "[d/m/yyyy h:m:s] ": decimal fields without leading zeros, in range.
bool readField(const std::string& line, std::size_t& at, char end, int low, int high,
               std::size_t maxDigits) {
  // On success the position ends up behind the closing character, ready for the next field. On
  // failure it may stand anywhere in the field, so the caller has to give up on the line.
  const std::size_t start = at;
  int value = 0;
  // The digit limit also keeps the value small enough for an int. With a limit of 2, "123/" stops
  // after 12 and then fails, because a 3 stands where the slash should be.
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < maxDigits) {
    value = value * 10 + (line[at] - '0');
    ++at;
  }
  const std::size_t digits = at - start;
  // A single "0" is accepted where the range allows it, but "05" is not: it has two digits and
  // starts with 0.
  if (digits == 0 || (digits > 1 && line[start] == '0') || value < low || value > high) {
    return false;
  }
  if (at >= line.size() || line[at] != end) {
    return false;
  }
  ++at;
  return true;
}

// The length of the time stamp at the start of the line, 0 when it has none.
std::size_t timeStampLength(const std::string& line) {
  if (line.empty() || line[0] != '[') {
    return 0;
  }
  std::size_t at = 1;
  // The calls depend on their order, since each moves the position on to the next field, and the
  // first failure ends the chain. A time of 7:5:9 passes, 7:05:09 does not.
  const bool ok = readField(line, at, '/', 1, 31, 2) && readField(line, at, '/', 1, 12, 2) &&
                  readField(line, at, ' ', 1000, 9999, 4) && readField(line, at, ':', 0, 23, 2) &&
                  readField(line, at, ':', 0, 59, 2) && readField(line, at, ']', 0, 59, 2);
  if (!ok || at >= line.size() || line[at] != ' ') {
    return 0;
  }
  // The space belongs to the stamp: with single-digit day, month and time fields the bracket
  // closes at index 15, the space is at 16 and the length is 17.
  return at + 1;
}

// A log taken apart: lines and messages run in parallel, each message being its line without the
// time stamp. For an empty or missing file the two flags stay true, so a check must also ask
// whether there are lines.
struct LogFile {
  bool exists = false;
  std::vector<std::string> lines;  // without their line ends
  bool allCrLf = true;
  bool allStamped = true;
  std::vector<std::string> messages;
};

LogFile readLog(const fs::path& path) {
  LogFile log;
  // Binary mode keeps the line ends as they are in the file. In text mode Windows would turn CR LF
  // into LF and the check on them could not work.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return log;
  }
  log.exists = true;
  std::ostringstream content;
  content << file.rdbuf();
  const std::string text = content.str();
  std::size_t start = 0;
  // Splits at each newline. A newline at the end of the file adds no empty line, because start
  // then equals the size: "a\r\n" is one line.
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    std::string line =
        text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    start = newline == std::string::npos ? text.size() : newline + 1;
    // A last line without a newline counts as badly ended too. For "a\r\nb\n" the lines are a and
    // b, and allCrLf becomes false at b.
    if (newline == std::string::npos || line.empty() || line.back() != '\r') {
      log.allCrLf = false;
    } else {
      line.pop_back();
    }
    // A carriage return left inside the line is wrong as well, for instance when a line ends in
    // two of them.
    if (line.find('\r') != std::string::npos) {
      log.allCrLf = false;
    }
    // An unstamped line has length 0, so the whole of it becomes the message and can still be
    // matched.
    const std::size_t stamp = timeStampLength(line);
    if (stamp == 0) {
      log.allStamped = false;
    }
    // Taken before the next statement moves the line away.
    log.messages.push_back(line.substr(stamp));
    log.lines.push_back(std::move(line));
  }
  return log;
}

// Whether the wanted texts occur in this order, with other messages allowed between them. For A, B
// the log A, X, B matches, while B, A stops after finding A. A text wanted twice needs two
// messages, and an empty list matches any log.
bool containsInOrder(const std::vector<std::string>& messages,
                     const std::vector<std::string>& wanted) {
  std::size_t next = 0;
  for (const std::string& message : messages) {
    if (next < wanted.size() && message == wanted[next]) {
      ++next;
    }
  }
  return next == wanted.size();
}

// Joins the texts for a check's description, as in ["a", "b"], or [] when there are none. Quotes
// inside a text are not escaped, so the result is for reading.
std::string quoted(const std::vector<std::string>& texts) {
  std::string joined = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    joined += (i == 0 ? "\"" : ", \"") + texts[i] + "\"";
  }
  return joined + "]";
}

// Compares whole messages; a message that merely contains the text does not count.
bool contains(const std::vector<std::string>& messages, const std::string& wanted) {
  for (const std::string& message : messages) {
    if (message == wanted) {
      return true;
    }
  }
  return false;
}

// A file that cannot be opened gives an empty string, so the hasLine checks on it fail instead of
// ending the run.
std::string readText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Whether the text holds the line, whatever its line end.
bool hasLine(const std::string& text, const std::string& line) {
  // The whole line has to be equal: "name=Rex1" is not found in "name=Rex12".
  std::istringstream lines(text);
  std::string current;
  while (std::getline(lines, current)) {
    if (!current.empty() && current.back() == '\r') {
      current.pop_back();
    }
    if (current == line) {
      return true;
    }
  }
  return false;
}

// How long the plug-in's hold prompts must be held.
constexpr uint32_t kHoldTimeMs = 1000;

// Loads a script and points its clocks at the game's before its first
// frame; null, once the reason is printed, when it cannot be loaded or
// reads a clock that the game cannot answer.
HMODULE loadScript(const StandIn& host, const fs::path& path) {
  HMODULE module = LoadLibraryW(path.wstring().c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "runner: cannot load %s (error %lu)\n", path.string().c_str(),
                 GetLastError());
    return nullptr;
  }
  if (const char* missing = host.pointClocksAtGame(module); missing != nullptr) {
    std::fprintf(stderr, "runner: %s imports no %s: its clock cannot follow the game\n",
                 path.string().c_str(), missing);
    FreeLibrary(module);
    return nullptr;
  }
  return module;
}

// Unloads and loads the plug-in again and lets it start up; false when it
// could not be loaded.
bool reload(const StandIn& host, HMODULE& plugin, const fs::path& asi, int frames, Checks& checks) {
  FreeLibrary(plugin);
  checks.expect(host.scriptRegistered() == 0, "the script main is unregistered before a reload");
  plugin = loadScript(host, asi);
  if (plugin == nullptr) {
    return false;
  }
  host.runFrames(frames);
  return true;
}

// The player's commands to the bonded dog: stay, follow, and a rename
// whose "=" cannot go into Dog.dat.
void runCommands(const StandIn& host, int32_t dog, const fs::path& root, Checks& checks) {
  const uint32_t sitting = sim::joaat("WORLD_ANIMAL_DOG_SITTING");
  // Frames to cover one hold. With 16 ms frames this is 62 + 3 = 65, while the hold itself needs
  // 63; the extra frames make up for the rounding down.
  const int holdFrames = static_cast<int>(kHoldTimeMs / host.frameMs()) + 3;
  checks.expect(host.promptVisible("Stay") != 0 && host.promptVisible("Follow") == 0,
                "the standing dog offers Stay");
  // Succeeds for a hidden prompt too, which is why visibility is checked separately before it.
  checks.expect(host.completePrompt("Stay") != 0, "the stay prompt exists");
  // The press takes effect in the next frame; the others give the plug-in time to react and to
  // change its prompts.
  host.runFrames(3);
  checks.expect(host.scenarioOf(dog) == sitting, "stay makes the dog sit");
  checks.expect(host.promptVisible("Follow") != 0 && host.promptVisible("Stay") == 0,
                "the sitting dog offers Follow instead");
  checks.expect(host.completePrompt("Follow") != 0, "the follow prompt exists");
  host.runFrames(3);
  checks.expect(host.scenarioOf(dog) != sitting, "follow makes the dog get up");
  checks.expect(host.promptVisible("Stay") != 0, "and Stay is offered again");

  // The answer is set before the prompt completes, so it is waiting when the plug-in opens the
  // keyboard.
  host.answerKeyboard("Rex=1", 1);
  checks.expect(host.completePrompt("Rename") != 0, "the rename prompt exists");
  host.runFrames(holdFrames + 5);
  const LogFile log = readLog(root / kLogFileName);
  checks.expect(contains(log.messages, "companion renamed to: Rex1"),
                "the rename is logged without the \"=\"");
  checks.expect(hasLine(readText(root / "Brindlemoor" / "Dog.dat"), "name=Rex1"),
                "Dog.dat holds the new name");
  // Saved more than once since the bond: the backup is a whole earlier record.
  checks.expect(hasLine(readText(root / "Brindlemoor" / "Dog.dat.bak"), "bonding_level=1"),
                "Dog.dat.bak holds the record saved before");
  // Wrapped in a string because comparing two char pointers would compare addresses.
  checks.expect(std::string(host.promptName(dog)) == "Rex1", "the dog carries the new name");
}

// Bonding with a patted husky, then two restarts: the marked dog still
// standing is adopted; once it has vanished, the saved dog is spawned.
bool runBondRestore(const StandIn& host, HMODULE& plugin, const fs::path& asi, const fs::path& root,
                    int startUpFrames, Checks& checks) {
  const fs::path dogFile = root / "Brindlemoor" / "Dog.dat";
  const fs::path logFile = root / kLogFileName;
  const std::string savedModel = "model=" + std::to_string(static_cast<int32_t>(sim::kHuskyModel));

  const int32_t dog = host.addDog(sim::kHuskyModel, sim::kHuskyType, 0.0f, 2.0f);
  host.patDog(dog);
  host.runFrames(2);
  checks.expect(host.completePrompt("Bring Along") != 0, "the bond prompt is offered");
  host.runFrames(3);
  LogFile log = readLog(logFile);
  checks.expect(containsInOrder(log.messages, {"bonding prompt available", "animal bonded"}),
                "bonding is logged");
  const std::string record = readText(dogFile);
  checks.expect(hasLine(record, savedModel) && hasLine(record, "health_core=100") &&
                    hasLine(record, "name=Dog"),
                "Dog.dat holds the bonded dog's record");
  checks.expect(host.entityValue(dog, BRINDLEMOOR_COMPANION_VALUE) == 1, "the dog is marked");
  runCommands(host, dog, root, checks);

  if (!reload(host, plugin, asi, startUpFrames + 5, checks)) {
    return false;
  }
  checks.expect(std::string(host.promptName(dog)) == "Rex1",
                "the restart gives the adopted dog its saved name");
  log = readLog(logFile);
  checks.expect(!log.messages.empty() && log.messages.front() == kBanner,
                "the restarted plug-in logs its banner");
  checks.expect(host.spawnedPedCount() == 0, "the restart adopts the marked dog: none spawned");
  checks.expect(host.entityValue(dog, BRINDLEMOOR_COMPANION_VALUE) == 1,
                "the adopted dog stays marked");

  host.removeEntity(dog);
  if (!reload(host, plugin, asi, startUpFrames + 20, checks)) {
    return false;
  }
  checks.expect(host.spawnedPedCount() == 1, "the restart spawns the vanished dog once");
  checks.expect(host.spawnedPedCount() == 1 &&
                    host.entityValue(host.spawnedPed(0), BRINDLEMOOR_COMPANION_VALUE) == 1,
                "the spawned dog is marked");
  checks.expect(hasLine(readText(dogFile), savedModel), "Dog.dat still holds the record");
  log = readLog(logFile);
  checks.expect(!contains(log.messages, "companion could not be spawned, trying again later"),
                "the spawn did not fail");
  std::printf("-- after the restarts: %zu log lines\n", log.lines.size());
  for (const std::string& line : log.lines) {
    std::printf("%s\n", line.c_str());
  }
  return true;
}

constexpr const char* kEventReceived = "received event: " BRINDLEMOOR_TRACKING_EVENT_NAME;
constexpr const char* kTrackRequestCarriedOut =
    "another script's request carried out: track target";

// The player pats a husky 2 units ahead and accepts it; its handle.
int32_t bondWithHusky(const StandIn& host, Checks& checks) {
  const int32_t dog = host.addDog(sim::kHuskyModel, sim::kHuskyType, 0.0f, 2.0f);
  host.patDog(dog);
  host.runFrames(2);
  checks.expect(host.completePrompt("Bring Along") != 0, "the bond prompt is offered");
  host.runFrames(3);
  return dog;
}

// Another script names the buck the player aims at, through the plug-in's
// function or through the script event; the bonded dog then offers Track.
void runTrackTarget(const StandIn& host, const fs::path& root, bool throughEvent, Checks& checks) {
  bondWithHusky(host, checks);
  checks.expect(host.promptVisible("Track") == 0, "no Track before a target is named");
  const int32_t eventsBefore = host.scriptEventsSent();
  const int32_t buck = host.addDog(sim::kDeerModel, sim::kDeerType, 0.0f, 40.0f);
  host.setPlayerTarget(buck);
  host.runFrames(5);
  const LogFile log = readLog(root / kLogFileName);
  if (throughEvent) {
    checks.expect(host.scriptEventsSent() == eventsBefore + 1, "the other script sends the event");
    checks.expect(contains(log.messages, kEventReceived),
                  "the other script's event reaches the plug-in");
    checks.expect(!contains(log.messages, kTrackRequestCarriedOut),
                  "the other script did not call the plug-in");
  } else {
    checks.expect(contains(log.messages, kTrackRequestCarriedOut),
                  "the other script's call reaches the plug-in");
    checks.expect(
        host.scriptEventsSent() == eventsBefore && !contains(log.messages, kEventReceived),
        "the other script sends no event");
  }
  checks.expect(host.promptVisible("Track") != 0, "the dog offers Track for the named buck");
}

bool hasNotification(const StandIn& host, const std::string& text) {
  for (int32_t i = 0; i < host.notificationCount(); ++i) {
    if (text == host.notification(i)) {
      return true;
    }
  }
  return false;
}

// examples/companion_info.asi beside the plug-in tells of the bonded dog
// and of its stay.
void runCompanionInfo(const StandIn& host, Checks& checks) {
  bondWithHusky(host, checks);
  host.runFrames(30);
  checks.expect(hasNotification(host, "Dog: bond level 1 (0 points), health core 100, following"),
                "the other script tells of the new companion");
  checks.expect(host.completePrompt("Stay") != 0, "the stay prompt exists");
  host.runFrames(30);
  checks.expect(hasNotification(host, "Dog: bond level 1 (0 points), health core 100, staying"),
                "the other script tells that the dog stays");
}

// Before start-up the plug-in is loaded and its functions found, but every
// call is refused and no companion is told.
void checkApiBeforeStartUp(Checks& checks) {
  BrindlemoorApi api;
  if (!brindlemoorLoadApi(&api)) {
    checks.expect(false, "the loaded plug-in's functions are found by its module's name");
    return;
  }
  checks.expect(api.apiVersion() == BRINDLEMOOR_API_VERSION, "the plug-in answers its version");
  checks.expect(api.getCompanion() == 0, "no companion before start-up");
  BrindlemoorCompanionInfo info;
  std::memset(&info, 0xAB, sizeof info);
  checks.expect(api.getCompanionInfo(&info, sizeof info) == BRINDLEMOOR_REFUSED_NOT_RUNNING &&
                    info.size == sizeof info && info.ped == 0 && info.name[0] == '\0',
                "the info before start-up: not running, no companion");
  checks.expect(api.order(BRINDLEMOOR_ORDER_STAY) == BRINDLEMOOR_REFUSED_NOT_RUNNING &&
                    api.setTrackableTarget(42) == BRINDLEMOOR_REFUSED_NOT_RUNNING,
                "requests before start-up are refused");
  checks.expect(api.order(0) == BRINDLEMOOR_REFUSED_BAD_ARGUMENT &&
                    api.getCompanionInfo(nullptr, sizeof info) == BRINDLEMOOR_REFUSED_BAD_ARGUMENT,
                "bad arguments are refused");
}

// What another script's thread saw calling every function in a loop.
struct CallerRecord {
  BrindlemoorApi api{};
  int32_t dog = 0;
  int32_t buck = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> wrong{0};
};

DWORD WINAPI callInALoop(LPVOID context) {
  CallerRecord& record = *static_cast<CallerRecord*>(context);
  while (!record.stop.load()) {
    BrindlemoorCompanionInfo info;
    const int32_t result = record.api.getCompanionInfo(&info, sizeof info);
    if (result == BRINDLEMOOR_ACCEPTED) {
      ++record.reads;
      record.wrong += info.ped == record.dog && std::strcmp(info.name, "Dog") == 0 ? 0 : 1;
    } else if (result != BRINDLEMOOR_REFUSED_BUSY) {
      ++record.wrong;
    }
    for (const int32_t answer :
         {record.api.order(BRINDLEMOOR_ORDER_STAY), record.api.order(BRINDLEMOOR_ORDER_FOLLOW),
          record.api.setTrackableTarget(record.buck), record.api.order(-7),
          record.api.getCompanionInfo(&info, 3)}) {
      record.wrong += answer == BRINDLEMOOR_ACCEPTED || answer == BRINDLEMOOR_REFUSED_QUEUE_FULL ||
                              answer == BRINDLEMOOR_REFUSED_BUSY ||
                              answer == BRINDLEMOOR_REFUSED_BAD_ARGUMENT
                          ? 0
                          : 1;
    }
    record.wrong += record.api.getCompanion() == record.dog ? 0 : 1;
  }
  return 0;
}

// A thread of another script calls every function while the frames run;
// then the plug-in is unloaded, and the tracking sender beside it finds no
// Brindlemoor.asi and sends the script event instead.
void runApiLifetime(const StandIn& host, HMODULE& plugin, Checks& checks) {
  CallerRecord record;
  record.dog = bondWithHusky(host, checks);
  record.buck = host.addDog(sim::kDeerModel, sim::kDeerType, 0.0f, 40.0f);
  checks.expect(brindlemoorLoadApi(&record.api) != 0, "the running plug-in's functions are found");
  HANDLE thread = CreateThread(nullptr, 0, callInALoop, &record, 0, nullptr);
  checks.expect(thread != nullptr, "another script's thread starts");
  // Frames run until the thread has called often enough beside them (it
  // may start late); a bounded count of frames, not a time.
  constexpr int kLeastReads = 200;
  constexpr int kMostFrames = 200000;
  int frames = 0;
  while (frames < 120 || (record.reads.load() < kLeastReads && frames < kMostFrames)) {
    host.runFrames(10);
    frames += 10;
  }
  record.stop = true;
  if (thread != nullptr) {
    checks.expect(WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0, "the thread ends");
    CloseHandle(thread);
  }
  std::printf("-- another thread: %d whole info reads over %d frames, %d wrong answers\n",
              record.reads.load(), frames, record.wrong.load());
  checks.expect(record.reads.load() >= kLeastReads && record.wrong.load() == 0,
                "the thread's calls all answered as the interface says");

  FreeLibrary(plugin);
  plugin = nullptr;
  BrindlemoorApi gone;
  checks.expect(GetModuleHandleA(BRINDLEMOOR_MODULE_NAME) == nullptr && !brindlemoorLoadApi(&gone),
                "after FreeLibrary no Brindlemoor.asi is found");
  const int32_t eventsBefore = host.scriptEventsSent();
  const int32_t doe = host.addDog(sim::kDeerModel, sim::kDeerType, 10.0f, 40.0f);
  host.setPlayerTarget(doe);
  host.runFrames(3);
  checks.expect(host.scriptEventsSent() == eventsBefore + 1,
                "the tracking sender falls back to the script event");
}

// A bonded dog beside the player, who looks at it: once it has settled, the
// native calls of each frame stay within the budget.
void runSteadyCompanion(const StandIn& host, double maxNativesPerTick, Checks& checks) {
  const int32_t dog = host.addDog(sim::kHuskyModel, sim::kHuskyType, 0.0f, 2.0f);
  host.patDog(dog);
  host.runFrames(2);
  checks.expect(host.completePrompt("Bring Along") != 0, "the bond prompt is offered");
  // Aiming at the dog keeps the companion's prompts up, so the measurement covers the costlier
  // state.
  host.setPlayerTarget(dog);
  // These frames are left out of the count, so that bonding and its one-time work do not raise the
  // average.
  host.runFrames(120);
  checks.expect(host.promptVisible("Praise") != 0, "the companion's prompts are shown");
  // Both counters run since the game was created, so the start values are taken here and
  // subtracted later.
  const int64_t callsBefore = host.nativeCalls();
  const int32_t resumesBefore = host.scriptResumes();
  host.runFrames(600);
  const int32_t ticks = host.scriptResumes() - resumesBefore;
  // For example 24000 calls in 600 ticks give 40.00. Without a single tick the rate is set to 0 to
  // avoid dividing by zero; the check on the tick count then fails.
  const double perTick =
      ticks > 0 ? static_cast<double>(host.nativeCalls() - callsBefore) / ticks : 0.0;
  std::printf("-- steady companion: %.2f native calls per tick over %d ticks\n", perTick, ticks);
  // A script that sleeps through frames would be resumed less often, and its average would not be
  // one per frame.
  checks.expect(ticks == 600, "the script ran every frame");
  // Without a budget the rate is just printed.
  if (maxNativesPerTick > 0.0) {
    char budget[96];
    std::snprintf(budget, sizeof budget, "at most %.1f native calls per tick", maxNativesPerTick);
    checks.expect(perTick <= maxNativesPerTick, budget);
  }
}

// The player carries a deer to the bonded dog and feeds it. The meal waits
// inside its tick, first for the set-down and then for the dog's walk to
// the carcass: each look after a wait must see the world as it is then.
void runCarcassMeal(const StandIn& host, const fs::path& root, Checks& checks) {
  const int32_t dog = host.addDog(sim::kHuskyModel, sim::kHuskyType, 0.0f, 2.0f);
  host.patDog(dog);
  host.runFrames(2);
  checks.expect(host.completePrompt("Bring Along") != 0, "the bond prompt is offered");
  host.runFrames(3);
  host.carryCarcass(sim::kDeerModel, sim::kDeerType);
  host.runFrames(2);
  checks.expect(host.promptVisible("Feed") != 0, "the dog offers Feed for the carried deer");
  checks.expect(host.completePrompt("Feed") != 0, "the feed prompt exists");
  // The set-down, the walk and the meal's time limits, with room to spare.
  host.runFrames(static_cast<int>(15000 / host.frameMs()));
  const LogFile log = readLog(root / kLogFileName);
  checks.expect(contains(log.messages, "dog has been fed with hunted prey"),
                "the dog eats the carried deer");
  checks.expect(!contains(log.messages, "dog did not eat"), "the meal did not time out");
  std::printf("-- after the meal: %zu log lines\n", log.lines.size());
  for (const std::string& line : log.lines) {
    std::printf("%s\n", line.c_str());
  }
}

DWORD WINAPI endAtOnce(LPVOID) {
  return 0;
}

// The game starts threads while plug-ins run; the library entry hears of
// each one's start and end, and neither registers nor unregisters the script.
void runThreadAfterLoad(const StandIn& host, Checks& checks) {
  checks.expect(host.scriptRegistrations() == 1, "the load registered the script main once");
  HANDLE thread = CreateThread(nullptr, 0, endAtOnce, nullptr, 0, nullptr);
  checks.expect(thread != nullptr, "a thread starts after the load");
  if (thread != nullptr) {
    // It ends at once, however long the machine takes to run it; a hang
    // is the test's time limit's to catch.
    checks.expect(WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0, "the thread ends");
    CloseHandle(thread);
  }
  host.runFrames(30);
  checks.expect(host.scriptRegistrations() == 1, "the thread registered the script main no more");
  checks.expect(host.scriptRegistered() != 0 && host.keyboardHandlerRegistered() != 0,
                "the script main and the keyboard handler stay registered after the thread");
}

// The time stamp the plug-in's log gives a line written at `time`, in the
// same local time: "[d/m/yyyy h:m:s] ".
std::string stampOf(std::time_t time) {
  const std::tm* local = std::localtime(&time);
  if (local == nullptr) {
    return "[0/0/0 0:0:0] ";
  }
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "[%d/%d/%d %d:%d:%d] ", local->tm_mday, local->tm_mon + 1,
                local->tm_year + 1900, local->tm_hour, local->tm_min, local->tm_sec);
  return stamp;
}

std::string listed(const std::vector<int>& frames) {
  std::string text = "[";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(frames[i]);
  }
  return text + "]";
}

// The plug-in's clocks are the game's. Frames are played as fast as the
// machine goes, so clocks left to Windows would stamp today's date and step
// once per real second. With the game's, each log line bears the game's
// calendar time of the frame that wrote it, and the dog's regeneration,
// timed by a stopwatch of whole seconds, steps on exactly the frames that
// turn a second of the game's tick count.
void runGameClock(const StandIn& host, const fs::path& root, Checks& checks) {
  const fs::path logFile = root / kLogFileName;
  std::size_t linesSeen = readLog(logFile).lines.size();
  int linesWritten = 0;
  std::vector<std::string> misstamped;
  const auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      host.runFrames(1);
      const LogFile log = readLog(logFile);
      const std::string stamp = stampOf(static_cast<std::time_t>(host.calendarNow()));
      for (; linesSeen < log.lines.size(); ++linesSeen, ++linesWritten) {
        if (log.lines[linesSeen].rfind(stamp, 0) != 0) {
          misstamped.push_back(log.lines[linesSeen] + " (in a frame of " + stamp + ")");
        }
      }
    }
  };

  const int32_t dog = host.addDog(sim::kHuskyModel, sim::kHuskyType, 0.0f, 2.0f);
  host.patDog(dog);
  play(2);
  checks.expect(host.completePrompt("Bring Along") != 0, "the bond prompt is offered");
  play(30);

  const int32_t hurt = host.entityHealth(dog) / 2;
  host.setEntityHealth(dog, hurt);
  const int frames = static_cast<int>(10000 / host.frameMs());
  std::vector<int> steps;
  std::vector<int> turns;
  int32_t health = hurt;
  int64_t second = host.monotonicMs() / 1000;
  for (int frame = 1; frame <= frames; ++frame) {
    play(1);
    if (host.monotonicMs() / 1000 != second) {
      second = host.monotonicMs() / 1000;
      turns.push_back(frame);
    }
    if (host.entityHealth(dog) > health) {
      steps.push_back(frame);
    }
    health = host.entityHealth(dog);
  }
  std::printf("-- game clock: health stepped on frames %s, the game second turned on %s\n",
              listed(steps).c_str(), listed(turns).c_str());
  checks.expect(turns.size() >= 9 && steps == turns,
                "the dog's health steps up on each frame that turns a game second");

  // Seconds of game time after the bond, a praise saves the bond points:
  // its lines bear the later time.
  const int linesBefore = linesWritten;
  checks.expect(host.completePrompt("Praise") != 0, "the praise prompt exists");
  play(static_cast<int>(kHoldTimeMs / host.frameMs()) + 5);
  std::printf("-- game clock: %d log lines written, %d of them after the praise\n", linesWritten,
              linesWritten - linesBefore);
  checks.expect(linesBefore > 0 && linesWritten > linesBefore && misstamped.empty(),
                "each log line, at the bond and after the praise, bears the game's calendar "
                "time of its frame" +
                    (misstamped.empty() ? "" : ": " + quoted(misstamped)));
}

int run(const Options& options) {
  const fs::path binaries = ownDirectory();
  const fs::path asi =
      options.asi.empty() ? binaries / "Brindlemoor.asi" : fs::absolute(options.asi);
  const fs::path dataFolder =
      options.dataFolder.empty() ? fs::path() : fs::absolute(options.dataFolder);

  StandIn host;
  if (!loadStandIn(binaries / "ScriptHookRDR2.dll", host)) {
    return 2;
  }
  Checks checks;
  {
    GameFolder folder;
    std::printf("game folder: %s\n", folder.root().string().c_str());
    if (!dataFolder.empty()) {
      std::error_code error;
      fs::copy(dataFolder, folder.root() / "Brindlemoor", fs::copy_options::recursive, error);
      if (error) {
        std::fprintf(stderr, "runner: cannot copy the data folder %s: %s\n",
                     dataFolder.string().c_str(), error.message().c_str());
        return 2;
      }
      std::printf("data folder: %s\n", dataFolder.string().c_str());
      if (options.unknownSettings > 0) {
        std::ofstream ini(folder.root() / "Brindlemoor" / "Brindlemoor.ini",
                          std::ios::binary | std::ios::app);
        for (int i = 0; i < options.unknownSettings; ++i) {
          ini << "UnknownSetting" << i << "=1\r\n";
        }
        std::printf("settings file: %d unknown names added\n", options.unknownSettings);
      }
    } else {
      std::printf("data folder: none\n");
    }

    host.createGame();
    host.setGameLanguage(options.gameLanguage);
    HMODULE module = nullptr;
    if (!options.module.empty()) {
      module = LoadLibraryW(fs::absolute(options.module).wstring().c_str());
      if (module == nullptr) {
        std::fprintf(stderr, "runner: cannot load %s (error %lu)\n",
                     options.module.string().c_str(), GetLastError());
        return 2;
      }
    }
    HMODULE plugin = loadScript(host, asi);
    if (plugin == nullptr) {
      return 2;
    }
    checks.expect(host.scriptRegistered() != 0, "the script main is registered after LoadLibrary");
    if (options.scenario == "api-lifetime") {
      checkApiBeforeStartUp(checks);
    }
    HMODULE other = nullptr;
    if (!options.plugin.empty()) {
      other = loadScript(host, fs::absolute(options.plugin));
      if (other == nullptr) {
        return 2;
      }
      checks.expect(host.otherScriptCount() == 1, "the other script registers beside the plug-in");
    }
    checks.expect(host.keyboardHandlerRegistered() != 0,
                  "the keyboard handler is registered after LoadLibrary");

    // The start-up wait, the frame that runs start-up, then the ticks.
    const uint32_t frameMs = host.frameMs();
    const int startUpFrames = static_cast<int>(kStartUpWaitMs / frameMs) + 2;
    LARGE_INTEGER frequency{};
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    host.runFrames(startUpFrames);
    QueryPerformanceCounter(&after);
    std::printf("start-up: %.1f ms of wall time in its %d frames\n",
                1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
                    static_cast<double>(frequency.QuadPart),
                startUpFrames);
    checks.expect(host.pressKey('A') != 0, "the host can call the keyboard handler");
    host.runFrames(options.ticks);
    const bool scriptEnded = host.scriptEnded() != 0;
    const std::string fault = host.fault();

    const LogFile log = readLog(folder.root() / kLogFileName);
    std::vector<std::string> notifications;
    for (int32_t i = 0; i < host.notificationCount(); ++i) {
      notifications.emplace_back(host.notification(i));
    }
    std::vector<std::pair<std::string, int32_t>> valueNames;
    for (int32_t i = 0; i < host.entityValueNameCount(); ++i) {
      int32_t type = 0;
      std::string name = host.entityValueName(i, &type);
      valueNames.emplace_back(std::move(name), type);
    }

    std::printf("\n-- %s (%zu lines)\n", kLogFileName, log.lines.size());
    for (const std::string& line : log.lines) {
      std::printf("%s\n", line.c_str());
    }
    std::printf("-- notifications (%zu)\n", notifications.size());
    for (const std::string& text : notifications) {
      std::printf("%s\n", text.c_str());
    }
    std::printf("-- help texts (%d)\n", host.helpTextCount());
    for (int32_t i = 0; i < host.helpTextCount(); ++i) {
      std::printf("%s\n", host.helpText(i));
    }
    std::printf("-- entity value names (%zu)\n", valueNames.size());
    for (const auto& [name, type] : valueNames) {
      std::printf("%s (type %d)\n", name.c_str(), type);
    }
    std::printf("-- script %s after %d frames\n\n", scriptEnded ? "ended" : "running",
                startUpFrames + options.ticks);

    checks.expect(fault.empty(), "no sim fault" + (fault.empty() ? "" : ": " + fault));
    checks.expect(log.exists, "the log file exists in the game folder");
    checks.expect(!log.lines.empty() && log.allCrLf, "every log line ends in CR LF");
    checks.expect(!log.lines.empty() && log.allStamped,
                  "every log line starts with \"[d/m/yyyy h:m:s] \"");
    checks.expect(!log.messages.empty() && log.messages.front() == kBanner,
                  std::string("the first log line is the banner \"") + kBanner + "\"");
    checks.expect(containsInOrder(log.messages, options.logMessages),
                  "the log holds, in order, " + quoted(options.logMessages));
    for (const char* name : kValueNames) {
      bool registered = false;
      for (const auto& [registeredName, type] : valueNames) {
        registered = registered || (registeredName == name && type == kValueNameType);
      }
      checks.expect(registered, std::string("the entity value name \"") + name +
                                    "\" is registered with type 3");
    }
    checks.expect(notifications == options.notifications,
                  "the notifications are " + quoted(options.notifications));

    if (module != nullptr) {
      checks.expect(GetModuleHandleA(BRINDLEMOOR_MODULE_NAME) == module,
                    "the module found by Brindlemoor's name is the one --module loaded");
    }
    if (options.scenario == "track-target" || options.scenario == "track-target-event") {
      runTrackTarget(host, folder.root(), options.scenario == "track-target-event", checks);
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "steady-companion") {
      runSteadyCompanion(host, options.maxNativesPerTick, checks);
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "carcass-meal") {
      runCarcassMeal(host, folder.root(), checks);
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "thread-after-load") {
      runThreadAfterLoad(host, checks);
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "game-clock") {
      runGameClock(host, folder.root(), checks);
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "companion-info" || options.scenario == "api-lifetime") {
      if (options.scenario == "companion-info") {
        runCompanionInfo(host, checks);
      } else {
        runApiLifetime(host, plugin, checks);
      }
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }
    if (options.scenario == "bond-restore") {
      if (!runBondRestore(host, plugin, asi, folder.root(), startUpFrames, checks)) {
        return 2;
      }
      const std::string laterFault = host.fault();
      checks.expect(laterFault.empty(),
                    "no sim fault in the scenario" + (laterFault.empty() ? "" : ": " + laterFault));
    }

    if (other != nullptr) {
      FreeLibrary(other);
      checks.expect(host.otherScriptCount() == 0, "the other script unregisters on FreeLibrary");
    }
    if (plugin != nullptr) {
      FreeLibrary(plugin);
    }
    checks.expect(host.scriptRegistered() == 0,
                  "the script main is unregistered after FreeLibrary");
    checks.expect(host.keyboardHandlerRegistered() == 0,
                  "the keyboard handler is unregistered after FreeLibrary");
    if (!options.keepRecordings.empty()) {
      int kept = 0;
      std::error_code error;
      fs::create_directories(options.keepRecordings, error);
      for (const auto& entry : fs::directory_iterator(folder.root())) {
        if (entry.path().extension() == ".replay") {
          fs::copy_file(entry.path(), options.keepRecordings / entry.path().filename(),
                        fs::copy_options::overwrite_existing, error);
          kept += error ? 0 : 1;
          std::printf("recording kept: %s\n", entry.path().filename().string().c_str());
        }
      }
      checks.expect(kept > 0, "the plug-in recorded the session");
    }
    if (module != nullptr) {
      FreeLibrary(module);
    }
    host.destroyGame();
  }
  FreeLibrary(host.module);

  std::printf("\n%s: %d check(s) failed\n", checks.failed() == 0 ? "PASS" : "FAIL",
              checks.failed());
  return checks.failed() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    return 2;
  }
  try {
    // File system calls in run throw on failure; the handler turns that into a message and exit
    // code 2 instead of a crash.
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "runner: %s\n", error.what());
    return 2;
  }
}
