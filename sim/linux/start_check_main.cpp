// Starts the plug-in in the simulated game from an unpacked game folder's
// data folder and checks for a clean first start: the files the archive
// leaves out created, every file loaded, no line rejected, no notification,
// the script still running.
//   brindlemoor_start_check <game folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/linux/plugin_session.h"

namespace {

// Looks for the text anywhere inside a single line, matching case. An empty log contains nothing,
// not even an empty text.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Exits with 0 when every check held, 1 when at least one failed and 2 when the folder argument is
// missing or extra ones are given.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brindlemoor_start_check <game folder>\n");
    return 2;
  }
  const std::filesystem::path dataFolder = std::filesystem::absolute(argv[1]) / "Brindlemoor";
  sim::PluginSession session;
  std::string fault;
  // Set before the start so that a fault raised during start-up is kept too. A later fault
  // replaces the message of an earlier one.
  session.game().setFaultHandler([&fault](const std::string& message) { fault = message; });
  session.folder().installDataFolder(dataFolder);
  session.start();
  session.game().runFrames(60);

  const std::vector<std::string> log = session.logMessages();
  std::printf("-- Brindlemoor.log from %s\n", dataFolder.c_str());
  for (const std::string& line : log) {
    std::printf("%s\n", line.c_str());
  }

  int failures = 0;
  // A failed check is counted and the run goes on, so one run reports every failure.
  const auto expect = [&failures](bool held, const std::string& what) {
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
    failures += held ? 0 : 1;
  };
  expect(fault.empty(), "no sim fault" + (fault.empty() ? "" : ": " + fault));
  expect(!session.game().scriptEnded(), "the script runs after start-up");
  expect(session.world().ui.notifications.empty(), "no notification");
  expect(contains(log, "settings file loaded"), "the settings file loaded");
  // Dog.dat has its own message because it starts out empty, while the two files below are copied
  // from defaults/.
  expect(contains(log, "Dog.dat was missing: an empty one was created"),
         "the archive has no Dog.dat: an empty one is created");
  for (const char* name : {"Brindlemoor.ini", "DogMeta.dat"}) {
    expect(contains(log, std::string(name) + " was missing: it was created from defaults/" + name),
           std::string("the archive has no ") + name + ": it is created from its default");
  }
  for (const char* name : {"Dog.dat", "Lang.dat", "DogMeta.dat"}) {
    expect(contains(log, std::string("data file 'Brindlemoor/") + name + "' loaded"),
           std::string(name) + " loaded");
  }
  // This passes on absence, so even an empty log would satisfy it; the checks for loaded files
  // above are what show that the files were read.
  expect(!contains(log, "cannot parse line") && !contains(log, "corruped"),
         "no line of any file rejected");
  std::printf("%s: %d check(s) failed\n", failures == 0 ? "PASS" : "FAIL", failures);
  return failures == 0 ? 0 : 1;
}
