// A short game session whose DogMeta.dat values, settings and saved Dog.dat
// values are drawn from the input (numbers at the edges, NaN, infinities,
// words, huge and negative numbers): the companion is restored, may vanish
// and come back, and a new dog may be bonded. Checked: no crash and no
// sanitizer report; no negative or -999 health, no maximum health of 0 and
// no core outside 0 to 100 handed to the game or saved; Dog.dat written at
// most once per drain interval beyond the saves of its events; the log
// bounded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "companion/companion_manager.h"
#include "script/entry.h"
#include "sim/joaat.h"
#include "sim/linux/plugin_session.h"
#include "sim/linux/saved_companion.h"
#include "sim/natives.h"
#include "storage/data_folder.h"
#include "tests/support/drawn_values.h"
#include "tests/support/session_checks.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint32_t operator()(uint32_t n) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = value << 8 | (at_ < size_ ? data_[at_++] : 0u);
    }
    return n == 0 ? 0 : value % n;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr int kTicks = 600;
constexpr uint32_t kFrameMs = 500;
constexpr std::size_t kLogLimit = 64 * 1024;

[[noreturn]] void finding(const std::string& what, const std::string& log) {
  std::fprintf(stderr, "%s\nlog:\n%s\n", what.c_str(), log.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes choose(data, size);
  const bm::drawn::Session drawn = bm::drawn::session(choose, 3);

  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  sim::GameFolder& folder = session.folder();
  folder.installDataFolder(BM_DATA_DIR);
  folder.writeFile("Brindlemoor/DogMeta.dat",
                   bm::drawn::withValues(folder.readFile("Brindlemoor/DogMeta.dat"), drawn.meta));
  folder.writeFile(
      "Brindlemoor/Brindlemoor.ini",
      bm::drawn::withValues(folder.readFile("Brindlemoor/Brindlemoor.ini"), drawn.settings));
  const std::string record =
      bm::drawn::withValues(sim::dogRecordText(sim::savedHuskyFields()), drawn.record);
  folder.writeFile("Brindlemoor/Dog.dat", record);

  sim::World& world = session.world();
  world.hud.recordDraws = false;
  sim::defineHusky(world);
  world.entities.player().inventory = sim::kPlayerInventory;
  if (choose(2) == 0) {
    sim::addAdoptableHusky(world, 2.0f, 0.0f);
  }
  bm::checks::NativeArguments arguments;
  arguments.attach(session.game());
  session.start();
  session.game().setFrameMs(kFrameMs);

  const int vanishAt = static_cast<int>(choose(kTicks));
  const int bondAt = static_cast<int>(choose(kTicks));
  int32_t stray = 0;
  for (int tick = 0; tick < kTicks && !session.game().scriptEnded(); ++tick) {
    bm::CompanionManager* manager = bm::companionManager.get();
    if (tick == vanishAt && manager != nullptr && manager->companionPed != 0 &&
        world.entities.find(manager->companionPed) != nullptr) {
      world.entities.remove(manager->companionPed);
    }
    if (tick == bondAt && manager != nullptr && manager->companionPed == 0) {
      stray = world.entities.addPed(
          sim::Ped().model(sim::kHuskyModel).animal(sim::kHuskyType).at(0.0f, 2.0f));
      world.events.post(
          sim::kGameEventQueue, world.frame + 1,
          sim::gameEvent(sim::joaat("EVENT_PED_ANIMAL_INTERACTION"),
                         {world.player.ped, stray,
                          static_cast<int32_t>(sim::joaat("Interaction_Dog_Patting"))}));
    }
    if (stray != 0 && tick == bondAt + 2 && manager != nullptr) {
      if (const bm::Prompt* bond = manager->prompts.get(bm::PromptId::Bond)) {
        world.prompts.pressOver(bond->handle(), world.frame + 1, 1);
        world.prompts.holdOver(bond->handle(), world.frame + 1,
                               sim::framesToHold(bond->mode() == 0 ? 0 : 1000, kFrameMs));
      }
    }
    session.game().runFrames(1);
    if (!arguments.failure().empty()) {
      finding("a bad native argument: " + arguments.failure(), folder.readFile("Brindlemoor.log"));
    }
  }

  const std::string log = folder.readFile("Brindlemoor.log");
  if (log.size() > kLogLimit) {
    finding("the log grew to " + std::to_string(log.size()) + " bytes", log);
  }
  const std::string saved = folder.readFile("Brindlemoor/Dog.dat");
  if (saved != record) {
    const std::string fault = bm::checks::savedRecordFault(saved);
    if (!fault.empty()) {
      finding("a saved record with " + fault + ":\n" + saved, log);
    }
  }
  // Restore's repair, a bond, a dismissal or death: a few saves of their
  // own; the rest come from drain steps.
  if (!session.game().scriptEnded()) {
    const long interval = bm::metaData->getInt(bm::metakey::kCoreDrainRate);
    const long seconds = static_cast<long>(kTicks) * kFrameMs / 1000;
    const int saves = bm::checks::countLines(log, "saving Brindlemoor/Dog.dat");
    if (saves > seconds / (interval < 1 ? 1 : interval) + 4) {
      finding(std::to_string(saves) + " saves of Dog.dat in " + std::to_string(seconds) +
                  " s with a drain interval of " + std::to_string(interval) + " s",
              log);
    }
  }
  session.detach();
  return 0;
}
