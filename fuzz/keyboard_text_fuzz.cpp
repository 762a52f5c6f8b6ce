// Arbitrary text typed into the on-screen keyboard when the player renames
// the companion. The plug-in never lets it break Dog.dat: whatever it took
// as the name, the file loads again with the plug-in's own loader and gives
// back the name the plug-in holds. No sim fault, no exception in the tick.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_world.h"
#include "storage/data_file.h"
#include "storage/data_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bm::fuzz::FuzzWorld w = bm::fuzz::startWithCompanion();
  sim::PluginSession& session = *w.session;
  sim::World& world = session.world();
  session.game().runFrames(5);

  // The player holds the rename prompt and types the input.
  sim::SimPrompt* rename = world.prompts.withLabel("Rename");
  if (rename == nullptr || !rename->visible) {
    std::fprintf(stderr, "no rename prompt beside the companion\n");
    std::abort();
  }
  const uint64_t hold = sim::framesToHold(rename->holdTimeMs, world.frameMs);
  world.prompts.holdOver(rename->handle, world.frame + 1, hold);
  sim::KeyboardAnswer answer;
  answer.confirm = size == 0 || (data[0] & 1) == 0;
  answer.text.assign(reinterpret_cast<const char*>(data), size);
  world.keyboard.answer = answer;
  session.game().runFrames(static_cast<int>(hold) + 60);
  bm::fuzz::abortOnGuardReport(session);

  bm::DictDataFile reloaded("Brindlemoor/Dog.dat");
  if (!reloaded.load()) {
    std::fprintf(stderr, "Dog.dat no longer loads\n");
    std::abort();
  }
  if (reloaded.getText("name") != bm::companionData->getText("name")) {
    std::fprintf(stderr, "Dog.dat holds another name than the plug-in\n");
    std::abort();
  }
  return 0;
}
