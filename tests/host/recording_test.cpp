// Sessions recorded in the sim and played again by the replay: what the
// plug-in asks must come out exactly as recorded, a changed recording must
// be caught at the call it changed, and a cut file plays to its last whole
// chunk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brindlemoor_api.h"
#include "host/native.h"
#include "host/native_catalogue.h"
#include "host/recorder.h"
#include "host/replay_format.h"
#include "sim/demo/pictures.h"
#include "sim/demo/runner.h"
#include "sim/demo/script.h"
#include "sim/joaat.h"
#include "sim/linux/game_folder.h"
#include "sim/linux/saved_companion.h"
#include "sim/replay/replay_host.h"
#include "sim/replay/replay_pictures.h"
#include "sim/replay/replay_writer.h"
#include "storage/file_access.h"
#include "storage/settings.h"
#include "tests/demo/svg_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using sim::replay::Event;
using sim::replay::EventKind;
using ::testing::Contains;
using ::testing::HasSubstr;

// The recordings a session left in its game folder, by name.
std::map<std::string, std::string> recordingsIn(sim::GameFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.root())) {
    if (entry.path().extension() == ".replay") {
      files[entry.path().filename().string()] = folder.readFile(entry.path().filename());
    }
  }
  return files;
}

// Each `key=value` line of `lines` set in the data folder's settings file:
// the key's line replaced where the file has one (a second line of a key is
// reported as a problem), else added.
void setSettings(sim::GameFolder& folder, const std::string& lines) {
  const std::string ini = "Brindlemoor/Brindlemoor.ini";
  std::string content = folder.readFile(ini);
  forEachLine(lines, [&content](std::string_view line) {
    if (line.empty()) {
      return;
    }
    const std::string key = "\n" + std::string(line.substr(0, line.find('=') + 1));
    const std::size_t at = content.find(key);
    if (at == std::string::npos) {
      content.append("\n").append(line).append("\n");
    } else {
      content.replace(at + 1, content.find('\n', at + 1) - at - 1, line);
    }
  });
  folder.writeFile(ini, content);
}

struct Played {
  std::map<std::string, std::string> recordings;
  std::vector<sim::TracedCall> trace;
  std::vector<std::string> notifications;
  std::vector<std::string> log;
};

