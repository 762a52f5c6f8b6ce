// Runs the plug-in in the simulated game with the shipped data folder and
// prints, frame by frame, what it writes to its log and shows on screen:
// start-up, then a husky the player looks at, pats and takes along, and a
// whistle from too far away.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/joaat.h"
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

  if (!session.game().scriptEnded()) {
    sim::World& world = session.world();
    auto runPrinting = [&](int frames) {
      for (int frame = 0; frame < frames; ++frame) {
        session.game().runFrames(1);
        printNew(session, printed);
      }
    };
    auto say = [](const char* what) { std::printf("\n-- %s\n", what); };
    constexpr uint32_t kHusky = 0x8D9A9A3C;
    sim::ModelInfo husky;
    husky.animal = true;
    husky.animalType = 0xBD2169A5;
    world.models.define(kHusky, husky);
    const int32_t dog =
        world.entities.addPed(sim::Ped().model(kHusky).animal(husky.animalType).at(0, 2));

    say("a husky stands 2 m ahead; the player looks at it");
    world.player.targetEntity = dog;
    runPrinting(2);
    say("the player pats it");
    world.events.post(
        sim::kGameEventQueue, world.frame + 1,
        sim::gameEvent(
            sim::joaat("EVENT_PED_ANIMAL_INTERACTION"),
            {world.player.ped, dog, static_cast<int32_t>(sim::joaat("Interaction_Dog_Patting"))}));
    runPrinting(2);
    say("the player accepts the \"Bring Along\" prompt");
    for (auto it = world.prompts.prompts.rbegin(); it != world.prompts.prompts.rend(); ++it) {
      if (it->label == "Bring Along") {
        world.prompts.pressOver(it->handle, world.frame + 1, 1);
        break;
      }
    }
    runPrinting(3);
    say("the dog is 150 m away when the player whistles");
    world.player.targetEntity = 0;
    world.entities.get(dog).position = sim::Position{0.0f, 150.0f, 0.0f};
    runPrinting(1);
    world.events.post(sim::kGameEventQueue, world.frame + 1,
                      sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
    runPrinting(3);

    // The newest prompt with the label is completed over the next frames.
    auto completePrompt = [&](const char* label) {
      for (auto it = world.prompts.prompts.rbegin(); it != world.prompts.prompts.rend(); ++it) {
        if (it->label == label) {
          const uint64_t frames = sim::framesToHold(it->holdTimeMs, session.game().frameMs());
          world.prompts.pressOver(it->handle, world.frame + 1, 1);
          world.prompts.holdOver(it->handle, world.frame + 1, frames);
          runPrinting(static_cast<int>(frames) + 2);
          return;
        }
      }
    };
    say("the dog is back beside the player, who holds \"Rename\" and types \"Rex\"");
    world.entities.get(dog).position = sim::Position{0.0f, 2.0f, 0.0f};
    world.keyboard.answer = sim::KeyboardAnswer{true, "Rex"};
    runPrinting(1);
    completePrompt("Rename");
    say("with game meat in the satchel, the player presses \"Feed\"");
    world.entities.player().inventory = sim::kPlayerInventory;
    world.inventories.give(sim::kPlayerInventory, sim::joaat("PROVISION_GAME_MEAT"), 1);
    runPrinting(1);
    completePrompt("Feed");
    runPrinting(3000 / static_cast<int>(session.game().frameMs()) + 2);
    say("a cougar prowls 25 m away");
    world.entities.addPed(
        sim::Ped().model(0x056154F7).animal(0x1B2D3C4E).dangerous().at(25.0f, 0.0f));
    runPrinting(3200 / static_cast<int>(session.game().frameMs()));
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
