// Built with MinGW and run under Wine: a bad number in a data file, read by
// the real getter on the script fiber, is reported by the real tick guard in
// the log and as a notification with the standard library's description,
// not with the MinGW runtime's bare "stoi".
//
//   bm_bad_value_check.exe DATA_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "script/entry.h"
#include "sim/linux/plugin_session.h"
#include "storage/data_folder.h"

namespace {

struct Case {
  const char* name;
  const char* file;
  const char* content;
  float (*read)();
  const char* description;
  const char* where;  // the log line before "Something wrong happened"
};

const Case cases[] = {
    {"integer that is no number", "Dog.dat", "preset_index=abc\r\n",
     [] { return static_cast<float>(bm::companionData->getInt("preset_index")); },
     "invalid stoi argument", "Dog.dat: 'preset_index' is 'abc', not a number"},
    {"integer out of range", "Dog.dat", "preset_index=99999999999\r\n",
     [] { return static_cast<float>(bm::companionData->getInt("preset_index")); },
     "stoi argument out of range", "Dog.dat: 'preset_index' is '99999999999', out of range"},
    {"float that is no number", "Dog.dat", "whistling_range=far\r\n",
     [] { return bm::companionData->getFloat("whistling_range"); }, "invalid stof argument",
     "Dog.dat: 'whistling_range' is 'far', not a number"},
    {"float out of range", "Dog.dat", "whistling_range=1e999\r\n",
     [] { return bm::companionData->getFloat("whistling_range"); }, "stof argument out of range",
     "Dog.dat: 'whistling_range' is '1e999', out of range"},
};

const Case* current = nullptr;

void script() {
  // No record holds a model, so start-up restores nothing and checks none
  // of the values: the script's read is the first.
  bool started = false;
  bm::runGuarded([&started] { started = bm::startUp(); });
  if (started) {
    bm::runGuarded([] { current->read(); });
  }
  for (;;) {
    bm::host::scriptWait(0);
  }
}

bool check(const std::string& dataFolder, const Case& c) {
  sim::PluginSession session;
  std::string fault;
  session.game().setFaultHandler([&fault](const std::string& message) { fault = message; });
  session.folder().installDataFolder(dataFolder);
  session.folder().writeFile(std::string("Brindlemoor/") + c.file, c.content);
  current = &c;
  session.game().registerScript(sim::pluginModuleHandle(), &script);
  session.game().runFrames(2);

  const std::string fatal =
      std::string("[Brindlemoor] Fatal: ") + c.description + ", check the logs for more info.";
  const std::vector<std::string> log = session.logMessages();
  const auto& notifications = session.world().ui.notifications;
  const bool logged = log.size() >= 3 && log[log.size() - 3] == c.where &&
                      log[log.size() - 2] == "Something wrong happened" && log.back() == fatal;
  bool shown = notifications.size() == 1;
  for (const auto& notification : notifications) {
    shown = shown && notification.text == fatal;
  }
  std::printf("%s %s: %s\n", logged && shown && fault.empty() ? "ok  " : "FAIL", c.file, c.name);
  std::printf("     log:          %s\n", log.empty() ? "(empty)" : log.back().c_str());
  std::printf("     notification: %s\n",
              notifications.empty() ? "(none)" : notifications.back().text.c_str());
  if (!fault.empty()) {
    std::printf("     sim fault: %s\n", fault.c_str());
  }
  return logged && shown && fault.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bm_bad_value_check DATA_FOLDER\n");
    return 2;
  }
  int failed = 0;
  for (const Case& c : cases) {
    failed += check(argv[1], c) ? 0 : 1;
  }
  std::printf("%s: %d case(s) failed\n", failed == 0 ? "PASS" : "FAIL", failed);
  return failed == 0 ? 0 : 1;
}