// A saved husky adopted at start-up, the player walking away and back, a
// whistle: `ticks` frames, then the game quits. `settings` are added to
// the settings file; `prepare` changes the game folder before the start;
// `everyTick` runs before each frame.
Played playSession(const std::string& settings, int ticks,
                   const std::function<void(sim::PluginSession&, int)>& everyTick = {},
                   const std::function<void(sim::GameFolder&)>& prepare = {}) {
  sim::PluginSession session;
  testing::failOnSimFault(session.game());
  sim::installSavedHusky(session.folder(), BM_DATA_DIR);
  setSettings(session.folder(), settings);
  if (prepare) {
    prepare(session.folder());
  }
  sim::World& world = session.world();
  sim::defineHusky(world);
  world.entities.player().inventory = sim::kPlayerInventory;
  const int32_t dog = sim::addAdoptableHusky(world, 2.0f, 0.0f);
  world.player.focusEntity = dog;
  session.start();
  for (int tick = 0; tick < ticks; ++tick) {
    world.entities.player().position.y =
        static_cast<float>(tick % 400 < 200 ? tick % 200 : 200 - tick % 200) * 0.1f;
    if (tick == ticks / 2) {
      world.events.post(sim::kGameEventQueue, world.frame + 1,
                        sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
    }
    if (everyTick) {
      everyTick(session, tick);
    }
    session.game().runFrames(1);
  }
  Played played;
  played.trace = session.game().trace();
  for (const auto& shown : world.ui.notifications) {
    played.notifications.push_back(shown.text);
  }
  session.detach();
  played.log = session.logMessages();
  played.recordings = recordingsIn(session.folder());
  return played;
}

std::vector<sim::replay::RecordingFile> asFiles(
    const std::vector<std::pair<std::string, std::string>>& recordings) {
  std::vector<sim::replay::RecordingFile> files;
  for (const auto& [name, bytes] : recordings) {
    sim::replay::RecordingFile file;
    file.name = name;
    file.bytes = std::make_shared<const std::string>(bytes);
    sim::replay::Reader reader;
    std::string problem;
    EXPECT_TRUE(reader.open(file.bytes, problem)) << problem;
    file.header = reader.header();
    files.push_back(file);
  }
  return files;
}

sim::replay::ReplayResult replay(const std::string& name, const std::string& bytes) {
  return sim::replay::replaySession(asFiles({{name, bytes}}));
}

std::string describe(const sim::replay::ReplayResult& result) {
  if (!result.divergence) {
    return result.problem;
  }
  std::string text = "tick " + std::to_string(result.divergence->tick) + ", call " +
                     std::to_string(result.divergence->call) + ": recorded " +
                     result.divergence->recorded + ", asked " + result.divergence->asked;
  for (const std::string& line : result.divergence->before) {
    text += "\n  " + line;
  }
  return text;
}

std::size_t waitsIn(const std::vector<Event>& events) {
  std::size_t waits = 0;
  for (const Event& event : events) {
    waits += event.kind == EventKind::Wait ? 1 : 0;
  }
  return waits;
}

// The checksums as the documentation gives them, and the processor's
// CRC-32C as the tables', whatever the length and the alignment.
TEST(ReplayChecksumTest, AreTheStandardOnesAndTheInstructionAgreesWithTheTables) {
  const std::string check = "123456789";
  const auto* bytes = reinterpret_cast<const uint8_t*>(check.data());
  EXPECT_EQ(replay::crc32(bytes, check.size()), 0xCBF43926u);
  EXPECT_EQ(replay::crc32c(bytes, check.size()), 0xE3069283u);
  EXPECT_EQ(replay::crc32cByTables(bytes, check.size()), 0xE3069283u);
  std::string data;
  for (int i = 0; i < 100; ++i) {
    data += static_cast<char>(i * 37 + 11);
  }
  const auto* all = reinterpret_cast<const uint8_t*>(data.data());
  for (std::size_t start = 0; start < 9; ++start) {
    for (std::size_t size = 0; start + size <= data.size(); ++size) {
      ASSERT_EQ(replay::crc32c(all + start, size), replay::crc32cByTables(all + start, size))
          << start << " " << size;
    }
  }
}

constexpr int kTicks = 600;

class RecordingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    recorded = std::make_unique<Played>(playSession("RecordSession=1\n", kTicks));
  }
  static void TearDownTestSuite() { recorded.reset(); }
  static const std::string& onlyRecording() {
    EXPECT_EQ(recorded->recordings.size(), 1u);
    return recorded->recordings.begin()->second;
  }
  static std::unique_ptr<Played> recorded;
};
std::unique_ptr<Played> RecordingTest::recorded;

TEST_F(RecordingTest, ASessionReplaysIdenticalAndHoldsExactlyTheCallsMade) {
  ASSERT_EQ(recorded->recordings.size(), 1u);
  const std::string& name = recorded->recordings.begin()->first;
  EXPECT_EQ(name, "Brindlemoor-20240305-090703.replay") << "the game clock's start, in UTC";
  const sim::replay::ReplayResult result = replay(name, onlyRecording());
  EXPECT_TRUE(result.identical()) << describe(result);
  EXPECT_EQ(result.cut, "");
  EXPECT_GE(result.ticks, static_cast<uint64_t>(kTicks));

  // The recording's calls are the game's, one for one.
  std::vector<Event> calls;
  for (const Event& event : sim::replay::readEvents(onlyRecording())) {
    if (event.kind == EventKind::Call) {
      calls.push_back(event);
    }
  }
  ASSERT_EQ(calls.size(), recorded->trace.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const sim::replay::Call& call = calls[i].call;
    const sim::TracedCall& traced = recorded->trace[i];
    ASSERT_EQ(call.hash, traced.hash) << "call " << i;
    ASSERT_EQ(call.args.size(), traced.args.size()) << "call " << i;
    for (std::size_t a = 0; a < call.args.size(); ++a) {
      if (call.args[a].kind == replay::ArgKind::Int ||
          call.args[a].kind == replay::ArgKind::Float) {
        ASSERT_EQ(call.args[a].value, traced.args[a]) << "call " << i << ", argument " << a;
      }
    }
  }
}

// Off, the plug-in asks the game what it asks while recording, call for
// call: the recorder adds no call and leaves none out.
TEST_F(RecordingTest, OffTheSameNativeCallsAreMadeAsWhileRecording) {
  const Played off = playSession("RecordSession=0\n", kTicks);
  EXPECT_TRUE(off.recordings.empty());
  ASSERT_EQ(off.trace.size(), recorded->trace.size());
  const std::vector<Event> events = sim::replay::readEvents(onlyRecording());
  std::size_t call = 0;
  for (const Event& event : events) {
    if (event.kind != EventKind::Call) {
      continue;
    }
    const sim::TracedCall& traced = off.trace[call++];
    ASSERT_EQ(traced.hash, event.call.hash) << "call " << call;
    ASSERT_EQ(traced.args.size(), event.call.args.size()) << "call " << call;
    for (std::size_t a = 0; a < traced.args.size(); ++a) {
      if (event.call.args[a].kind == replay::ArgKind::Int) {
        ASSERT_EQ(traced.args[a], event.call.args[a].value)
            << "call " << call << ", argument " << a;
      }
    }
  }
}

