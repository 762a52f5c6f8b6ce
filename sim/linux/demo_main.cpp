// The demo: plays a session script in the simulated game with the shipped
// data folder, prints its timeline and writes, into the output folder, the
// timeline, the data files and log as they stand at the end, a map of the
// session and the HUD meter at the moments the script names.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/demo/facts.h"
#include "sim/demo/output_folder.h"
#include "sim/demo/pictures.h"
#include "sim/demo/runner.h"

namespace {

namespace fs = std::filesystem;

struct Settings {
  sim::demo::RunOptions run;
  fs::path script = BM_DEMO_SCRIPT;
  fs::path out = BM_DEMO_OUT;
};

// The command line, one entry per option: a new option is one more line.
struct Option {
  const char* name;
  const char* value;  // what the value is, or nullptr for a switch
  const char* help;
  std::function<void(Settings&, const char*)> apply;
};

const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--trace", nullptr, "print every native call in the timeline",
       [](Settings& s, const char*) { s.run.trace = true; }},
      {"--script", "FILE", "play this session script",
       [](Settings& s, const char* v) { s.script = fs::absolute(v); }},
      {"--data", "DIR", "start the game with this data folder",
       [](Settings& s, const char* v) { s.run.dataFolder = fs::absolute(v); }},
      {"--out", "DIR",
       "write the timeline, pictures and files here (a new or empty folder, or one the demo "
       "wrote)",
       [](Settings& s, const char* v) { s.out = fs::absolute(v); }},
  };
  return table;
}

void usage() {
  std::string line = "usage: brindlemoor_demo";
  for (const Option& option : options()) {
    line += std::string(" [") + option.name +
            (option.value ? std::string(" ") + option.value : "") + "]";
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  for (const Option& option : options()) {
    std::fprintf(
        stderr, "  %-16s %s\n",
        (std::string(option.name) + (option.value ? std::string(" ") + option.value : "")).c_str(),
        option.help);
  }
}

// False on an unknown option or a missing value.
bool parseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* found = nullptr;
    for (const Option& option : options()) {
      found = arg == option.name ? &option : found;
    }
    if (found == nullptr || (found->value != nullptr && i + 1 >= argc)) {
      return false;
    }
    found->apply(settings, found->value != nullptr ? argv[++i] : nullptr);
  }
  return true;
}

std::string formatted(const sim::demo::TimelineLine& line) {
  char head[48];
  std::snprintf(head, sizeof head, "[%s] %-8s ", sim::demo::formatTime(line.timeMs).c_str(),
                sim::demo::kindName(line.kind).c_str());
  return head + line.text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  settings.run.dataFolder = BM_DATA_DIR;
  if (!parseArguments(argc, argv, settings)) {
    usage();
    return 2;
  }
  // The session makes its own game folder the current directory.
  settings.out = fs::absolute(settings.out);
  settings.run.dataFolder = fs::absolute(settings.run.dataFolder);
  // Checked before the session plays: the output folder may hold only what
  // the demo wrote there.
  const std::string refusal = sim::demo::outputRefusal(settings.out, settings.run.dataFolder);
  if (!refusal.empty()) {
    std::fprintf(stderr, "demo: %s\n", refusal.c_str());
    return 2;
  }

  try {
    const sim::demo::SessionScript script = sim::demo::loadScript(settings.script);
    std::printf("%s\nscript: %s\n\n", script.title.c_str(), settings.script.c_str());
    std::string timeline;
    settings.run.onLine = [&timeline](const sim::demo::TimelineLine& line) {
      const std::string text = formatted(line);
      if (line.kind != sim::demo::LineKind::Native) {
        timeline += text;
      }
      std::fputs(text.c_str(), stdout);
    };
    const sim::demo::SessionRecord record = sim::demo::playScript(script, settings.run);

    std::map<std::string, std::string> output = record.finalFiles;
    output.insert(record.recordings.begin(), record.recordings.end());
    output["timeline.txt"] = timeline;
    output["map.svg"] = sim::demo::mapSvg(script, record);
    output["hud.svg"] = sim::demo::hudSvg(record);
    sim::demo::writeOutput(settings.out, output);

    int missed = 0;
    const std::vector<sim::demo::Fact> facts = sim::demo::sessionFacts(script, record);
    if (!facts.empty()) {
      std::printf("\nWhat the session showed:\n");
    }
    for (const sim::demo::Fact& fact : facts) {
      std::printf("  %-22s %s (%s)\n", fact.name.c_str(), fact.held ? "yes" : "NO",
                  fact.seen.c_str());
      missed += fact.held ? 0 : 1;
    }
    std::printf(
        "\nWritten to %s: timeline.txt, map.svg, hud.svg, Brindlemoor.log and the data "
        "folder Brindlemoor/ as it stands at the end.\n",
        settings.out.c_str());
    if (!record.fault.empty()) {
      std::printf("The session stopped early: %s\n", record.fault.c_str());
      return 1;
    }
    return missed == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo: %s\n", error.what());
    return 2;
  }
}
