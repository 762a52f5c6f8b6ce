/*
 * Builds a timeline, paths and HUD snapshots from the events of a replay. see() takes the events
 * in order, moves the session time on with the clocks the plug-in read, and hands native calls to
 * seeCall(), which remembers the player, the companion, texts, prompts and dictionaries they name.
 * Later calls are read against that memory, so events must arrive in recorded order. Sprites
 * gather over a tick and are looked at when an event of another tick arrives. write() turns the
 * collected record into three files.
 */
#include "sim/replay/replay_pictures.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "brindlemoor_api.h"
#include "host/native_catalogue.h"
#include "sim/demo/output_folder.h"
#include "sim/demo/pictures.h"

namespace sim::replay {
namespace {

namespace native = bm::native;

// Path points at most once a second of the session.
constexpr uint64_t kSampleMs = 1000;
constexpr std::size_t kHudSnapshots = 5;

// The recorded word holds a float as its bit pattern in the low 32 bits: 0x3FC00000 gives 1.5,
// where a plain conversion would give about a billion.
float floatOf(uint64_t bits) {
  return std::bit_cast<float>(static_cast<uint32_t>(bits));
}

// Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF becomes -1.
int32_t intOf(uint64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Null when the call has too few arguments or this one is of another kind, so callers need only
// test the pointer. It points into `call` and lasts no longer than that.
const Argument* argument(const Call& call, std::size_t i, ArgKind kind) {
  return i < call.args.size() && call.args[i].kind == kind ? &call.args[i] : nullptr;
}

// A native that is not in the catalogue is described by a call that carries only its hash.
std::string shortName(uint64_t hash) {
  const native::CatalogueEntry* entry = native::findInCatalogue(hash);
  std::string name = entry != nullptr ? entry->name : describeCall(Call{hash, {}, {}});
  return name;
}

}  // namespace

// The returned function holds a plain pointer to this object, so the object must stay in place for
// as long as the function may be called.
EventObserver SessionPictures::observer() {
  return [this](const Event& event, uint64_t tick) { see(event, tick); };
}

void SessionPictures::line(demo::LineKind kind, std::string text) {
  record_.timeline.push_back(demo::TimelineLine{nowMs_, kind, std::move(text)});
}

void SessionPictures::see(const Event& event, uint64_t tick) {
  // The old tick is settled before the switch below can move nowMs_, so its snapshot carries the
  // last time known in that tick.
  if (tick != tick_) {
    if (!sprites_.empty()) {
      std::string look;
      // The look holds only texture names and visibility, such as "a+;b-;", so a sprite that just
      // moves or changes colour does not count as a new look.
      for (const DrawnSprite& s : sprites_) {
        look += s.texture + (s.visible ? "+" : "-") + ";";
      }
      // A snapshot needs a changed look or ten minutes (600,000 ms) since the last one. The first
      // tick with sprites qualifies, as its look is not empty and lastHudLook_ still is.
      if (record_.huds.size() < kHudSnapshots &&
          (look != lastHudLook_ || nowMs_ - lastHudMs_ >= 10 * 60 * 1000)) {
        demo::HudSnapshot snapshot;
        snapshot.name = "tick " + std::to_string(tick_);
        snapshot.timeMs = nowMs_;
        snapshot.sprites = sprites_;
        // -1 stands for no core to show, whatever value an earlier companion left in core_.
        snapshot.core = companion_ != 0 ? core_ : -1;
        record_.huds.push_back(std::move(snapshot));
        lastHudLook_ = look;
        lastHudMs_ = nowMs_;
      }
      sprites_.clear();
    }
    tick_ = tick;
  }
  switch (event.kind) {
    case EventKind::CalendarClock:
      // Whole seconds, until the monotonic clock is read.
      if (firstCalendar_ < 0) {
        firstCalendar_ = event.clock;
      }
      // Calendar time counts only until a monotonic reading has set firstClock_. A reading earlier
      // than the first leaves the time as it was.
      if (firstClock_ < 0 && event.clock >= firstCalendar_) {
        nowMs_ = static_cast<uint64_t>(event.clock - firstCalendar_) * 1000;
      }
      break;
    case EventKind::MonotonicClock:
      if (firstClock_ < 0) {
        // Sets the origin so that session time goes on without a jump: with nowMs_ at 2000 and a
        // first reading of 50000 the origin is 48000, and a later reading of 50500 gives 2500.
        firstClock_ = event.clock - static_cast<int64_t>(nowMs_);
      }
      if (event.clock >= firstClock_) {
        nowMs_ = static_cast<uint64_t>(event.clock - firstClock_);
      }
      break;
    case EventKind::Keyboard:
      // Only the first press counts: a held key's repeats have wasDownBefore set, and a release
      // has isUpNow set.
      if (event.keyboard.wasDownBefore == 0 && event.keyboard.isUpNow == 0) {
        line(demo::LineKind::Player, "presses key " + std::to_string(event.keyboard.key));
      }
      break;
    case EventKind::FileRead:
      line(demo::LineKind::World, event.outcome == FileOutcome::NotOpened
                                      ? "the plug-in finds no " + event.path
                                      : "the plug-in reads " + event.path + " (" +
                                            std::to_string(event.bytes.size()) + " bytes)");
      break;
    case EventKind::Call:
      seeCall(event.call);
      break;
    case EventKind::End:
      line(demo::LineKind::World, event.reason == EndReason::Unload
                                      ? "the plug-in is unloaded: the recording ends"
                                      : "the recording ends here and goes on in " + event.next);
      break;
    case EventKind::Wait:
      if (event.waitMs > 0) {
        line(demo::LineKind::World, "the plug-in waits " + std::to_string(event.waitMs) + " ms");
      }
      break;
    case EventKind::Request:
      line(demo::LineKind::World, "another script asks: " + requestText(event));
      break;
    case EventKind::FileExists:
    case EventKind::FolderExists:
    case EventKind::FileChange:
    case EventKind::Host:
      break;
  }
}

void SessionPictures::seeCall(const Call& call) {
  const uint64_t answer = call.result.words[0];
  // A call without arguments gives 0 here, the same value that companion_ uses for none. That is
  // why the companion tests further down also check companion_ != 0.
  const auto first = call.args.empty() ? int32_t{0} : intOf(call.args[0].value);
  switch (call.hash) {
    case native::PLAYER_PED_ID:
      player_ = intOf(answer);
      return;
    case native::VAR_STRING:
      // The native's answer is the value by which later calls name this text. A value that is
      // answered again takes the newer text.
      if (const Argument* text = argument(call, 2, ArgKind::Text)) {
        gameTexts_[answer] = text->text;
      }
      return;
    case native::_UILOG_SET_CACHED_OBJECTIVE:
      if (!call.args.empty()) {
        // A value no VAR_STRING call answered looks up as an empty text, so the line still
        // appears, without words.
        line(demo::LineKind::Notification, gameTexts_[call.args[0].value]);
      }
      return;
    case native::_UI_FEED_POST_HELP_TEXT:
      // The text value is the second 8-byte slot of the record, bytes 8 to 15, hence the demand
      // for 16 bytes. It is copied out because the byte buffer need not be aligned for a uint64_t.
      if (const Argument* record = argument(call, 1, ArgKind::Memory);
          record != nullptr && record->read.size() >= 16) {
        uint64_t value = 0;
        std::memcpy(&value, record->read.data() + 8, 8);
        line(demo::LineKind::Help, gameTexts_[value]);
      }
      return;
    case native::_UI_PROMPT_SET_TEXT:
      if (call.args.size() == 2) {
        promptLabels_[first] = gameTexts_[call.args[1].value];
      }
      return;
    case native::_UI_PROMPT_SET_VISIBLE:
      if (call.args.size() == 2) {
        const bool shown = call.args[1].value != 0;
        // Writes a line only when the visibility changes, since a plug-in may set it again and
        // again. The first call for a prompt is written too, even when it hides it.
        auto [at, fresh] = promptShown_.emplace(first, shown);
        if (fresh || at->second != shown) {
          at->second = shown;
          line(demo::LineKind::Prompt, (shown ? "+ " : "- ") + promptLabels_[first]);
        }
      }
      return;
    case native::DECOR_SET_INT:
      if (const Argument* name = argument(call, 1, ArgKind::Text);
          name != nullptr && call.args.size() == 3) {
        const int32_t value = intOf(call.args[2].value);
        // Marking the same ped again changes nothing. A different ped starts a path of its own, so
        // the tracks of two companions are not joined.
        if (name->text == BRINDLEMOOR_COMPANION_VALUE && value == 1 && first != companion_) {
          companion_ = first;
          record_.dogPaths.emplace_back();
          line(demo::LineKind::Dog, "ped " + std::to_string(first) + " is the companion");
        } else if (name->text == BRINDLEMOOR_COMPANION_VALUE && value == 0 && first == companion_) {
          line(demo::LineKind::Dog, "ped " + std::to_string(first) + " is no longer the companion");
          companion_ = 0;
        } else if (name->text == BRINDLEMOOR_HEALTH_CORE_VALUE && first == companion_) {
          core_ = value;
        }
      }
      return;
    case native::GET_ENTITY_COORDS: {
      if (call.result.kind != ResultKind::Vector) {
        return;
      }
      // Only the first two coordinates are kept, as the map is flat.
      const demo::PathPoint point{floatOf(call.result.words[0]), floatOf(call.result.words[1]),
                                  nowMs_, false};
      // The next sample is due a second after the one taken: a point at 2300 ms makes 3300 ms the
      // earliest next.
      if (first == player_ && nowMs_ >= nextSampleMs_) {
        record_.playerPath.push_back(point);
        nextSampleMs_ = nowMs_ + kSampleMs;
      } else if (first == companion_ && companion_ != 0 && !record_.dogPaths.empty()) {
        std::vector<demo::PathPoint>& path = record_.dogPaths.back();
        // The companion's spacing is measured from the last point of its own path, so a new path
        // takes its first point at once.
        if (path.empty() || nowMs_ >= path.back().timeMs + kSampleMs) {
          path.push_back(point);
        }
      }
      return;
    }
    case native::HAS_STREAMED_TEXTURE_DICT_LOADED:
      if (const Argument* name = argument(call, 0, ArgKind::Text)) {
        dictionaryLoaded_[name->text] = intOf(answer) != 0;
      }
      return;
    case native::DRAW_SPRITE:
      if (call.args.size() == 12 && call.args[0].kind == ArgKind::Text &&
          call.args[1].kind == ArgKind::Text) {
        DrawnSprite s;
        s.dictionary = call.args[0].text;
        s.texture = call.args[1].text;
        s.centreX = floatOf(call.args[2].value);
        s.centreY = floatOf(call.args[3].value);
        s.width = floatOf(call.args[4].value);
        s.height = floatOf(call.args[5].value);
        s.heading = floatOf(call.args[6].value);
        s.red = intOf(call.args[7].value);
        s.green = intOf(call.args[8].value);
        s.blue = intOf(call.args[9].value);
        s.alpha = intOf(call.args[10].value);
        s.lastArgument = intOf(call.args[11].value);
        // Depends on the last load answer seen for the dictionary. One that was never asked about
        // counts as not loaded.
        s.visible = dictionaryLoaded_[s.dictionary];
        sprites_.push_back(std::move(s));
      }
      return;
    default:
      break;
  }
  // Orders to the companion: the task natives with the dog first.
  const std::string name = shortName(call.hash);
  // Reached only by natives the switch does not handle. rfind with position 0 tests the start of
  // the name alone.
  if (companion_ != 0 && first == companion_ && name.rfind("TASK_", 0) == 0) {
    line(demo::LineKind::Dog, describeCall(call));
    demo::DogOrder order;
    order.timeMs = nowMs_;
    order.kind = name;
    record_.dogOrders.push_back(order);
  }
}

std::string SessionPictures::timeline() const {
  std::string text;
  for (const demo::TimelineLine& line : record_.timeline) {
    char head[48];
    // Only the time and the padded kind go through the fixed buffer, which snprintf cuts if
    // needed. The text is added outside it and keeps its full length.
    std::snprintf(head, sizeof head, "[%s] %-12s ", demo::formatTime(line.timeMs).c_str(),
                  demo::kindName(line.kind).c_str());
    text += head + line.text + "\n";
  }
  return text;
}

std::string SessionPictures::write(const std::filesystem::path& out) const {
  // Asked before anything is written, so a refused folder is left as it was.
  const std::string refusal = demo::outputRefusal(out, out / ".no-data-folder");
  if (!refusal.empty()) {
    return refusal;
  }
  demo::SessionScript script;
  script.title = "Replayed session";
  std::map<std::string, std::string> files;
  files["timeline.txt"] =
      "What the plug-in showed, ordered and read, from its recorded calls (times from the "
      "clocks it read, since its first read):\n\n" +
      timeline();
  files["map.svg"] = demo::mapSvg(script, record_);
  files["hud.svg"] = demo::hudSvg(record_);
  // A failure to write comes back as its message, in the same way as a refusal. An empty string
  // means success.
  try {
    demo::writeOutput(out, files);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace sim::replay