// What --out draws comes from the calls alone: the companion the plug-in
// marked, the help texts it posted, the HUD as it drew it, the paths of the
// positions it asked for.
TEST_F(RecordingTest, TheReplaysPicturesShowWhatThePluginDidFromItsCalls) {
  sim::replay::SessionPictures pictures;
  const sim::replay::ReplayResult result = sim::replay::replaySession(
      asFiles({{recorded->recordings.begin()->first, onlyRecording()}}), pictures.observer());
  ASSERT_TRUE(result.identical()) << describe(result);
  const std::string timeline = pictures.timeline();
  EXPECT_THAT(timeline, HasSubstr("is the companion"));
  EXPECT_THAT(timeline, HasSubstr("the plug-in reads Brindlemoor/Dog.dat"));
  EXPECT_THAT(timeline, HasSubstr("TASK_"));
  EXPECT_FALSE(pictures.record().huds.empty())
      << "the meter was drawn: the player looks at the dog";
  EXPECT_GT(pictures.record().playerPath.size(), 10u);
  ASSERT_EQ(pictures.record().dogPaths.size(), 1u);
  EXPECT_GT(pictures.record().dogPaths[0].size(), 10u);
  sim::demo::SessionScript script;
  for (const std::string& svg :
       {sim::demo::mapSvg(script, pictures.record()), sim::demo::hudSvg(pictures.record())}) {
    const testing::SvgPicture picture = testing::readSvg(svg);
    EXPECT_TRUE(picture.wellFormed) << picture.error;
  }
}

