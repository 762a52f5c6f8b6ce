#include "tests/soak/soak.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the heap in use (its quarantine left out).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define BM_SOAK_ASAN 1
#elif defined(_WIN32)
#include <windows.h>
// After windows.h.
#include <psapi.h>
#else
#include <malloc.h>
#endif

#include "brindlemoor_api.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/known_models.h"
#include "sim/linux/game_folder.h"
#include "sim/natives.h"
#include "sim/world.h"
#include "tests/support/drawn_values.h"
#include "tests/support/session_checks.h"

namespace bm::soak {
namespace {

namespace fs = std::filesystem;

using sim::kCougarModel;
using sim::kCougarType;
using sim::kDeerModel;
using sim::kDeerType;
using sim::kHuskyModel;
using sim::kHuskyType;
using sim::kManModel;
using sim::kRattlesnakeModel;
using sim::kRattlesnakeType;
constexpr uint32_t kCollie = 0x3F2C1A55;
constexpr uint32_t kCollieType = 0x0FFDB5B2;
// A dog whose model the game never manages to load.
constexpr uint32_t kLostDog = 0x5A0C0FFE;

constexpr std::size_t kMaxLivePrompts = 64;
constexpr std::size_t kMaxOpenSequences = 8;
// Heap growth allowed from the first session's end to any later one's, so
// that a runaway stops the run early.
constexpr std::size_t kHeapSlackBytes = 4u << 20;
// The heap in use may grow by this much a session, from the first
// session's end to the last one's, in a run of enough sessions to tell a
// leak from a session's own ups and downs (a few KB either way). The
// plug-in's own blocks left by its unloads are held to it from the first
// session on, beyond what MinGW's strtod keeps in a cache of its own that
// nothing frees (big numbers for long digit strings: 160 or 288 bytes in
// a few sessions of 50).
constexpr long long kHeapBytesPerSession = 1024;
constexpr int kSessionsForHeapTrend = 20;
constexpr long long kNumberCacheBytes = 4096;
// Under Wine the committed memory follows the C library heap's committed
// pages as well: its high-water mark and its fragmentation, which rise
// over the first sessions and then move within about 64 KB (100 to 350 KB
// above the first session's in all).
constexpr std::size_t kCommittedSlackBytes = 1u << 20;
// Saves of Dog.dat a session may make besides drain steps and inputs
// (restore's repair, the companion's death or vanishing, ...).
constexpr long kSessionSaveSlack = 16;
// What a session's log may hold: this much per tick beyond 64 KiB.
constexpr std::size_t kLogBytesPerTick = 64;

std::size_t heapInUse() {
#if defined(BM_SOAK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  // Every block in use in the process's heaps: the C library's (the
  // plug-in's, the host's and the soak's blocks) and the loader's.
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  std::size_t bytes = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        bytes += entry.cbData;
      }
    }
    HeapUnlock(heaps[i]);
  }
  return bytes;
#else
  return mallinfo2().uordblks;
#endif
}

// The process's committed memory; 0 where it is not measured.
std::size_t committedMemory() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
#else
  return 0;
#endif
}

// A missing or unreadable file gives an empty string, the same as an empty file; callers that care
// about the difference ask for existence separately. Binary mode keeps line ends as they are on
// disk.
std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// One game session: a fresh game folder and game, the plug-in loaded into it.
class Session {
 public:
  Session(const sim::GameOptions& options, Plugin& plugin) : game_(options), plugin_(plugin) {}
  // Covers the early returns of a failed session. The body runs before the members are destroyed,
  // so the plug-in is detached while its game and folder still exist.
  ~Session() {
    if (attached_) {
      detach();
    }
  }
  sim::GameFolder& folder() { return folder_; }
  sim::Game& game() { return game_; }
  sim::World& world() { return game_.world(); }
  // Loads the plug-in and runs frames past its start-up wait and first tick.
  void start() {
    plugin_.attach();
    attached_ = true;
    // At 16 ms a frame this is 31 + 3 = 34 frames, or 544 ms, just past half a second. At any
    // frame time the 3 extra frames more than make up for the fraction the division drops.
    game_.runFrames(static_cast<int>(500 / game_.frameMs()) + 3);
  }
  void detach() {
    plugin_.detach();
    attached_ = false;
  }

 private:
  // Declared before the game, so the folder is made first and destroyed last.
  sim::GameFolder folder_;
  sim::Game game_;
  Plugin& plugin_;
  bool attached_ = false;
};

class Soak {
 public:
  Soak(uint64_t seed, long ticks, std::string dataDir, Plugin& plugin)
      : seed_(seed), ticks_(ticks), dataDir_(std::move(dataDir)), plugin_(plugin), random_(seed) {}

