// Arbitrary bytes as a data file. The loader must never crash; a file that
// loads comes back with the same entries after a save and a second load.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_folder.h"
#include "storage/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = bm::fuzz::prepare("Fuzz.dat", data, size);

  bm::DictDataFile file(path);
  if (!file.load()) {
    return 0;
  }
  if (!file.save(true)) {
    std::fprintf(stderr, "a loaded file could not be saved\n");
    std::abort();
  }
  bm::DictDataFile reloaded(path);
  if (!reloaded.load() || reloaded.entries() != file.entries()) {
    std::fprintf(stderr, "a saved file did not load back with the same entries\n");
    std::abort();
  }
  return 0;
}