// The recording read back and written again with every call in full plays
// the same; changed at one call, the replay names that call.
struct Change {
  const char* name;
  uint64_t hash;    // the first call of this native from tick 300 on is changed
  bool answer;      // its answer, else its first argument
  uint64_t value;   // what it is made
  bool atThatCall;  // the divergence is at that call, else at a later one of its tick
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

class ChangedRecordingTest : public RecordingTest, public ::testing::WithParamInterface<Change> {};

TEST_F(ChangedRecordingTest, UnchangedItReplaysIdentical) {
  const std::vector<Event> events = sim::replay::readEvents(onlyRecording());
  sim::replay::Reader reader;
  std::string problem;
  ASSERT_TRUE(reader.open(std::make_shared<const std::string>(onlyRecording()), problem));
  const std::string rewritten = sim::replay::writeRecording(reader.header(), events, 500);
  EXPECT_EQ(sim::replay::readEvents(rewritten).size(), events.size());
  const sim::replay::ReplayResult result = replay("rewritten.replay", rewritten);
  EXPECT_TRUE(result.identical()) << describe(result);
}

TEST_P(ChangedRecordingTest, TheReplayStopsWhereTheRecordingWasChanged) {
  std::vector<Event> events = sim::replay::readEvents(onlyRecording());
  uint64_t tick = 0;
  uint64_t call = 0;
  uint64_t changedTick = 0;
  uint64_t changedCall = 0;
  bool changed = false;
  for (Event& event : events) {
    if (event.kind == EventKind::Wait) {
      ++tick;
      call = 0;
    } else if (event.kind == EventKind::Call) {
      ++call;
      if (!changed && tick >= 300 && event.call.hash == GetParam().hash) {
        if (GetParam().answer) {
          event.call.result.words[0] = GetParam().value;
        } else {
          event.call.args[0].value = GetParam().value;
        }
        changed = true;
        changedTick = tick;
        changedCall = call;
      }
    }
  }
  ASSERT_TRUE(changed);
  sim::replay::Reader reader;
  std::string problem;
  ASSERT_TRUE(reader.open(std::make_shared<const std::string>(onlyRecording()), problem));
  const sim::replay::ReplayResult result =
      replay("changed.replay", sim::replay::writeRecording(reader.header(), events));
  ASSERT_TRUE(result.divergence.has_value()) << "the change went unseen";
  const sim::replay::Divergence& d = *result.divergence;
  EXPECT_EQ(d.tick, changedTick);
  if (GetParam().atThatCall) {
    EXPECT_EQ(d.call, changedCall) << describe(result);
    EXPECT_THAT(d.recorded, HasSubstr(std::to_string(GetParam().value)));
  } else {
    EXPECT_GT(d.call, changedCall) << describe(result);
    // The changed answer is among the calls before the divergence.
    EXPECT_THAT(d.before, ::testing::Contains(HasSubstr("-> " + std::to_string(GetParam().value))))
        << describe(result);
  }
  EXPECT_LE(d.before.size(), 20u);
  EXPECT_FALSE(d.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedRecordingTest,
                         ::testing::Values(
                             // The dog's position is asked with the dog's handle: another handle
                             // is not what the plug-in asks.
                             Change{"AnArgument", native::GET_ENTITY_COORDS, false, 777, true},
                             // Another player ped: the plug-in asks about that one next.
                             Change{"AnAnswer", native::PLAYER_PED_ID, true, 4242, false}),
                         testing::CaseName());

// The chunk starts of a recording, after its header.
std::vector<std::size_t> chunkStarts(const std::string& bytes) {
  std::vector<std::size_t> starts;
  auto u32 = [&bytes](std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  std::size_t at = replay::kFileHeaderBytes + u32(12);
  while (at + replay::kChunkHeaderBytes <= bytes.size()) {
    starts.push_back(at);
    at += replay::kChunkHeaderBytes + u32(at);
  }
  return starts;
}

// A game killed while writing leaves a file whose last chunk is not whole;
// a damaged chunk fails its checksum. Either way the replay plays what came
// before, all of it, identical.
struct Damage {
  const char* name;
  std::function<std::string(const std::string&, const std::vector<std::size_t>&)> apply;
  const char* cut;
};

void PrintTo(const Damage& c, std::ostream* os) {
  *os << c.name;
}

class DamagedRecordingTest : public RecordingTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecordingTest, ReplaysUpToItsLastWholeChunk) {
  const std::string& whole = onlyRecording();
  const std::vector<std::size_t> starts = chunkStarts(whole);
  ASSERT_GE(starts.size(), 6u) << "a chunk every 2 s of the session";
  const std::string damaged = GetParam().apply(whole, starts);
  const std::size_t kept = starts[starts.size() / 2];
  const std::size_t wholeTicks = waitsIn(sim::replay::readEvents(whole.substr(0, kept)));
  const sim::replay::ReplayResult result = replay("damaged.replay", damaged);
  EXPECT_TRUE(result.identical()) << describe(result);
  EXPECT_EQ(result.ticks, wholeTicks);
  EXPECT_THAT(result.cut, HasSubstr(GetParam().cut));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedRecordingTest,
    ::testing::Values(Damage{"CutInsideAChunk",
                             [](const std::string& bytes, const std::vector<std::size_t>& starts) {
                               const std::size_t at = starts[starts.size() / 2];
                               return bytes.substr(0, at + replay::kChunkHeaderBytes + 5);
                             },
                             "ends inside a chunk"},
                      Damage{"CutInsideAChunkHeader",
                             [](const std::string& bytes, const std::vector<std::size_t>& starts) {
                               return bytes.substr(0, starts[starts.size() / 2] + 3);
                             },
                             "inside a chunk's header"},
                      Damage{"AByteChanged",
                             [](const std::string& bytes, const std::vector<std::size_t>& starts) {
                               std::string changed = bytes;
                               changed[starts[starts.size() / 2] + replay::kChunkHeaderBytes + 2] ^=
                                   0x20;
                               return changed;
                             },
                             "fails its checksum"}),
    testing::CaseName());

// The RecordKey closes the file and goes on in a new one; the player is told
// both names. The new file replays with the one before it beside it, and
// not without.
TEST(RecordKeyTest, ClosesTheFileAndGoesOnInANewOneThatNeedsTheFirst) {
  const uint32_t f10 = keyCodeOf("F10");
  const Played played = playSession("RecordSession=1\nRecordKey=F10\n", 200,
                                    [f10](sim::PluginSession& session, int tick) {
                                      if (tick == 100) {
                                        // Seconds after the session began: a name of its own.
                                        session.game().keyboardHandler()(f10, 1, 0, 0, 0, 0, 0);
                                      }
                                    });
  ASSERT_EQ(played.recordings.size(), 2u);
  const std::string first = played.recordings.begin()->first;
  const std::string second = std::next(played.recordings.begin())->first;
  EXPECT_EQ(first, "Brindlemoor-20240305-090703.replay");
  ASSERT_EQ(played.notifications.size(), 1u);
  EXPECT_EQ(played.notifications[0],
            "Brindlemoor: recording saved in " + first + ", goes on in " + second);

  const std::vector<Event> events = sim::replay::readEvents(played.recordings.at(first));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::End);
  EXPECT_EQ(events.back().reason, replay::EndReason::Key);
  EXPECT_EQ(events.back().next, second);

  sim::GameFolder folder;
  for (const auto& [name, bytes] : played.recordings) {
    folder.writeFile(name, bytes);
  }
  std::vector<sim::replay::RecordingFile> files;
  std::string problem;
  ASSERT_TRUE(sim::replay::sessionFiles(folder.root() / second, files, problem)) << problem;
  ASSERT_EQ(files.size(), 2u);
  const sim::replay::ReplayResult result = sim::replay::replaySession(files);
  EXPECT_TRUE(result.identical()) << describe(result);
  EXPECT_GE(result.ticks, 200u);
  // The first alone replays too: it ends where the key was pressed.
  EXPECT_TRUE(replay(first, played.recordings.at(first)).identical());

  folder.remove(first);
  EXPECT_FALSE(sim::replay::sessionFiles(folder.root() / second, files, problem));
  EXPECT_THAT(problem, HasSubstr(first));
}

// A start-up that fails (no Lang.dat) is recorded to its end: the failure
// notification, the script main's return, the unload; it replays so.
TEST(FailedStartUpRecordingTest, IsRecordedToTheUnloadAndReplaysIdentical) {
  sim::PluginSession session;
  testing::failOnSimFault(session.game());
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().remove("Brindlemoor/Lang.dat");
  setSettings(session.folder(), "RecordSession=1");
  session.start();
  ASSERT_TRUE(session.game().scriptEnded());
  session.game().runFrames(5);
  session.detach();
  const std::map<std::string, std::string> recordings = recordingsIn(session.folder());
  ASSERT_EQ(recordings.size(), 1u);
  const std::vector<Event> events = sim::replay::readEvents(recordings.begin()->second);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::End);
  const sim::replay::ReplayResult result =
      replay(recordings.begin()->first, recordings.begin()->second);
  EXPECT_TRUE(result.identical()) << describe(result);
}