  int run() {
    const long epochTicks = std::clamp(ticks_ / 4, 1000L, 20000L);
    std::map<std::string, std::string> files = firstFiles();
    std::size_t firstHeap = 0;
    std::size_t heap = 0;
    std::size_t firstCommitted = 0;
    std::size_t highestCommitted = 0;
    std::size_t committed = 0;
    long long leftByUnloads = 0;
    int sessions = 0;
    long done = 0;
    for (int epoch = 0; done < ticks_; ++epoch) {
      const long length = std::min(epochTicks, ticks_ - done);
      if (!runEpoch(epoch, done, length, files)) {
        std::printf("soak: FAILED at tick %ld (session %d): %s\nsoak: seed %llu reproduces it\n",
                    tick_, epoch, failure_.c_str(), static_cast<unsigned long long>(seed_));
        return 1;
      }
      done += length;
      sessions = epoch + 1;
      heap = heapInUse();
      committed = committedMemory();
      highestCommitted = std::max(highestCommitted, committed);
      const long long left = plugin_.leftByUnload();
      std::printf("soak: session %d done, %ld ticks in all, heap %zu bytes", epoch, done, heap);
      if (committed != 0) {
        std::printf(", committed %zu bytes", committed);
      }
      if (left >= 0) {
        std::printf(", left by the plug-in's unload %lld bytes", left);
      }
      std::printf("\n");
      std::string grew;
      if (epoch == 0) {
        firstHeap = heap;
        firstCommitted = committed;
      } else if (heap > firstHeap + kHeapSlackBytes) {
        grew = "the heap grew from " + std::to_string(firstHeap) + " to " + std::to_string(heap) +
               " bytes";
      } else if (committed > firstCommitted + kCommittedSlackBytes) {
        grew = "the committed memory grew from " + std::to_string(firstCommitted) + " to " +
               std::to_string(committed) + " bytes";
      }
      leftByUnloads += std::max(left, 0LL);
      if (leftByUnloads > kNumberCacheBytes + kHeapBytesPerSession * sessions) {
        grew = "the plug-in's unloads left " + std::to_string(leftByUnloads) +
               " bytes of their own on the heap";
      }
      if (!grew.empty()) {
        std::printf("soak: FAILED: %s in session %d\nsoak: seed %llu reproduces it\n", grew.c_str(),
                    epoch, static_cast<unsigned long long>(seed_));
        return 1;
      }
      std::fflush(stdout);
    }
    if (!checkHeapTrend(sessions, firstHeap, heap)) {
      return 1;
    }
    if (plugin_.leftByUnload() >= 0) {
      std::printf(
          "soak: the plug-in's unloads left %lld bytes of their own on the heap: %lld a session "
          "(at most %lld)\n",
          leftByUnloads, leftByUnloads / sessions, kHeapBytesPerSession);
    }
    if (committed != 0) {
      std::printf(
          "soak: committed memory %zu bytes after the first session, %zu after the last, %zu at "
          "the highest\n",
          firstCommitted, committed, highestCommitted);
    }
    std::printf(
        "soak: %ld ticks clean; %ld events, %ld calls of the plug-in's functions, "
        "%ld prompt inputs, %ld keyboard answers, "
        "%ld animals added, %ld companions set up, one present at %ld of the checks, %ld saves "
        "refused by the files; %ld sessions of drawn values, largest log %zu bytes; seed %llu\n",
        ticks_, events_, apiCalls_, promptInputs_, keyboardAnswers_, spawned_, companions_,
        ticksWithCompanion_, failedSaves_, drawnSessions_, largestLog_,
        static_cast<unsigned long long>(seed_));
    return 0;
  }

