// Runs the plug-in in the simulated game with the shipped data folder and
// prints, frame by frame, what it writes to its log and shows on screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/linux/plugin_session.h"

namespace {

struct Printed {
  std::size_t logLines = 0;
  std::size_t helpTexts = 0;
  std::size_t notifications = 0;
};

void printNew(sim::PluginSession& session, Printed& printed) {
  const auto log = session.logMessages();
  const auto& ui = session.world().ui;
  const auto frame = static_cast<unsigned long long>(session.game().frame());
  const auto timeMs = static_cast<unsigned long long>(session.game().gameTimeMs());
  for (; printed.logLines < log.size(); ++printed.logLines) {
    const std::string& line = log[printed.logLines];
    std::printf("[frame %4llu, %6llu ms] log:          %s\n", frame, timeMs, line.c_str());
    if (line == "TutorialFlags didn't load properly, continuing anyway.") {
      std::printf(
          "%26s(normal on a first start: TutorialFlags.dat is written when the first\n"
          "%26s hint has been shown)\n",
          "", "");
    }
  }
  for (; printed.helpTexts < ui.helpTexts.size(); ++printed.helpTexts) {
    const auto& shown = ui.helpTexts[printed.helpTexts];
    std::printf("[frame %4llu, %6llu ms] help text:    %s (%d ms)\n", frame, timeMs,
                shown.text.c_str(), shown.durationMs);
  }
  for (; printed.notifications < ui.notifications.size(); ++printed.notifications) {
    std::printf("[frame %4llu, %6llu ms] notification: %s\n", frame, timeMs,
                ui.notifications[printed.notifications].text.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dataFolder = argc > 1 ? argv[1] : BM_DATA_DIR;
  const int ticks = argc > 2 ? std::atoi(argv[2]) : 10;

  sim::PluginSession session;
  session.folder().installDataFolder(dataFolder);
  std::printf("Brindlemoor in the simulated game\n");
  std::printf("game folder: %s\ndata folder: %s\n\n", session.folder().root().c_str(),
              dataFolder.c_str());

  session.attach();
  std::printf("plug-in attached: script %s, keyboard handler %s\n",
              session.game().scriptRegistered() ? "registered" : "NOT registered",
              session.game().keyboardHandlerRegistered() ? "registered" : "NOT registered");

  Printed printed;
  const int startUpFrames = static_cast<int>(500 / session.game().frameMs()) + 2;
  for (int frame = 0; frame < startUpFrames + ticks; ++frame) {
    session.game().runFrames(1);
    printNew(session, printed);
  }

  std::printf("\n%d script resumes in %llu frames; script %s\n", session.game().scriptResumes(),
              static_cast<unsigned long long>(session.game().frame()),
              session.game().scriptEnded() ? "ended (start-up failed)" : "running");
  session.detach();
  std::printf("plug-in detached: script %s, keyboard handler %s\n",
              session.game().scriptRegistered() ? "still registered" : "unregistered",
              session.game().keyboardHandlerRegistered() ? "still registered" : "unregistered");
  return 0;
}