// Other scripts' requests come from their own threads at any moment; the
// recording keeps each as the tick took it from the queue, and the replay
// queues it again just before, so the session replays identical.
TEST(OtherScriptsRecordingTest, RequestsFromOtherThreadsReplayAsTheTickTookThem) {
  int32_t deer = 0;
  const auto otherScript = [](const std::function<void()>& calls) { std::thread(calls).join(); };
  const Played played =
      playSession("RecordSession=1\n", 300, [&](sim::PluginSession& session, int tick) {
        if (tick == 0) {
          sim::defineDeer(session.world());
          deer = session.world().entities.addPed(
              sim::Ped().model(sim::kDeerModel).animal(sim::kDeerType).at(0.0f, 60.0f));
        }
        if (tick == 60) {
          otherScript([] {
            EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
            BrindlemoorCompanionInfo info{};
            EXPECT_EQ(BrindlemoorGetCompanionInfo(&info, sizeof info), BRINDLEMOOR_ACCEPTED);
          });
        }
        if (tick == 120) {
          // Two in one tick, and one the dog refuses (it stays already).
          otherScript([] {
            EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
            EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_FOLLOW), BRINDLEMOOR_ACCEPTED);
          });
        }
        if (tick == 180) {
          otherScript(
              [deer] { EXPECT_EQ(BrindlemoorSetTrackableTarget(deer), BRINDLEMOOR_ACCEPTED); });
        }
      });
  EXPECT_THAT(played.log, ::testing::IsSupersetOf(
                              {"another script's request carried out: stay",
                               "another script's request refused: stay, the dog already stays",
                               "another script's request carried out: follow",
                               "another script's request carried out: track target"}));
  ASSERT_EQ(played.recordings.size(), 1u);
  const auto& [name, bytes] = *played.recordings.begin();
  std::vector<std::string> requests;
  for (const Event& event : sim::replay::readEvents(bytes)) {
    if (event.kind == EventKind::Request) {
      requests.push_back(sim::replay::requestText(event));
    }
  }
  EXPECT_THAT(requests,
              ::testing::ElementsAre("stay", "stay", "follow", "track " + std::to_string(deer)));
  const sim::replay::ReplayResult result = replay(name, bytes);
  EXPECT_TRUE(result.identical()) << describe(result);
}