 private:
  // A saved husky; the shipped folder for the rest.
  std::map<std::string, std::string> firstFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dataDir_)) {
      files[entry.path().filename().string()] = readAll(entry.path());
    }
    // Copied before the saved dog is added, so shipped_ stays the untouched source that drawValues
    // overlays at every session.
    shipped_ = files;
    // The model hash is written as a signed 32-bit number, so one with its top bit set appears
    // negative: 0x80000000 would be stored as -2147483648.
    files["Dog.dat"] =
        "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=100\n"
        "max_health=300\nmodel=" +
        std::to_string(static_cast<int32_t>(kHuskyModel)) +
        "\nname=Rex\npreset_index=1\nwhistling_range=100\nwill_attack_predators=1\n";
    return files;
  }

  // The heap's growth a session from the first session's end to the last
  // one's, printed; held once the run has enough sessions.
  bool checkHeapTrend(int sessions, std::size_t first, std::size_t last) {
    if (sessions < 2) {
      return true;
    }
    const long long perSession =
        (static_cast<long long>(last) - static_cast<long long>(first)) / (sessions - 1);
    std::printf(
        "soak: heap %zu bytes after the first session, %zu after the last: %+lld bytes a "
        "session (at most %lld, held from %d sessions on)\n",
        first, last, perSession, kHeapBytesPerSession, kSessionsForHeapTrend);
    if (sessions >= kSessionsForHeapTrend && perSession > kHeapBytesPerSession) {
      std::printf(
          "soak: FAILED: the heap grew by %lld bytes a session over %d sessions\n"
          "soak: seed %llu reproduces it\n",
          perSession, sessions, static_cast<unsigned long long>(seed_));
      return false;
    }
    return true;
  }

  // Keeps the first reason only, since later ones may just follow from it. It returns false so
  // that a check can report and leave in one statement.
  bool fail(std::string why) {
    if (failure_.empty()) {
      failure_ = std::move(why);
    }
    return false;
  }

  // Mostly asked once a tick, so p is a rate: 0.006 comes up about once in 167 ticks. The answer
  // is 1 or 0 as an int, hence the comparisons with 0 where a bool is wanted.
  int chance(double p) { return std::bernoulli_distribution(p)(random_) ? 1 : 0; }
  // Both ends are included, and low must not be above high.
  int32_t between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random_);
  }
  float around(float range) {
    return std::uniform_real_distribution<float>(-range, range)(random_);
  }
  // The list must not be empty, as the range would then run from 0 to -1. The result refers into
  // the list and is good only until the list changes.
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int32_t>(items.size()) - 1))];
  }

  bool runEpoch(int epoch, long firstTick, long length, std::map<std::string, std::string>& files) {
    sim::GameOptions options;
    options.trace = false;
    Session session(options, plugin_);
    session_ = &session;
    world_ = &session.world();
    bm::checks::NativeArguments arguments;
    arguments.attach(session.game());
    std::string simFault;
    session.game().setFaultHandler([&simFault](const std::string& message) {
      if (simFault.empty()) {
        simFault = message;
      }
    });
    drawValues(files);
    for (const auto& [name, content] : files) {
      session.folder().writeFile(fs::path("Brindlemoor") / name, content);
    }
    sessionRecord_ = files["Dog.dat"];
    sessionInputs_ = promptInputs_ + keyboardAnswers_ + events_;
    defineModels(epoch);
    world_->hud.recordDraws = false;
    world_->entities.player().inventory = sim::kPlayerInventory;
    live_.clear();
    gone_.clear();
    apiRunning_ = false;
    // Now and then the companion's ped still stands near the player, to be
    // adopted; otherwise it is spawned.
    if (chance(0.5)) {
      const int32_t dog =
          world_->entities.addPed(sim::Ped().model(kHuskyModel).animal(kHuskyType).at(3.0f, 1.0f));
      world_->entities.get(dog).values[BRINDLEMOOR_COMPANION_VALUE] = 1;
      live_.push_back(dog);
    }

    session.start();
    tick_ = firstTick;
    if (session.game().scriptEnded()) {
      return fail("start-up failed; log: " + readAll(session.folder().root() / "Brindlemoor.log"));
    }
    logOffset_ = 0;
    for (long i = 0; i < length; ++i, ++tick_) {
      // The last stretch is quiet, so that every waiting operation ends and
      // the session closes with the script in its main loop.
      const bool quiet = i >= length - 900;
      if (!quiet) {
        stir();
      } else {
        calm();
      }
      if (!quiet && chance(0.01) && !callApi()) {
        return false;
      }
      session.game().runFrames(1);
      if (!simFault.empty()) {
        return fail("sim fault: " + simFault);
      }
      if (!arguments.failure().empty()) {
        return fail("a bad native argument: " + arguments.failure());
      }
      if ((i % 250 == 0 || i == length - 1) && !checkInvariants()) {
        return false;
      }
    }
    if (!checkSessionLog(length)) {
      return false;
    }
    // What the next start of the game finds.
    files.clear();
    std::error_code ignored;
    fs::permissions(session.folder().root() / "Brindlemoor", fs::perms::owner_all,
                    fs::perm_options::add, ignored);
    fs::remove_all(session.folder().root() / "Brindlemoor/Dog.dat.tmp", ignored);
    for (const auto& entry : fs::directory_iterator(session.folder().root() / "Brindlemoor")) {
      if (entry.is_regular_file()) {
        files[entry.path().filename().string()] = readAll(entry.path());
      }
    }
    session.detach();
    session_ = nullptr;
    world_ = nullptr;
    return true;
  }

  void defineModels(int epoch) {
    sim::ModelState& models = world_->models;
    models.define(kHuskyModel, sim::ModelInfo{kHuskyType, true, false, 300});
    models.define(kCollie, sim::ModelInfo{kCollieType, true, false, 250});
    models.define(kLostDog, sim::ModelInfo{kHuskyType, true, false, 300});
    // Unlike the husky, this one is not defined again in the quiet stretch, so a wait for it has
    // to end by the plug-in's own doing.
    models.markNeverLoads(kLostDog);
    models.define(kDeerModel, sim::ModelInfo{kDeerType, true, false, 100});
    models.define(kCougarModel, sim::ModelInfo{kCougarType, true, true, 200});
    models.define(kRattlesnakeModel, sim::ModelInfo{kRattlesnakeType, true, true, 20});
    models.define(kManModel, sim::ModelInfo{0, false, false, 150});
    // Some sessions the saved companion's model loads late, or never.
    const int load = between(0, 9);
    // One session in ten the husky never loads and two in ten it loads late. In the first session
    // a draw of 0 falls through to the late case, so there the saved dog can always load in the
    // end.
    if (epoch > 0 && load == 0) {
      models.markNeverLoads(kHuskyModel);
    } else if (load < 3) {
      models.setLoadFrames(kHuskyModel, between(30, 400));
    }
  }

  int32_t companion() const {
    // The ped the plug-in marked as its companion, as the game knows it.
    for (const sim::Entity& entity : world_->entities.all()) {
      const auto mark = entity.values.find(BRINDLEMOOR_COMPANION_VALUE);
      if (entity.exists && !entity.dead && mark != entity.values.end() && mark->second == 1) {
        return entity.handle;
      }
    }
    return 0;
  }

  // Another script's call of one of the plug-in's functions, with any
  // arguments: each answers as brindlemoor_api.h says, and an info read is
  // one the plug-in could have written, filled no further than it says.
  bool callApi() {
    const BrindlemoorApi api = plugin_.api();
    ++apiCalls_;
    // Start-up may still wait for the saved dog's model: until the plug-in
    // first answers as running, it may answer that it does not run yet.
    const auto queued = [this](int32_t result) {
      if (result == BRINDLEMOOR_REFUSED_NOT_RUNNING) {
        return !apiRunning_;
      }
      apiRunning_ = true;
      return result == BRINDLEMOOR_ACCEPTED || result == BRINDLEMOOR_REFUSED_NO_COMPANION ||
             result == BRINDLEMOOR_REFUSED_QUEUE_FULL || result == BRINDLEMOOR_REFUSED_BUSY;
    };
    switch (between(0, 3)) {
      case 0: {
        const int32_t order = between(-1, 4);
        const int32_t result = api.order(order);
        const bool known =
            order >= BRINDLEMOOR_ORDER_FOLLOW && order <= BRINDLEMOOR_ORDER_CALL_BACK;
        if (known ? !queued(result) : result != BRINDLEMOOR_REFUSED_BAD_ARGUMENT) {
          return fail("order " + std::to_string(order) + " answered " + std::to_string(result));
        }
        return true;
      }
      case 1: {
        const int32_t target = chance(0.1) ? 0 : anyHandle();
        const int32_t result = api.setTrackableTarget(target);
        if (target == 0 ? result != BRINDLEMOOR_REFUSED_BAD_ARGUMENT : !queued(result)) {
          return fail("a trackable target " + std::to_string(target) + " answered " +
                      std::to_string(result));
        }
        return true;
      }
      case 2: {
        const int32_t ped = api.getCompanion();
        if (ped != 0 && world_->entities.find(ped) == nullptr) {
          return fail("the companion is " + std::to_string(ped) + ", a ped the game never had");
        }
        return true;
      }
      default:
        return checkInfo(api, queued,
                         static_cast<uint32_t>(between(0, sizeof(BrindlemoorCompanionInfo) + 16)));
    }
  }

  template <class Queued>
  bool checkInfo(const BrindlemoorApi& api, Queued queued, uint32_t size) {
    constexpr unsigned char kUntouched = 0xAB;
    std::array<unsigned char, sizeof(BrindlemoorCompanionInfo) + 16> bytes;
    bytes.fill(kUntouched);
    BrindlemoorCompanionInfo info;
    const int32_t result =
        api.getCompanionInfo(reinterpret_cast<BrindlemoorCompanionInfo*>(bytes.data()), size);
    std::memcpy(&info, bytes.data(), sizeof info);
    const std::string what = "the info for size " + std::to_string(size) + " ";
    const std::size_t filled = result == BRINDLEMOOR_REFUSED_BAD_ARGUMENT
                                   ? 0
                                   : std::min<std::size_t>(info.size, bytes.size());
    const bool untouched =
        std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(filled), bytes.end(),
                    [](unsigned char b) { return b == kUntouched; });
    if (size < BRINDLEMOOR_COMPANION_INFO_MIN_SIZE) {
      return result == BRINDLEMOOR_REFUSED_BAD_ARGUMENT && untouched ? true
                                                                     : fail(what + "was written");
    }
    if (info.size > size || info.size < BRINDLEMOOR_COMPANION_INFO_MIN_SIZE || !untouched) {
      return fail(what + "filled " + std::to_string(info.size) + " bytes or more");
    }
    if (result != BRINDLEMOOR_ACCEPTED) {
      const bool none = result != BRINDLEMOOR_REFUSED_QUEUE_FULL && queued(result) && info.ped == 0;
      return none ? true : fail(what + "answered " + std::to_string(result));
    }
    queued(result);
    if (info.size < sizeof info) {
      return true;  // the short ones: their fields are the whole one's
    }
    const bool named = std::memchr(info.name, '\0', sizeof info.name) != nullptr;
    if (info.ped == 0 || info.bondLevel < 1 || info.bondLevel > 4 || info.bondPoints < 0 ||
        info.healthCore < 0 || info.healthCore > 100 ||
        info.activity < BRINDLEMOOR_ACTIVITY_FOLLOWING ||
        info.activity > BRINDLEMOOR_ACTIVITY_TRACKING ||
        (info.inWhistleRange != 0 && info.inWhistleRange != 1) || !named) {
      return fail(what + "holds a value out of its range");
    }
    return true;
  }

  // A handle as a careless event or script would name it.
  int32_t anyHandle() {
    // Nine equally likely draws, of which 7 and 8 both reach the default, so a living animal is
    // named twice as often as any other kind. Several cases also yield 0 when they have nothing to
    // offer.
    switch (between(0, 8)) {
      case 0:
        return 0;
      case 1:
        return -1;
      case 2:
        return world_->player.ped;
      case 3:
        return companion();
      case 4:
        return 0x7FFF0000 + between(0, 1000);  // never issued
      case 5:
        return gone_.empty() ? 0 : pick(gone_);
      case 6:
        return between(INT32_MIN, INT32_MAX);
      default:
        return live_.empty() ? 0 : pick(live_);
    }
  }

  int32_t addAnimal() {
    struct Kind {
      uint32_t model;
      uint32_t type;
      bool animal;
      bool dangerous;
    };
    static const std::vector<Kind> kinds = {{kHuskyModel, kHuskyType, true, false},
                                            {kCollie, kCollieType, true, false},
                                            {kDeerModel, kDeerType, true, false},
                                            {kCougarModel, kCougarType, true, true},
                                            {kRattlesnakeModel, kRattlesnakeType, true, true},
                                            {kManModel, 0, false, false}};
    // All six kinds are equally likely, so a third of the arrivals are dangerous and a sixth are
    // human.
    const Kind& kind = pick(kinds);
    // This reference is used only before addPed, which may move the entities in memory.
    const sim::Position& player = world_->entities.player().position;
    sim::Ped ped;
    ped.model(kind.model).at(player.x + around(90.0f), player.y + around(90.0f));
    if (kind.animal) {
      ped.animal(kind.type);
    }
    if (kind.dangerous) {
      ped.dangerous();
    }
    if (chance(0.3)) {
      ped.walking(around(3.0f), around(3.0f));
    }
    if (chance(0.2)) {
      ped.dead();
    }
    const int32_t handle = world_->entities.addPed(ped);
    // Of the animals that arrive dead, about 60 in 100 are put down as the player's kill; the rest
    // have no killer on record.
    if (world_->entities.get(handle).dead && chance(0.6)) {
      world_->companion.killers[handle] = world_->player.ped;
    }
    live_.push_back(handle);
    ++spawned_;
    return handle;
  }

  // Puts the dog at an offset of 1.5 and 1.0, about 1.8 from the player, so that an interaction
  // naming it is believable. It ignores the limit of 24 that stir applies to its own arrivals.
  int32_t addDogNearPlayer() {
    const sim::Position& player = world_->entities.player().position;
    const bool husky = chance(0.5) != 0;
    const int32_t dog = world_->entities.addPed(sim::Ped()
                                                    .model(husky ? kHuskyModel : kCollie)
                                                    .animal(husky ? kHuskyType : kCollieType)
                                                    .at(player.x + 1.5f, player.y + 1.0f));
    live_.push_back(dog);
    ++spawned_;
    return dog;
  }

  // The handle is taken by value on purpose: callers pass a reference into live_, and the erase
  // below would change the number under it.
  void vanish(int32_t handle) {
    world_->entities.remove(handle);
    live_.erase(std::remove(live_.begin(), live_.end(), handle), live_.end());
    gone_.push_back(handle);
    // Only the 64 most recently gone handles are kept, which is enough for stale names and keeps
    // the list from growing with the run.
    if (gone_.size() > 64) {
      gone_.erase(gone_.begin());
    }
  }

  void postEvent() {
    static const std::vector<std::pair<const char*, int>> gameEvents = {
        {"EVENT_PED_ANIMAL_INTERACTION", 3},   {"EVENT_SHOT_FIRED_BULLET_IMPACT", 1},
        {"EVENT_PLAYER_PROMPT_TRIGGERED", 10}, {"EVENT_PED_WHISTLE", 2},
        {"EVENT_TRIGGERED_ANIMAL_WRITHE", 2},  {"EVENT_SOMETHING_ELSE", 4}};
    const uint64_t frame = world_->frame + 1;
    ++events_;
    if (chance(0.2)) {
      // The cross-script event, for this plug-in or another.
      const uint32_t name = chance(0.7) ? sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME)
                                        : static_cast<uint32_t>(between(INT32_MIN, INT32_MAX));
      sim::SimEvent event =
          sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME), name, anyHandle());
      if (chance(0.1)) {
        event.slots.resize(static_cast<std::size_t>(between(0, 60)));
      }
      world_->events.post(sim::kScriptEventQueue, frame, std::move(event));
      return;
    }
    const auto& [name, slots] = pick(gameEvents);
    int count = slots;
    if (chance(0.15)) {
      count = between(0, 12);  // the wrong number of slots
    }
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
      values.push_back(anyHandle());
    }
    // Shapes the rules look for, so that they are reached past their tests.
    if (std::strcmp(name, "EVENT_PED_ANIMAL_INTERACTION") == 0 && count == 3 && chance(0.7)) {
      values[0] = world_->player.ped;
      values[2] = static_cast<int32_t>(sim::joaat("Interaction_Dog_Patting"));
      if (chance(0.6)) {
        values[1] = addDogNearPlayer();
      }
    } else if (std::strcmp(name, "EVENT_PLAYER_PROMPT_TRIGGERED") == 0 && count == 10 &&
               chance(0.7)) {
      values[0] = 34;
    } else if (std::strcmp(name, "EVENT_PED_WHISTLE") == 0 && count == 2 && chance(0.7)) {
      values[0] = world_->player.ped;
    }
    world_->events.post(sim::kGameEventQueue, frame, sim::gameEvent(sim::joaat(name), values));
  }

  void pressPrompt() {
    std::vector<int32_t> shown;
    for (const sim::SimPrompt& prompt : world_->prompts.prompts) {
      // Only prompts a player could see and press qualify: shown, fully registered and not
      // deleted.
      if (prompt.visible && prompt.registrationEnded &&
          world_->prompts.deleted.count(prompt.handle) == 0) {
        shown.push_back(prompt.handle);
      }
    }
    if (shown.empty()) {
      return;
    }
    const int32_t handle = pick(shown);
    const sim::SimPrompt* prompt = world_->prompts.find(handle);
    const uint64_t frame = world_->frame + 1;
    if (prompt->registration == sim::PromptRegistration::Hold) {
      // The length is drawn around the frames the hold needs. If 60 are needed it lasts 58 to 63,
      // so some holds are let go just too early. The cast of a negative draw wraps, and the
      // unsigned addition brings it back: 60 + (-2) gives 58.
      const uint64_t hold = sim::framesToHold(prompt->holdTimeMs, world_->frameMs);
      world_->prompts.holdOver(handle, frame, hold + static_cast<uint64_t>(between(-2, 3)));
    } else {
      world_->prompts.pressOver(handle, frame, static_cast<uint64_t>(between(1, 3)));
    }
    ++promptInputs_;
  }

  void answerKeyboard() {
    // The record is saved as lines of key=value, so an equals sign or a line break in a name could
    // upset it. The others try no text, control bytes, accented letters, bytes that are not UTF-8
    // and far more text than usual.
    static const std::vector<std::string> texts = {"",
                                                   "Bramble",
                                                   "12345678901234567890",
                                                   "=",
                                                   "a=b",
                                                   "\x01\x02\t\x7f",
                                                   "Br\xC3\xBCno",
                                                   "\xff\xfe\x80",
                                                   "two\nlines",
                                                   "  ",
                                                   std::string(300, 'z')};
    sim::KeyboardAnswer answer;
    answer.confirm = chance(0.8) != 0;
    answer.text = pick(texts);
    answer.afterFrames = between(1, 40);
    // Rarely the keyboard gives a null result instead of text, so the plug-in has to cope with
    // that as well as with an empty string.
    answer.nullResult = chance(0.05) != 0;
    world_->keyboard.answer = answer;
    ++keyboardAnswers_;
  }

  // One tick's worth of random change.
  void stir() {
    sim::World& world = *world_;
    // Adding an entity moves them all: the player is looked up at each use.
    auto player = [&world]() -> sim::Entity& { return world.entities.player(); };
    const uint64_t frame = world.frame;
    // Old frames of the queues and controls are never read again.
    for (auto& queue : world.events.frames) {
      // Entries for the current frame and later stay; older ones go, so the queues do not grow
      // with the length of a session.
      queue.erase(queue.begin(), queue.lower_bound(frame));
    }
    auto& pressed = world.controls.justPressed;
    // The entries are ordered by frame and then by control, so {frame, 0} is the lowest possible
    // entry of this frame and all before it are past.
    pressed.erase(pressed.begin(), pressed.lower_bound({frame, 0}));

    if (live_.size() < 24 && chance(0.006)) {
      addAnimal();
    }
    if (!live_.empty() && chance(0.01)) {
      // The pick is made from this class's own list, so the entity is looked up and tested before
      // use.
      sim::Entity* entity = world.entities.find(pick(live_));
      if (entity != nullptr) {
        entity->dead = true;
        if (chance(0.5)) {
          world.companion.killers[entity->handle] = player().handle;
        }
      }
    }
    // Normally one animal leaves about every 125 ticks. From 24 on one leaves every tick, which
    // also works off the dogs that events add beyond the limit.
    if (!live_.empty() && (chance(0.008) || live_.size() >= 24)) {
      vanish(pick(live_));
    }
    // Asked only after the removal above, which may have taken the companion itself.
    const int32_t dog = companion();
    if (dog != 0 && world.entities.find(dog) != nullptr && world.entities.find(dog)->exists) {
      sim::Entity& companionPed = world.entities.get(dog);
      // At most one of these happens in a tick. Death and vanishing are the rarest, about once in
      // 10000 ticks each, so that a companion usually lives long enough for the milder troubles:
      // brought close, downed, carried far off or hurt.
      if (chance(0.0001)) {
        companionPed.dead = true;
      } else if (chance(0.0001)) {
        vanish(dog);
      } else if (chance(0.003)) {
        companionPed.position = sim::Position{player().position.x + around(2.0f),
                                              player().position.y + around(2.0f), 0.0f};
      } else if (chance(0.001)) {
        companionPed.down = true;
      } else if (chance(0.002)) {
        companionPed.position = sim::Position{player().position.x + around(160.0f),
                                              player().position.y + around(160.0f), 0.0f};
      } else if (chance(0.002)) {
        companionPed.health = between(0, companionPed.maxHealth);
      }
    }
    if (chance(0.003)) {
      // A leap of up to 150 each way leaves the companion and the nearby animals behind in a
      // single frame.
      player().position = sim::Position{player().position.x + around(150.0f),
                                        player().position.y + around(150.0f), 0.0f};
    }
    if (chance(0.01)) {
      player().velocity = sim::Position{around(2.0f), around(2.0f), 0.0f};
    }
    if (chance(0.002)) {
      player().inInterior = !player().inInterior;
    }
    if (chance(0.002)) {
      player().inCombat = !player().inCombat;
      // The target goes with the fight: leaving combat clears it, and entering may name a handle
      // that does not exist.
      player().combatTarget = player().inCombat ? anyHandle() : 0;
    }
    if (chance(0.02)) {
      world.player.targetEntity = chance(0.5) ? anyHandle() : 0;
    }
    if (chance(0.02)) {
      world.player.focusEntity = chance(0.5) ? companion() : anyHandle();
    }
    if (chance(0.001)) {
      world.player.retrieveCue = !world.player.retrieveCue;
    }
    if (chance(0.002)) {
      world.placement.noPlaceFound = !world.placement.noPlaceFound;
    }
    if (chance(0.004)) {
      world.controls.press(frame + 1, sim::joaat("INPUT_WHISTLE"));
    }
    if (chance(0.03)) {
      postEvent();
    }
    if (chance(0.02)) {
      pressPrompt();
    }
    // An answer already given is left alone. An open keyboard waits about five ticks on average
    // before it gets one, and the answer adds its own delay.
    if (world.keyboard.open && !world.keyboard.answer && chance(0.2)) {
      answerKeyboard();
    }
    disturbFiles();
  }

  void disturbFiles() {
    const fs::path folder = session_->folder().root() / "Brindlemoor";
    std::error_code ignored;
    // Trouble begins about once in 2000 ticks and, for the two lasting kinds below, ends after
    // about 500. Errors are ignored throughout, since the file may be gone already or the folder
    // closed to changes.
    if (chance(0.0005)) {
      fs::remove(folder / "TutorialFlags.dat", ignored);
    }
    if (chance(0.0005)) {
      fs::remove(session_->folder().root() / "Brindlemoor.log", ignored);
    }
    // Saves blocked for a while: a folder where the temporary file goes.
    if (chance(0.0005)) {
      fs::create_directory(folder / "Dog.dat.tmp", ignored);
    } else if (chance(0.002)) {
      fs::remove_all(folder / "Dog.dat.tmp", ignored);
    }
    // A read-only folder (binding only when not run as root).
    if (chance(0.0005)) {
      fs::permissions(folder,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ignored);
    } else if (chance(0.002)) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }

  // The quiet end of a session: nothing new, every wait allowed to end.
  void calm() {
    // Runs on each quiet tick and not just once, so a keyboard opened or an event posted during
    // the stretch is dealt with as well.
    sim::World& world = *world_;
    world.placement.noPlaceFound = false;
    // The husky may have been set never to load in this session; it is defined afresh so that a
    // spawn waiting for it need not outlast the quiet stretch.
    world.models.define(kHuskyModel, sim::ModelInfo{kHuskyType, true, false, 300});
    if (world.keyboard.open && !world.keyboard.answer) {
      sim::KeyboardAnswer answer;
      // The keyboard is cancelled and not confirmed, so that the quiet stretch brings in no new
      // name.
      answer.confirm = false;
      world.keyboard.answer = answer;
    }
    for (auto& queue : world.events.frames) {
      queue.clear();
    }
    world.controls.justPressed.clear();
  }

  bool checkInvariants() {
    const fs::path root = session_->folder().root();
    // The tick guard reports what it caught in the log.
    const std::string log = readAll(root / "Brindlemoor.log");
    if (log.size() < logOffset_) {
      logOffset_ = 0;  // removed and begun again
    }
    // The search starts where the last check stopped, so an old line is not reported again.
    const std::size_t caught = log.find("Something wrong happened", logOffset_);
    // A drawn setting that is no number raises where it is read; it is
    // reported once (and counted after), which the log's bound checks.
    if (caught != std::string::npos && !drewSettings_) {
      // Steps back to the start of the line that holds the message and quotes at most 300
      // characters from there.
      const std::size_t from = log.rfind('\n', caught);
      return fail("the tick guard caught an exception: " +
                  log.substr(from == std::string::npos ? 0 : from + 1, 300));
    }
    // Refused saves are counted but are no failure, because disturbFiles blocks the folder on
    // purpose. The total in the final line shows that such cases were reached.
    for (std::size_t at = log.find("save failed in file", logOffset_); at != std::string::npos;
         at = log.find("save failed in file", at + 1)) {
      ++failedSaves_;
    }
    logOffset_ = log.size();

    const std::string record = readAll(root / "Brindlemoor/Dog.dat");
    // A missing record is allowed. One that exists must load with the plug-in's own reader,
    // whether or not it changed in this session.
    if (fs::exists(root / "Brindlemoor/Dog.dat") &&
        !plugin_.recordLoads((root / "Brindlemoor/Dog.dat").string())) {
      return fail("Dog.dat does not load: " + record);
    }
    if (record != sessionRecord_) {
      const std::string fault = bm::checks::savedRecordFault(record);
      if (!fault.empty()) {
        return fail("a saved record with " + fault + ": " + record);
      }
    }
    const int prompts = sim::livePromptCount(*world_);
    // A negative count fails too; it is tested first because the cast would turn it into a huge
    // number.
    if (prompts < 0 || static_cast<std::size_t>(prompts) > kMaxLivePrompts) {
      return fail(std::to_string(prompts) + " live prompts in the game");
    }
    if (world_->activity.openSequences() > kMaxOpenSequences) {
      return fail(std::to_string(world_->activity.openSequences()) + " open task sequences");
    }
    ticksWithCompanion_ += companion() != 0 ? 1 : 0;
    // Companions are sampled only at the checks, so one that came and went between two of them is
    // not counted. A handle that differs from the last one seen counts as a new companion.
    if (companion() != 0 && companion() != lastCompanion_) {
      ++companions_;
    }
    lastCompanion_ = companion();
    return true;
  }

  // Each session's tuning values and settings drawn afresh over the
  // shipped ones; now and then a value of the saved record too.
  void drawValues(std::map<std::string, std::string>& files) {
    // The test for 0 keeps n - 1 from wrapping round to the largest value. For n = 6 the result is
    // 0 to 5, and since it comes from random_ the drawn values repeat with the seed.
    auto choose = [this](uint32_t n) {
      return n == 0 ? 0u : std::uniform_int_distribution<uint32_t>(0, n - 1)(random_);
    };
    const bm::drawn::Session drawn = bm::drawn::session(choose, 6);
    // Drawn values are laid over the shipped text, so those of earlier sessions do not pile up.
    // The record is different: its values go over what the last session saved.
    files["DogMeta.dat"] = bm::drawn::withValues(shipped_.at("DogMeta.dat"), drawn.meta);
    files["Brindlemoor.ini"] =
        bm::drawn::withValues(shipped_.at("Brindlemoor.ini"), drawn.settings);
    if (chance(0.2)) {
      files["Dog.dat"] = bm::drawn::withValues(files["Dog.dat"], drawn.record);
    }
    // With drawn settings, a caught exception is no longer a failure in checkInvariants.
    drewSettings_ = !drawn.settings.empty();
    const auto rate = drawn.meta.find(std::string(bm::metakey::kCoreDrainRate));
    // Without a drawn rate the interval is 120 seconds; otherwise it is the shortest the drawn
    // text can lead to, so the limit on saves allows for the fastest drain.
    drainSeconds_ = rate == drawn.meta.end() ? 120 : bm::checks::shortestDrainSeconds(rate->second);
    ++drawnSessions_;
  }

  // Dog.dat is written at most once per drain interval beyond the saves the
  // player's inputs and the companion's fate cause; the log stays bounded.
  bool checkSessionLog(long length) {
    const std::string log = readAll(session_->folder().root() / "Brindlemoor.log");
    // 20000 ticks of 16 ms are 320 seconds. At one drain step per 120 seconds that allows 2 saves,
    // plus 16 of slack, plus one for every input and event of the session.
    const long seconds = length * static_cast<long>(session_->game().frameMs()) / 1000;
    const long inputs = promptInputs_ + keyboardAnswers_ + events_ - sessionInputs_;
    const long saves = bm::checks::countLines(log, "saving Brindlemoor/Dog.dat");
    const long allowed = seconds / drainSeconds_ + inputs + kSessionSaveSlack;
    if (saves > allowed) {
      return fail(std::to_string(saves) + " saves of Dog.dat in " + std::to_string(seconds) +
                  " s, at most " + std::to_string(allowed) + " allowed");
    }
    // For 20000 ticks the limit is 1280000 + 65536 = 1345536 bytes. The fixed part leaves room for
    // start-up lines in short sessions.
    const std::size_t logLimit = kLogBytesPerTick * static_cast<std::size_t>(length) + (64u << 10);
    if (log.size() > logLimit) {
      return fail("the log grew to " + std::to_string(log.size()) + " bytes in a session");
    }
    largestLog_ = std::max(largestLog_, log.size());
    return true;
  }

  uint64_t seed_;
  long ticks_;
  std::string dataDir_;
  Plugin& plugin_;
  std::mt19937_64 random_;
  std::map<std::string, std::string> shipped_;
  std::string sessionRecord_;
  long sessionInputs_ = 0;
  bool drewSettings_ = false;
  long drainSeconds_ = 120;
  long drawnSessions_ = 0;
  std::size_t largestLog_ = 0;
  Session* session_ = nullptr;
  sim::World* world_ = nullptr;
  std::vector<int32_t> live_;
  std::vector<int32_t> gone_;
  std::size_t logOffset_ = 0;
  long tick_ = 0;
  std::string failure_;
  long events_ = 0;
  long apiCalls_ = 0;
  bool apiRunning_ = false;  // the plug-in answered as running in this session
  long promptInputs_ = 0;
  long keyboardAnswers_ = 0;
  long spawned_ = 0;
  long ticksWithCompanion_ = 0;
  long companions_ = 0;
  long failedSaves_ = 0;
  int32_t lastCompanion_ = 0;
};

}  // namespace

int run(uint64_t seed, long ticks, const std::string& dataDir, Plugin& plugin) {
  // The seed is printed and flushed before anything runs, so it can still be read if the process
  // crashes and prints no failure line.
  std::printf("soak: %ld ticks, seed %llu\n", ticks, static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  // The result is 0 for a full run and 1 at the first failure, fit for use as an exit code.
  return Soak(seed, ticks, dataDir, plugin).run();
}

}  // namespace bm::soak
