// Arbitrary bytes as the settings file. Loading never crashes and every
// setting it yields can be read; a value that is no number raises only the
// standard conversion errors, and a switch that passed the file's check
// none. Every value is also read as a key name, the empty one included.
#include <cstdlib>
#include <stdexcept>

#include "fuzz/fuzz_folder.h"
#include "storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = bm::fuzz::prepare("Brindlemoor.ini", data, size);
  bm::loadSettings(path, bm::settingDefaults);
  for (const auto& [name, value] : bm::settings) {
    if (bm::settingText(name) != value) {
      std::abort();
    }
    bm::keyCodeOf(value);
    try {
      bm::settingBool(name);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
  }
  for (const bm::SettingDefault& row : bm::settingDefaults) {
    if (row.kind == bm::SettingKind::Switch) {
      bm::settingBool(row.name);  // checked at load: it never raises
    }
  }
  return 0;
}