// What the files held and how the plug-in's changes to them went, when that
// is not what a fresh folder gives: the replay lays the files out and fails
// the changes that failed, so the session replays identical.
struct FileState {
  const char* name;
  std::function<void(sim::GameFolder&)> prepare;
  const char* shows;  // a log line or notification the session had; null: no log at all
};

void PrintTo(const FileState& c, std::ostream* os) {
  *os << c.name;
}

class FileStateRecordingTest : public ::testing::TestWithParam<FileState> {};

TEST_P(FileStateRecordingTest, ReplaysIdentical) {
  const FileState& c = GetParam();
  // A praise: its bond points are saved in Dog.dat, the backup made first.
  const Played played = playSession(
      "RecordSession=1\n", 150,
      [](sim::PluginSession& session, int tick) {
        sim::World& world = session.world();
        for (sim::SimPrompt& prompt : world.prompts.prompts) {
          if (tick == 100 && prompt.visible && prompt.enabled && prompt.label == "Praise") {
            world.prompts.pressOver(prompt.handle, world.frame + 1, 1);
          }
        }
      },
      c.prepare);
  if (c.shows == nullptr) {
    EXPECT_THAT(played.log, ::testing::IsEmpty());
  } else {
    std::vector<std::string> seen = played.log;
    seen.insert(seen.end(), played.notifications.begin(), played.notifications.end());
    EXPECT_THAT(seen, Contains(HasSubstr(c.shows)));
  }
  ASSERT_EQ(played.recordings.size(), 1u);
  const sim::replay::ReplayResult result =
      replay(played.recordings.begin()->first, played.recordings.begin()->second);
  EXPECT_TRUE(result.identical()) << describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileStateRecordingTest,
    ::testing::Values(
        // The names tried for the damaged file follow what stood there.
        FileState{"DamagedRecordBesideAnEarlierOne",
                  [](sim::GameFolder& folder) {
                    folder.writeFile("Brindlemoor/Dog.dat", "model=abc\n");
                    folder.writeFile("Brindlemoor/Dog.dat.damaged", "model=older\n");
                  },
                  "kept as Dog.dat.damaged.1"},
        FileState{"DamagedRecordRestoredFromItsBackup",
                  [](sim::GameFolder& folder) {
                    folder.writeFile("Brindlemoor/Dog.dat.bak",
                                     folder.readFile("Brindlemoor/Dog.dat"));
                    folder.writeFile("Brindlemoor/Dog.dat", "model\n");
                  },
                  "restored from Dog.dat.bak"},
        FileState{"SettingsMadeFromTheirDefault",
                  [](sim::GameFolder& folder) {
                    folder.writeFile("Brindlemoor/defaults/Brindlemoor.ini",
                                     folder.readFile("Brindlemoor/Brindlemoor.ini"));
                    folder.remove("Brindlemoor/Brindlemoor.ini");
                  },
                  "it was created from defaults/Brindlemoor.ini"},
        // Saves fail: a folder stands where the new content goes first.
        FileState{"SavesThatCannotBeWritten",
                  [](sim::GameFolder& folder) {
                    folder.writeFile("Brindlemoor/TutorialFlags.dat.tmp/inside", "");
                    folder.writeFile("Brindlemoor/Dog.dat.tmp/inside", "");
                  },
                  "save failed in file: Brindlemoor/Dog.dat"},
        // The log cannot be written: the clocks are read all the same.
        FileState{"ALogThatCannotBeWritten",
                  [](sim::GameFolder& folder) { folder.writeFile("Brindlemoor.log/inside", ""); },
                  nullptr}),
    testing::CaseName());

// Recordings of earlier sessions beyond the last five are removed when a
// new one begins; other files are left alone.
TEST(RecordingFilesTest, OnlyTheLastFiveAreKept) {
  sim::PluginSession session;
  testing::failOnSimFault(session.game());
  session.folder().installDataFolder(BM_DATA_DIR);
  setSettings(session.folder(), "RecordSession=1");
  for (int day = 1; day <= 7; ++day) {
    session.folder().writeFile("Brindlemoor-2024030" + std::to_string(day) + "-120000.replay", "");
  }
  session.folder().writeFile("notes.replay", "the player's own");
  session.start();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : recordingsIn(session.folder())) {
    names.push_back(name);
  }
  EXPECT_THAT(names, ::testing::ElementsAre(
                         "Brindlemoor-20240304-120000.replay", "Brindlemoor-20240305-090703.replay",
                         "Brindlemoor-20240305-120000.replay", "Brindlemoor-20240306-120000.replay",
                         "Brindlemoor-20240307-120000.replay", "notes.replay"));
}

