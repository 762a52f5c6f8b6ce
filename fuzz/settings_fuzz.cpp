// Arbitrary bytes as the settings file. Loading never crashes and every
// setting it yields can be read; a value that is no number raises only the
// standard conversion errors.
#include <cstdlib>
#include <stdexcept>

#include "fuzz_folder.h"
#include "storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = bm::fuzz::prepare("Brindlemoor.ini", data, size);
  bm::loadSettings(path, bm::settingDefaults);
  for (const auto& [name, value] : bm::settings) {
    if (bm::settingText(name) != value) {
      std::abort();
    }
    try {
      bm::settingBool(name);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
  }
  return 0;
}