// The first hour of the demo, recorded: each game of it replays identical,
// and the recording names no file outside the game folder.
TEST(DemoRecordingTest, TheDemoSessionReplaysIdentical) {
  sim::GameFolder data;
  data.installDataFolder(BM_DATA_DIR);
  setSettings(data, "RecordSession=1");
  sim::demo::RunOptions options;
  options.dataFolder = data.root() / "Brindlemoor";
  const sim::demo::SessionRecord record =
      sim::demo::playScript(sim::demo::loadScript(BM_DEMO_SCRIPT), options);
  ASSERT_EQ(record.fault, "");
  ASSERT_EQ(record.recordings.size(), static_cast<std::size_t>(record.restarts + 1));
  for (const auto& [path, bytes] : record.recordings) {
    // An hour of events, read one at a time rather than held all at once.
    sim::replay::Reader reader;
    std::string problem;
    ASSERT_TRUE(reader.open(std::make_shared<const std::string>(bytes), problem)) << problem;
    Event event;
    while (reader.next(event)) {
      if (event.kind == EventKind::FileRead || event.kind == EventKind::FileExists) {
        EXPECT_FALSE(fs::path(event.path).is_absolute()) << event.path;
        EXPECT_THAT(event.path, ::testing::Not(HasSubstr(".."))) << event.path;
      }
    }
    EXPECT_EQ(reader.problem(), "") << path;
    const sim::replay::ReplayResult result = replay(fs::path(path).filename().string(), bytes);
    EXPECT_TRUE(result.identical()) << path << ": " << describe(result);
    EXPECT_GT(result.ticks, 1000u) << path;
  }
}

// Ticks of calls made straight through the typed call helper while a file
// is recorded: calls added between the previous tick's, left out, grown (a
// longer text), with answers that move, with out-parameters, wide ones, and
// more than the recorder keeps for the next tick. Whatever a tick changes,
// the recording reads back as exactly the calls made.
struct CallTicks {
  const char* name;
  // One string a tick, one letter a call: A to H a call of numbers whose
  // answer stays, t one whose answer is the tick, x one with a text whose
  // length goes with the tick, w one whose out-parameter the game fills
  // with the tick, v one of a dozen arguments, one of them the tick, and
  // '*' 2,500 wide calls, each with its own arguments: more than a tick keeps.
  std::vector<std::string> ticks;
};
void PrintTo(const CallTicks& c, std::ostream* os) {
  *os << c.name;
}

class CallListRecordingTest : public ::testing::TestWithParam<CallTicks> {};

constexpr NativeHash kLetterProbe = 0x0C0FFEE000000000;
constexpr NativeHash kTimerProbe = 0x0C0FFEE100000001;
constexpr NativeHash kTextProbe = 0x0C0FFEE100000002;
constexpr NativeHash kWrittenProbe = 0x0C0FFEE100000003;
constexpr NativeHash kWideProbe = 0x0C0FFEE100000004;

sim::replay::Argument argument(replay::ArgKind kind, uint64_t value, std::string text = "",
                               std::string written = "") {
  sim::replay::Argument made;
  made.kind = kind;
  made.value = value;
  made.text = std::move(text);
  made.written = std::move(written);
  return made;
}

std::string callLine(const sim::replay::Call& call) {
  std::string text = std::to_string(call.hash);
  for (const sim::replay::Argument& argument : call.args) {
    text += " " + std::to_string(argument.value) + "'" + argument.text + "'" + argument.written;
  }
  return text + " = " + std::to_string(call.result.words[0]);
}

TEST_P(CallListRecordingTest, ReadsBackAsTheCallsMade) {
  sim::GameFolder folder;
  sim::Game game;
  testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  int tick = 0;
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    game.natives().addUncatalogued(kLetterProbe + letter, "LETTER", 1,
                                   [](const sim::NativeArgs& args, sim::NativeResult& result) {
                                     result.setInt(args.i32(0) * 3);
                                   });
  }
  game.natives().addUncatalogued(
      kTimerProbe, "TIMER", 0,
      [&tick](const sim::NativeArgs&, sim::NativeResult& result) { result.setInt(tick * 33); });
  game.natives().addUncatalogued(
      kTextProbe, "TEXT", 1, [](const sim::NativeArgs& args, sim::NativeResult& result) {
        result.setInt(static_cast<int32_t>(std::strlen(args.pointer<const char>(0))));
      });
  game.natives().addUncatalogued(kWrittenProbe, "WRITTEN", 2,
                                 [&tick](const sim::NativeArgs& args, sim::NativeResult& result) {
                                   *args.pointer<int32_t>(1) = tick;
                                   result.setBool(true);
                                 });
  game.natives().addUncatalogued(kWideProbe, "WIDE", 12,
                                 [](const sim::NativeArgs&, sim::NativeResult&) {});

  // What each call must read back as, made as it would be recorded.
  std::vector<std::string> made;
  const auto numbers = [&made](NativeHash hash, std::initializer_list<uint64_t> args,
                               uint64_t answer) {
    sim::replay::Call call;
    call.hash = hash;
    for (const uint64_t value : args) {
      call.args.push_back(argument(replay::ArgKind::Int, value));
    }
    call.result.words[0] = answer;
    made.push_back(callLine(call));
  };
  recording::beginSession();
  ASSERT_TRUE(recording::openFile("Brindlemoor-calls.replay"));
  for (const std::string& calls : GetParam().ticks) {
    for (const char letter : calls) {
      if (letter >= 'A' && letter <= 'H') {
        const int32_t answer = invoke<int32_t>(kLetterProbe + letter, letter);
        numbers(kLetterProbe + letter, {static_cast<uint64_t>(letter)},
                static_cast<uint32_t>(answer));
      } else if (letter == 't') {
        numbers(kTimerProbe, {}, static_cast<uint32_t>(invoke<int32_t>(kTimerProbe)));
      } else if (letter == 'x') {
        const std::string text(static_cast<std::size_t>(1 + tick % 4 * 5), 'a' + tick % 26);
        sim::replay::Call call;
        call.hash = kTextProbe;
        call.args.push_back(argument(replay::ArgKind::Text, 0, text));
        call.result.words[0] = static_cast<uint32_t>(invoke<int32_t>(kTextProbe, text.c_str()));
        made.push_back(callLine(call));
      } else if (letter == 'w') {
        int32_t filled = -1;
        const bool answer = invoke<bool>(kWrittenProbe, 7, gameWrites(&filled));
        EXPECT_EQ(filled, tick);
        sim::replay::Call call;
        call.hash = kWrittenProbe;
        call.args.push_back(argument(replay::ArgKind::Int, 7));
        call.args.push_back(
            argument(replay::ArgKind::Memory, 0, "",
                     std::string(reinterpret_cast<const char*>(&filled), sizeof filled)));
        call.result.words[0] = answer ? 1 : 0;
        made.push_back(callLine(call));
      } else {
        const int count = letter == '*' ? 2500 : 1;
        for (int i = 0; i < count; ++i) {
          const int32_t varying = letter == '*' ? i : tick;
          invoke(kWideProbe, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, varying);
          numbers(kWideProbe, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, static_cast<uint32_t>(varying)},
                  0);
        }
      }
    }
    recording::waitStarting(0);
    made.push_back("wait");
    ++tick;
  }
  recording::endSession();

  std::vector<std::string> read;
  for (const Event& event : sim::replay::readEvents(folder.readFile("Brindlemoor-calls.replay"))) {
    if (event.kind == EventKind::Call) {
      read.push_back(callLine(event.call));
    } else if (event.kind == EventKind::Wait) {
      read.push_back("wait");
    }
  }
  ASSERT_EQ(read.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    ASSERT_EQ(read[i], made[i]) << "event " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, CallListRecordingTest,
    ::testing::Values(
        CallTicks{"Steady", {"ABCtD", "ABCtD", "ABCtD", "ABCtD"}},
        CallTicks{"AddedBetweenTheOthers",
                  {"ABCD", "AEBFCGD", "ABCD", "AEBCD", "EABCDFGH", "ABCD", "ABCDEFGH", "ABCD"}},
        CallTicks{"LeftOut", {"ABCDEFGH", "ACEG", "ABCDEFGH", "H", "ABCDEFGH", "", "ABCDEFGH"}},
        CallTicks{"AddedAndLeftOutInTurns",
                  {"AtBxC", "ADtBwC", "AtxC", "EAtFBxGC", "AtBxC", "BtAxwC", "AtBxC"}},
        CallTicks{"TextsAndOutParametersThatChange",
                  {"xwxAw", "xwxAw", "AxwxAw", "xwxAw", "wxwx", "xwxAw", "xwxAw"}},
        CallTicks{"WideCallsAmongOthers", {"vAvBv", "vAvBv", "AvvBv", "vABvv", "vAvBv"}},
        CallTicks{"MoreThanTheListKeeps", {"AB*C", "AB*C", "A*BC", "ABCD", "AB*C", "ABCD"}}),
    testing::CaseName());

}  // namespace
}  // namespace bm
