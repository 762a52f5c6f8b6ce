/*
 * Replays a recorded session against the plug-in by standing in as its host and answering from the
 * recording instead of a game. replaySession hands the files to a ReplayHost, whose run lays out
 * the files the session first saw, attaches the plug-in and resumes its script fiber from wait to
 * wait. Host calls that were recorded come back into the overrides, which compare them with the
 * next event, held as a single lookahead, and either consume that event or record a divergence.
 * The first divergence, or the end of the recording, sets a stop flag; from then on the overrides
 * give neutral answers and the script is not resumed. sessionFiles gathers the parts of a session
 * beforehand, and the describe functions word events for the report.
 */
#include "sim/replay/replay_host.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>

#include "api/api_channel.h"
#include "script/entry.h"
#include "sim/host_exports.h"
#include "sim/linux/game_folder.h"
#include "sim/native_table.h"
#include "sim/script_fiber.h"

namespace sim::replay {
namespace fs = std::filesystem;

namespace {

// How many matched native calls a divergence lists as its context; older ones drop out in
// remember.
constexpr std::size_t kCallsBefore = 20;
// Relative, not absolute: the allowed difference grows with the larger of the two magnitudes, so
// 100.0 passes with a difference up to about 0.001 and 1.0 with about 0.00001.
constexpr float kFloatTolerance = 1e-5f;

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIX64, value);
  return text;
}

std::string nativeName(uint64_t hash) {
  const bm::native::CatalogueEntry* entry = bm::native::findInCatalogue(hash);
  return entry != nullptr ? entry->name : hexHash(hash);
}

std::string floatText(uint32_t bits) {
  char text[32];
  // Nine significant digits are enough to tell any two different 32-bit floats apart, so two
  // values that differ in their last bit do not print alike in a report.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::bit_cast<float>(bits)));
  return text;
}

// Control bytes become hex escapes, so a line feed shows as \x0A and a report entry stays on one
// line. Bytes of 0x80 and above pass through as they are, which keeps UTF-8 text readable.
std::string quotedText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Groups the output by eight bytes, the size of one slot: ten bytes 00 to 09 print as
// "0001020304050607 0809". Past the limit only an ellipsis is added, so callers state the full
// size themselves.
std::string hexBytes(const std::string& bytes, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<uint8_t>(bytes[i]));
    if (i > 0 && i % 8 == 0) {
      out += ' ';
    }
    out += pair;
  }
  if (bytes.size() > most) {
    out += " ...";
  }
  return out;
}

// The slot carries no sign or width, so the range decides: values up to 65535 and those within
// 65536 below zero, in 64 or 32 bits, print as decimal, the rest as hex. 0xFFFFFFFF gives -1,
// while 0x10000 stays 0x10000. A large unsigned value in those top ranges therefore also reads as
// a negative.
std::string intText(uint64_t value) {
  if (value <= 0xFFFF) {
    return std::to_string(value);
  }
  if (value >= 0xFFFFFFFFFFFF0000ull) {
    return std::to_string(static_cast<int64_t>(value));
  }
  if (value >= 0xFFFF0000u && value <= 0xFFFFFFFFu) {
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));  // a small negative
  }
  return hex(value);
}

std::string describeArgument(const Argument& arg) {
  switch (arg.kind) {
    case ArgKind::Int:
      return intText(arg.value);
    case ArgKind::Float:
      return floatText(static_cast<uint32_t>(arg.value));
    case ArgKind::Text:
      return quotedText(arg.text);
    case ArgKind::Memory: {
      std::string out = "memory{";
      if (!arg.read.empty()) {
        out += "read " + std::to_string(arg.read.size()) + " bytes " + hexBytes(arg.read, 32);
      }
      std::size_t t = 0;
      // Visits the set bits from the lowest up, since bits & (bits - 1) clears the lowest one. The
      // texts are stored in the same order: a mask of binary 101 pairs slot 0 with texts[0] and
      // slot 2 with texts[1].
      for (uint32_t bits = arg.textSlots; bits != 0; bits &= bits - 1, ++t) {
        out += ", slot " + std::to_string(std::countr_zero(bits)) + " " +
               quotedText(t < arg.texts.size() ? arg.texts[t] : std::string());
      }
      if (!arg.written.empty()) {
        out += std::string(arg.read.empty() ? "" : ", ") + "wrote " +
               std::to_string(arg.written.size()) + " bytes";
      }
      return out + "}";
    }
  }
  return "?";
}

std::string describeResult(const Result& result) {
  switch (result.kind) {
    case ResultKind::None:
      return "";
    case ResultKind::Word32:
    case ResultKind::Word64:
      return " -> " + intText(result.words[0]);
    case ResultKind::Float:
      return " -> " + floatText(static_cast<uint32_t>(result.words[0]));
    // Each component is a float whose bits sit in the low half of its own 64-bit word.
    case ResultKind::Vector:
      return " -> (" + floatText(static_cast<uint32_t>(result.words[0])) + ", " +
             floatText(static_cast<uint32_t>(result.words[1])) + ", " +
             floatText(static_cast<uint32_t>(result.words[2])) + ")";
    case ResultKind::Text:
      return " -> " + quotedText(result.text);
    case ResultKind::NullText:
      return " -> null";
  }
  return "";
}

const char* hostEventName(HostEvent event) {
  switch (event) {
    case HostEvent::ScriptRegister:
      return "scriptRegister";
    case HostEvent::ScriptUnregister:
      return "scriptUnregister";
    case HostEvent::KeyboardHandlerRegister:
      return "keyboardHandlerRegister";
    case HostEvent::KeyboardHandlerUnregister:
      return "keyboardHandlerUnregister";
  }
  return "?";
}

const char* outcomeName(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Read:
      return "read";
    case FileOutcome::NotOpened:
      return "not opened";
    case FileOutcome::Failed:
      return "failed";
  }
  return "?";
}

// The from path matters for the two moves only; the writes and the opening ignore it.
std::string changeText(FileChange change, const std::string& path, const std::string& from) {
  switch (change) {
    case FileChange::NewFile:
      return "a write of " + quotedText(path);
    case FileChange::FileIfAbsent:
      return "a write of " + quotedText(path) + " where nothing stands";
    case FileChange::Replace:
      return "a move of " + quotedText(from) + " over " + quotedText(path);
    case FileChange::MoveAside:
      return "a move of " + quotedText(from) + " to " + quotedText(path);
    case FileChange::OpenOrCreate:
      return "an opening of " + quotedText(path);
  }
  return "?";
}

// Zero is success for every change. Only the two kinds of write tell 1, nothing created, from
// other codes, where some of the file may have been written; a move or an opening has a single
// wording for failure.
std::string changeOutcomeText(FileChange change, uint8_t outcome) {
  const bool write = change == FileChange::NewFile || change == FileChange::FileIfAbsent;
  if (outcome == 0) {
    return "done";
  }
  if (write) {
    return outcome == 1 ? "not created" : "failed part way";
  }
  return "failed";
}

// A path of the game folder, never one outside it.
bool insideGameFolder(const std::string& path) {
  // Backslash and colon are ordinary characters in a Linux file name, so the path checks below
  // would let a Windows-style path through. An embedded zero byte would cut the path short once it
  // is passed on as a C string.
  if (path.empty() || path.find('\\') != std::string::npos || path.find(':') != std::string::npos ||
      path.find('\0') != std::string::npos) {
    return false;
  }
  const fs::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
    return false;
  }
  // Works on the text alone: any ".." part is refused, even where the path would come back inside,
  // as in a/../b.
  for (const fs::path& part : p) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const fs::path p(path);
  std::error_code ignored;
  if (p.has_parent_path()) {
    fs::create_directories(p.parent_path(), ignored);
  }
  // Removing the old entry first means that a symbolic link is itself replaced, rather than the
  // file it points to being overwritten. Errors are ignored here; for a recorded read, a write
  // that failed shows up when fileReadEnded compares the bytes.
  fs::remove(p, ignored);
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void removeFile(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so only a plain file is removed; a folder, a link or a
  // missing path is left as it is.
  if (fs::is_regular_file(fs::symlink_status(path, ignored))) {
    fs::remove(path, ignored);
  }
}

bool floatsAgree(uint32_t recorded, uint32_t asked) {
  if (recorded == asked) {
    return true;
  }
  const float a = std::bit_cast<float>(recorded);
  const float b = std::bit_cast<float>(asked);
  // NaN compares unequal even to itself, so it is settled before the subtraction: two NaNs agree
  // whatever their bits, and a NaN never agrees with a number.
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::fabs(a - b) <= kFloatTolerance * std::max(std::fabs(a), std::fabs(b));
}

const char* textAt(uint64_t slot) {
  return textInSlot(slot);
}

// Null and the empty string come out the same, so a caller that must tell them apart has to test
// the slot first, as matches and describeAsked do.
std::string liveText(uint64_t slot) {
  const char* text = textAt(slot);
  return text == nullptr ? std::string() : std::string(text);
}

// The host for one replay. It keeps references to the files and the observer, so both must outlive
// it. The checked overrides share one pattern: return a neutral value if stopped, peek, compare,
// then consume on a match or diverge. An override that consumes without comparing, or compares
// without a later consume, would shift everything after it.
class ReplayHost final : public HostOverride {
 public:
  ReplayHost(const std::vector<RecordingFile>& files, const EventObserver& observer)
      : files_(files), observer_(observer) {}

  ReplayResult run();

  // Only keeps the entry point, and only when the recording has the registration here; run starts
  // the script later on its own fiber.
  void registerScript(void*, void (*scriptMain)()) override {
    if (expectHost(HostEvent::ScriptRegister)) {
      scriptMain_ = scriptMain;
    }
  }
  void unregisterScript(void*) override { expectHost(HostEvent::ScriptUnregister); }
  void registerKeyboardHandler(KeyboardHandler handler) override {
    if (expectHost(HostEvent::KeyboardHandlerRegister)) {
      keyboardHandler_ = handler;
    }
  }
  void unregisterKeyboardHandler(KeyboardHandler) override {
    if (expectHost(HostEvent::KeyboardHandlerUnregister)) {
      keyboardHandler_ = nullptr;
    }
  }
  // A native call arrives in steps: the hash, then each argument in order, then nativeCall, which
  // does the comparing. Clearing the arguments here keeps those of the previous call out of the
  // count that matches checks.
  void nativeInit(uint64_t hash) override {
    askedHash_ = hash;
    askedArgs_.clear();
  }
  void nativePush(uint64_t value) override { askedArgs_.push_back(value); }
  uint64_t* nativeCall() override;
  void scriptWait(uint32_t ms) override;
  int64_t calendarNow() override { return clock(EventKind::CalendarClock, "the calendar clock"); }
  int64_t monotonicMs() override { return clock(EventKind::MonotonicClock, "the monotonic clock"); }
  void fileQueryStarting(int query, const char* path) override;
  void fileReadEnded(const char* path, int outcome, std::string_view bytes) override;
  void fileQuestionAnswered(int query, const char* path, bool yes) override;
  int fileChangeStarting(int change, const char* path, const char* from) override;
  void fileChangeEnded(int change, const char* path, const char* from, int outcome) override;
  void requestTaken(uint32_t kind, int32_t entity) override;

 private:
  // The next event, across the session's files; null at the end.
  const Event* peek();
  void consume(const Event& event);
  // The request recorded next, put in the plug-in's queue for the script to
  // take, as another script's thread had.
  void queueNextRequest();
  bool stopped() const { return stopped_; }
  // The recording has no more: the replay ends here, identical so far.
  void ended();
  void diverge(const std::string& recorded, const std::string& asked);
  // Stops the script where it is: it is never resumed again.
  void halt();
  bool expectHost(HostEvent event);
  int64_t clock(EventKind kind, const char* name);
  bool matches(const Call& recorded);
  std::string describeAsked(const Call* recorded) const;
  void remember(const Call& call);
  bool layOutFirstFiles();

  const std::vector<RecordingFile>& files_;
  const EventObserver& observer_;
  ReplayResult result_;
  std::vector<Reader> readers_;
  std::size_t reader_ = 0;
  Event lookahead_;
  bool haveLookahead_ = false;
  bool atEnd_ = false;
  bool stopped_ = false;
  bool requestQueued_ = false;  // the lookahead, a request, is in the queue

  void (*scriptMain_)() = nullptr;
  KeyboardHandler keyboardHandler_ = nullptr;
  std::unique_ptr<ScriptFiber> fiber_;

  uint64_t askedHash_ = 0;
  std::vector<uint64_t> askedArgs_;
  // The plug-in gets a pointer straight into this array, so an answer holds only until the next
  // nativeCall zeroes it.
  uint64_t resultSlots_[4] = {};
  // A deque does not move its elements when one is added at the end. That matters because short
  // strings may keep their characters inside the string object, and a vector growing would leave
  // earlier c_str pointers dangling.
  std::deque<std::string> texts_;  // text results, alive until the next wait
  // Native calls since the last matched wait, counting the one in progress, so the first call of a
  // tick is number 1.
  uint64_t callInTick_ = 0;

  struct Seen {
    uint64_t tick;
    uint64_t call;
    Call recorded;
  };
  std::deque<Seen> before_;
};

// Fills the lookahead if it is empty and returns it without using it up, so repeated calls give
// the same event. Null means that nothing more will come. The pointer is to the one lookahead
// object, whose contents change at the next consume.
const Event* ReplayHost::peek() {
  while (!haveLookahead_ && !atEnd_) {
    Reader& reader = readers_[reader_];
    if (reader.next(lookahead_)) {
      // An end that is not an unload only closes a file, so it is hidden from the callers and
      // reading moves to the next part. An unload end is passed on as an event, which run looks
      // for.
      if (lookahead_.kind == EventKind::End && lookahead_.reason != bm::replay::EndReason::Unload) {
        if (reader_ + 1 < readers_.size()) {
          ++reader_;  // the session goes on in the next file
          continue;
        }
        // It goes on in a file not replayed: the recording ends here.
        atEnd_ = true;
        break;
      }
      haveLookahead_ = true;
      break;
    }
    // The reader stopped without an end event. Either text is kept with the file's name, and
    // either way the replay ends as out of events rather than as a divergence.
    if (!reader.problem().empty()) {
      result_.problem = files_[reader_].name + ": " + reader.problem();
    } else if (!reader.cut().empty()) {
      result_.cut = files_[reader_].name + ": " + reader.cut();
    }
    atEnd_ = true;
  }
  return haveLookahead_ ? &lookahead_ : nullptr;
}

// Using up an event at once reads the next one, because a following request must be queued before
// the script goes on. The argument normally refers to the lookahead itself, so after this returns
// it holds a different event: callers must copy what they still need first, and the observer is
// called before the refill.
void ReplayHost::consume(const Event& event) {
  if (observer_) {
    observer_(event, result_.ticks);
  }
  haveLookahead_ = false;
  // Cleared before the next event is looked at; otherwise the second of two requests in a row
  // would be taken for the one already queued.
  requestQueued_ = false;
  queueNextRequest();
}

// The script takes a request from the queue with no host call before it: it
// goes in as soon as the event before it has been matched.
void ReplayHost::queueNextRequest() {
  const Event* next = peek();
  if (next == nullptr || next->kind != EventKind::Request || requestQueued_) {
    return;
  }
  requestQueued_ = true;
  bm::api::Request request;
  request.kind = static_cast<bm::api::RequestKind>(next->requestKind);
  request.entity = next->requestEntity;
  // The kind is a plain number from the recording, so one outside the known range never reaches
  // the queue and counts as refused. The request stays as the lookahead until requestTaken sees
  // the script take it.
  const int32_t answer = next->requestKind < bm::api::kRequestKinds
                             ? bm::api::submit(request)
                             : BRINDLEMOOR_REFUSED_BAD_ARGUMENT;
  if (answer != BRINDLEMOOR_ACCEPTED) {
    diverge(describeEvent(*next),
            "the plug-in's queue refusing it (" + std::to_string(answer) + ")");
  }
}

// Behaves differently by caller. On the script fiber it never returns: it yields to run, which
// sees the stop flag and leaves its loop. Off the fiber, as during attach or detach, it does
// return, so every caller must still hand back a neutral value straight afterwards.
void ReplayHost::halt() {
  stopped_ = true;
  if (fiber_ != nullptr && fiber_->inside()) {
    for (;;) {
      fiber_->yield();
    }
  }
}

void ReplayHost::ended() {
  halt();
}

// Keeps the first divergence only, since what follows it is no longer comparable. The report has
// to be stored before halt, which does not return on the script fiber. The calls listed are those
// matched earlier, oldest first, without the one that failed.
void ReplayHost::diverge(const std::string& recorded, const std::string& asked) {
  if (!result_.divergence) {
    Divergence d;
    d.tick = result_.ticks;
    d.call = callInTick_;
    d.recorded = recorded;
    d.asked = asked;
    for (const Seen& seen : before_) {
      d.before.push_back("tick " + std::to_string(seen.tick) + ", call " +
                         std::to_string(seen.call) + ": " + describeCall(seen.recorded));
    }
    result_.divergence = std::move(d);
  }
  halt();
}

// True only if the wanted event came next and was consumed; the register overrides change their
// state on that answer alone.
bool ReplayHost::expectHost(HostEvent wanted) {
  if (stopped()) {
    return false;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return false;
  }
  if (next->kind != EventKind::Host || next->host != wanted) {
    diverge(describeEvent(*next), hostEventName(wanted));
    return false;
  }
  consume(*next);
  return true;
}

int64_t ReplayHost::clock(EventKind kind, const char* name) {
  if (stopped()) {
    return 0;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return 0;
  }
  if (next->kind != kind) {
    diverge(describeEvent(*next), std::string("a read of ") + name);
    return 0;
  }
  // Copied out first, because consume puts the next event in the same object.
  const int64_t value = next->clock;
  consume(*next);
  return value;
}

void ReplayHost::remember(const Call& call) {
  before_.push_back(Seen{result_.ticks, callInTick_, call});
  if (before_.size() > kCallsBefore) {
    before_.pop_front();
  }
}

// Compares by recorded kind, since the live arguments are bare 64-bit slots. Only what the game
// was given is checked; memory it was to fill is left out.
bool ReplayHost::matches(const Call& recorded) {
  if (recorded.hash != askedHash_ || recorded.args.size() != askedArgs_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < recorded.args.size(); ++i) {
    const Argument& arg = recorded.args[i];
    const uint64_t slot = askedArgs_[i];
    switch (arg.kind) {
      case ArgKind::Int:
        if (slot != arg.value) {
          return false;
        }
        break;
      case ArgKind::Float:
        // A float takes the low 32 bits of its slot, so a set bit in the upper half is a mismatch
        // even where the float itself agrees.
        if ((slot >> 32) != 0 ||
            !floatsAgree(static_cast<uint32_t>(arg.value), static_cast<uint32_t>(slot))) {
          return false;
        }
        break;
      case ArgKind::Text:
        // A null pointer does not match even an empty recorded text, though liveText would give an
        // empty string for both.
        if (slot == 0 || liveText(slot) != arg.text) {
          return false;
        }
        break;
      case ArgKind::Memory: {
        if (slot == 0) {
          return false;
        }
        const auto* live = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(slot));
        std::size_t t = 0;
        for (std::size_t at = 0; at < arg.read.size(); ++at) {
          const std::size_t slotIndex = at / 8;
          // Addresses change from run to run, so a marked slot is compared by the text it points
          // to. With 24 bytes read and a mask of binary 10, bytes 8 to 15 are such a pointer, and
          // bytes 0 to 7 and 16 to 23 are compared one by one. The mask covers 32 slots, and a
          // slot must lie wholly within the bytes read.
          const bool textSlot = slotIndex < 32 && (arg.textSlots >> slotIndex & 1u) != 0 &&
                                slotIndex * 8 + 8 <= arg.read.size();
          if (textSlot) {
            // The whole pointer is handled at its first byte; the other seven are skipped. The
            // copy through memcpy avoids assuming that the plug-in's memory is aligned for a
            // 64-bit read.
            if (at % 8 == 0) {
              uint64_t pointer = 0;
              std::memcpy(&pointer, live + at, 8);
              if (pointer == 0 || t >= arg.texts.size() || liveText(pointer) != arg.texts[t]) {
                return false;
              }
              ++t;
            }
            continue;
          }
          if (live[at] != static_cast<uint8_t>(arg.read[at])) {
            return false;
          }
        }
        break;
      }
    }
  }
  return true;
}

std::string ReplayHost::describeAsked(const Call* recorded) const {
  std::string out = nativeName(askedHash_) + "(";
  // The recorded kinds can explain the live slots only for the same native with the same number of
  // arguments. Otherwise each slot is shown as a plain integer, and no pointer is followed.
  const bool shaped = recorded != nullptr && recorded->hash == askedHash_ &&
                      recorded->args.size() == askedArgs_.size();
  for (std::size_t i = 0; i < askedArgs_.size(); ++i) {
    out += i == 0 ? "" : ", ";
    const uint64_t slot = askedArgs_[i];
    if (!shaped) {
      out += intText(slot);
      continue;
    }
    const Argument& arg = recorded->args[i];
    if (arg.kind == ArgKind::Float) {
      out += (slot >> 32) == 0 ? floatText(static_cast<uint32_t>(slot)) : hex(slot);
    } else if (arg.kind == ArgKind::Text) {
      out += slot == 0 ? "null" : quotedText(liveText(slot));
    } else if (arg.kind == ArgKind::Memory) {
      if (slot == 0) {
        out += "null";
        continue;
      }
      // The recorded argument serves as a template for which slots are texts, with its contents
      // replaced by what the memory holds now.
      Argument live = arg;
      live.read.assign(reinterpret_cast<const char*>(static_cast<uintptr_t>(slot)),
                       arg.read.size());
      std::size_t t = 0;
      for (uint32_t bits = arg.textSlots; bits != 0; bits &= bits - 1, ++t) {
        const unsigned index = static_cast<unsigned>(std::countr_zero(bits));
        uint64_t pointer = 0;
        std::memcpy(&pointer, live.read.data() + index * 8, 8);
        if (t < live.texts.size()) {
          live.texts[t] = pointer == 0 ? "(null)" : liveText(pointer);
        }
        // Blanks the address once its text has been taken, so a value that differs in each run
        // does not stand out in the hex as if it were the mismatch.
        std::memset(live.read.data() + index * 8, 0, 8);
      }
      // The call was never answered, so nothing has been written through the pointer.
      live.written.clear();
      out += describeArgument(live);
    } else {
      out += intText(slot);
    }
  }
  return out + ")";
}

uint64_t* ReplayHost::nativeCall() {
  // Zeroing first gives the answer for everything that sets no slot: no result, a null text, and a
  // call after the replay has stopped.
  std::memset(resultSlots_, 0, sizeof resultSlots_);
  if (stopped()) {
    return resultSlots_;
  }
  // Counted before the comparison, so a divergence reports the number of the failing call itself.
  ++callInTick_;
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return resultSlots_;
  }
  if (next->kind != EventKind::Call) {
    diverge(describeEvent(*next), describeAsked(nullptr));
    return resultSlots_;
  }
  const Call& recorded = next->call;
  if (!matches(recorded)) {
    diverge(describeCall(recorded), describeAsked(&recorded));
    return resultSlots_;
  }
  // What the game wrote through the pointers, then its answer.
  for (std::size_t i = 0; i < recorded.args.size(); ++i) {
    const Argument& arg = recorded.args[i];
    if (arg.kind == ArgKind::Memory && !arg.written.empty()) {
      // Done only after matches has passed, because the same memory may hold input that would be
      // overwritten before it was compared.
      std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(askedArgs_[i])),
                  arg.written.data(), arg.written.size());
    }
  }
  const Result& answer = recorded.result;
  switch (answer.kind) {
    case ResultKind::Word32:
    case ResultKind::Word64:
    case ResultKind::Float:
      resultSlots_[0] = answer.words[0];
      break;
    case ResultKind::Vector:
      for (int k = 0; k < 3; ++k) {
        resultSlots_[k] = answer.words[k];
      }
      break;
    case ResultKind::Text:
      texts_.push_back(answer.text);
      resultSlots_[0] = reinterpret_cast<uintptr_t>(texts_.back().c_str());
      break;
    case ResultKind::None:
    case ResultKind::NullText:
      break;
  }
  ++result_.calls;
  // Has to come before consume: recorded refers into the lookahead, which consume refills.
  remember(recorded);
  consume(*next);
  return resultSlots_;
}

// Ends a tick. A matching wait is consumed, the tick's state is reset and control goes back to
// run, which resumes the fiber here. The observer sees the wait under the number of the tick it
// closes, as the count rises after consume.
void ReplayHost::scriptWait(uint32_t ms) {
  if (stopped()) {
    halt();
    return;
  }
  // Only the script fiber can be suspended, so a wait from elsewhere, such as during attach, has
  // no place in the replay.
  if (fiber_ == nullptr || !fiber_->inside()) {
    diverge("(a wait of the script)", "scriptWait off the script fiber");
    return;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return;
  }
  if (next->kind != EventKind::Wait || next->waitMs != ms) {
    diverge(describeEvent(*next), "scriptWait(" + std::to_string(ms) + ")");
    return;
  }
  consume(*next);
  ++result_.ticks;
  callInTick_ = 0;
  // Text pointers handed out in this tick stop being valid here.
  texts_.clear();
  fiber_->yield();
  // Resumed: the keyboard-handler calls the script took after this wait
  // reach the handler first, as the host had called it meanwhile.
  while (!stopped()) {
    const Event* key = peek();
    if (key == nullptr || key->kind != EventKind::Keyboard) {
      break;
    }
    // A copy, for consume replaces the event. It must be consumed before the handler runs, because
    // host calls made by the handler are matched against the events after it. With no handler
    // registered the event is still used up.
    const KeyboardCall k = key->keyboard;
    consume(*key);
    if (keyboardHandler_ != nullptr) {
      keyboardHandler_(k.key, static_cast<uint16_t>(k.repeats), static_cast<uint8_t>(k.scanCode),
                       k.isExtended, k.isWithAlt, k.wasDownBefore, k.isUpNow);
    }
  }
}

EventKind queryKind(int query) {
  return query == 0   ? EventKind::FileRead
         : query == 1 ? EventKind::FileExists
                      : EventKind::FolderExists;
}

// First half of a file query: it checks the question and puts the disk in the recorded state, but
// leaves the event as the lookahead. The plug-in then looks at the real file, and fileReadEnded or
// fileQuestionAnswered compares what it found and consumes the event.
void ReplayHost::fileQueryStarting(int query, const char* path) {
  if (stopped()) {
    return;
  }
  const Event* next = peek();
  const EventKind wanted = queryKind(query);
  const std::string asked = std::string(query == 0   ? "a read of "
                                        : query == 1 ? "whether there is "
                                                     : "whether there is a folder ") +
                            quotedText(path);
  if (next == nullptr) {
    ended();
    return;
  }
  if (next->kind != wanted || next->path != path) {
    diverge(describeEvent(*next), asked);
    return;
  }
  // The file as the recording found it.
  if (wanted == EventKind::FileRead) {
    if (next->outcome == FileOutcome::NotOpened) {
      removeFile(next->path);
    } else {
      writeFile(next->path, next->bytes);
    }
  } else if (wanted == EventKind::FolderExists) {
    std::error_code ignored;
    if (next->exists) {
      fs::create_directories(next->path, ignored);
    } else if (fs::is_directory(next->path, ignored)) {
      fs::remove(next->path, ignored);  // only an empty one
    }
  } else if (!next->exists) {
    removeFile(next->path);
  } else {
    std::error_code ignored;
    // A yes tells nothing of the contents, so whatever already stands there is kept, and an empty
    // file is made only where there is nothing.
    if (!fs::exists(fs::symlink_status(next->path, ignored))) {
      writeFile(next->path, "");
    }
  }
}

void ReplayHost::fileReadEnded(const char* path, int outcome, std::string_view bytes) {
  if (stopped()) {
    return;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return;
  }
  if (next->kind != EventKind::FileRead || next->path != path ||
      static_cast<int>(next->outcome) != outcome || next->bytes != bytes) {
    Event asked;
    asked.kind = EventKind::FileRead;
    asked.path = path;
    asked.outcome = static_cast<FileOutcome>(outcome);
    asked.bytes = std::string(bytes);
    diverge(describeEvent(*next), describeEvent(asked));
    return;
  }
  consume(*next);
}

void ReplayHost::fileQuestionAnswered(int query, const char* path, bool yes) {
  if (stopped()) {
    return;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return;
  }
  const EventKind wanted = queryKind(query);
  if (next->kind != wanted || next->path != path || next->exists != yes) {
    Event asked;
    asked.kind = wanted;
    asked.path = path;
    asked.exists = yes;
    diverge(describeEvent(*next), describeEvent(asked));
    return;
  }
  consume(*next);
}

// A change that failed in the session is not made: it fails again with the
// same outcome. One that was made is made again, and must go alike.
int ReplayHost::fileChangeStarting(int change, const char* path, const char* from) {
  if (stopped()) {
    // Any answer but -1 is an outcome to report without touching the files, so after a stop no
    // further change is made.
    return 1;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return 1;
  }
  if (next->kind != EventKind::FileChange || static_cast<int>(next->change) != change ||
      next->path != path || next->from != from) {
    // The number comes from the plug-in, so its range is checked before it is turned into a
    // FileChange.
    diverge(describeEvent(*next), change >= 0 && change <= bm::replay::kLastFileChange
                                      ? changeText(static_cast<FileChange>(change), path, from)
                                      : "a change of the files");
    return 1;
  }
  // Recorded success becomes -1, telling the plug-in to make the change; a recorded failure of 2
  // comes back as 2. The event is not consumed until fileChangeEnded.
  return next->changeOutcome == 0 ? -1 : next->changeOutcome;
}

void ReplayHost::fileChangeEnded(int change, const char* path, const char* from, int outcome) {
  if (stopped()) {
    return;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return;
  }
  if (next->kind != EventKind::FileChange || static_cast<int>(next->change) != change ||
      next->path != path || next->from != from || next->changeOutcome != outcome) {
    Event asked = *next;
    asked.changeOutcome = static_cast<uint8_t>(outcome);
    diverge(describeEvent(*next), describeEvent(asked));
    return;
  }
  consume(*next);
}

// Consuming the request also clears the queued flag, which lets consume queue a request that
// follows directly.
void ReplayHost::requestTaken(uint32_t kind, int32_t entity) {
  if (stopped()) {
    return;
  }
  const Event* next = peek();
  if (next == nullptr) {
    ended();
    return;
  }
  if (next->kind != EventKind::Request || next->requestKind != kind ||
      next->requestEntity != entity) {
    Event asked;
    asked.kind = EventKind::Request;
    asked.requestKind = kind;
    asked.requestEntity = entity;
    diverge(describeEvent(*next), describeEvent(asked));
    return;
  }
  consume(*next);
}

// Each file as the session's first look at it found it.
bool ReplayHost::layOutFirstFiles() {
  std::map<std::string, bool> seen;
  for (const RecordingFile& file : files_) {
    // Separate readers go through the whole session here, so those run replays from stay at their
    // first event.
    Reader reader;
    std::string problem;
    if (!reader.open(file.bytes, problem)) {
      result_.problem = file.name + ": " + problem;
      return false;
    }
    Event event;
    while (reader.next(event)) {
      if (event.kind != EventKind::FileRead && event.kind != EventKind::FileExists &&
          event.kind != EventKind::FolderExists && event.kind != EventKind::FileChange) {
        continue;
      }
      if (!insideGameFolder(event.path)) {
        result_.problem =
            file.name + ": it names a file outside the game folder: " + quotedText(event.path);
        return false;
      }
      if (event.kind == EventKind::FileChange) {
        // Both paths are the game folder's; what the session found there
        // comes from its reads and questions.
        if (!insideGameFolder(event.path) ||
            (!event.from.empty() && !insideGameFolder(event.from))) {
          result_.problem = file.name + ": it names a file outside the game folder: " +
                            quotedText(insideGameFolder(event.path) ? event.from : event.path);
          return false;
        }
        continue;
      }
      // The path is noted even when the session found nothing there. A file missing at first and
      // read later is therefore not laid out too early; fileQueryStarting provides it when its
      // read comes up.
      if (!seen.emplace(event.path, true).second) {
        continue;
      }
      if (event.kind == EventKind::FileRead && event.outcome != FileOutcome::NotOpened) {
        writeFile(event.path, event.bytes);
      } else if (event.kind == EventKind::FileExists && event.exists) {
        writeFile(event.path, "");
      } else if (event.kind == EventKind::FolderExists && event.exists) {
        std::error_code ignored;
        fs::create_directories(event.path, ignored);
      }
    }
  }
  return true;
}

// Needs at least one file, which replaySession ensures. The order matters: all files must open
// before the plug-in is touched, the first files must lie ready before it attaches, and the
// override must be in place by then so that host calls made during the attach are checked.
ReplayResult ReplayHost::run() {
  result_.version = files_.front().header.version;
  for (const RecordingFile& file : files_) {
    Reader reader;
    std::string problem;
    if (!reader.open(file.bytes, problem)) {
      result_.problem = file.name + ": " + problem;
      return result_;
    }
    readers_.push_back(std::move(reader));
  }
  const GameFolder folder;
  if (!layOutFirstFiles()) {
    return result_;
  }
  setHostOverride(this);
  void* const module = reinterpret_cast<void*>(static_cast<uintptr_t>(0xB41D0000u));
  bm::onProcessAttach(module);
  while (!stopped()) {
    const Event* next = peek();
    if (next == nullptr) {
      break;
    }
    // Only peeked at: the unregistering made while the plug-in detaches is what consumes it,
    // through expectHost.
    if (next->kind == EventKind::Host && next->host == HostEvent::ScriptUnregister) {
      bm::onProcessDetach(module);
      continue;
    }
    // Only the end of an unload gets this far, as peek deals with the other ends.
    if (next->kind == EventKind::End) {
      consume(*next);
      break;
    }
    if (fiber_ == nullptr && scriptMain_ != nullptr) {
      fiber_ = std::make_unique<ScriptFiber>(scriptMain_);
    }
    // Events remain but no script is there to cause them, either because none was registered or
    // because its main function has returned.
    if (fiber_ == nullptr || fiber_->finished()) {
      diverge(describeEvent(*next), "nothing: the script has ended");
      break;
    }
    // Runs the script until a matched wait yields, the replay stops or the script ends.
    fiber_->resume();
  }
  setHostOverride(nullptr);
  if (fiber_ != nullptr && !fiber_->finished()) {
    // A script stopped inside a host call is never resumed; its stack is
    // kept to the process's end (never destroyed), so that what lives on it
    // stays reachable, not leaked.
    static auto* const stopped = new std::vector<std::unique_ptr<ScriptFiber>>();
    stopped->push_back(std::move(fiber_));
  }
  // By now this can only destroy a finished fiber, since an unfinished one was moved away above.
  fiber_.reset();
  return result_;
}

}  // namespace

std::string describeCall(const Call& call) {
  std::string out = nativeName(call.hash) + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    out += (i == 0 ? "" : ", ") + describeArgument(call.args[i]);
  }
  return out + ")" + describeResult(call.result);
}

// Where an override builds an event for what the plug-in asked, both sides of the divergence are
// worded here and can be compared directly.
std::string describeEvent(const Event& event) {
  switch (event.kind) {
    case EventKind::Call:
      return describeCall(event.call);
    case EventKind::Wait:
      return "scriptWait(" + std::to_string(event.waitMs) + ")";
    case EventKind::CalendarClock:
      return "a read of the calendar clock -> " + std::to_string(event.clock);
    case EventKind::MonotonicClock:
      return "a read of the monotonic clock -> " + std::to_string(event.clock);
    case EventKind::Keyboard:
      return "the keyboard handler with key " + std::to_string(event.keyboard.key);
    case EventKind::FileRead:
      return "a read of " + quotedText(event.path) + " -> " + outcomeName(event.outcome) + ", " +
             std::to_string(event.bytes.size()) + " bytes";
    case EventKind::FileExists:
      return "whether there is " + quotedText(event.path) + " -> " + (event.exists ? "yes" : "no");
    case EventKind::FolderExists:
      return "whether there is a folder " + quotedText(event.path) + " -> " +
             (event.exists ? "yes" : "no");
    case EventKind::FileChange:
      return changeText(event.change, event.path, event.from) + " -> " +
             changeOutcomeText(event.change, event.changeOutcome);
    case EventKind::Request:
      return "another script's request taken: " + requestText(event);
    case EventKind::Host:
      return hostEventName(event.host);
    case EventKind::End:
      return "the end of the recording";
  }
  return "?";
}

// A kind beyond the names is shown by number, so 1 gives "stay" and 9 gives "kind 9". The entity
// is added for Track alone.
std::string requestText(const Event& event) {
  static constexpr const char* kNames[] = {"follow", "stay", "call back", "track"};
  std::string text = event.requestKind < std::size(kNames)
                         ? std::string(kNames[event.requestKind])
                         : "kind " + std::to_string(event.requestKind);
  if (event.requestKind == static_cast<uint32_t>(bm::api::RequestKind::Track)) {
    text += " " + std::to_string(event.requestEntity);
  }
  return text;
}

// Starts from the session's last file and follows each header back to part 0, so given part 2 it
// reads 2, 1, 0 and returns them as 0, 1, 2. On failure problem says why, and files may hold the
// parts gathered so far.
bool sessionFiles(const fs::path& file, std::vector<RecordingFile>& files, std::string& problem) {
  files.clear();
  fs::path current = file;
  std::string expectedSession;
  uint64_t expectedPart = 0;
  for (bool last = true;; last = false) {
    RecordingFile recording;
    recording.name = current.filename().string();
    auto bytes = std::make_shared<std::string>();
    if (!readWholeFile(current.string(), *bytes)) {
      problem = last ? "cannot read " + current.string()
                     : recording.name + " cannot be read; " + files.front().name +
                           " goes on from it and needs it beside it";
      return false;
    }
    recording.bytes = bytes;
    Reader reader;
    if (!reader.open(recording.bytes, problem)) {
      problem = recording.name + ": " + problem;
      return false;
    }
    recording.header = reader.header();
    // The earlier file must belong to the same session and be exactly one part lower. As the part
    // number falls by one each time, the walk is bound to reach part 0 and cannot circle between
    // files.
    if (!last && (recording.header.session != expectedSession ||
                  recording.header.part + 1 != expectedPart)) {
      problem = recording.name + " is not the file " + files.front().name + " goes on from";
      return false;
    }
    // Inserting at the front keeps playing order, and makes files.front() the part that named the
    // file read next, which the messages above rely on.
    files.insert(files.begin(), recording);
    if (recording.header.part == 0) {
      return true;
    }
    // The header must give a bare file name, because the earlier part is looked for in the same
    // folder. An empty name is refused here too, by insideGameFolder.
    if (!insideGameFolder(recording.header.previous) ||
        recording.header.previous.find('/') != std::string::npos) {
      problem = recording.name + " names no file it goes on from";
      return false;
    }
    expectedSession = recording.header.session;
    expectedPart = recording.header.part;
    current = current.parent_path() / recording.header.previous;
  }
}

ReplayResult replaySession(const std::vector<RecordingFile>& files, const EventObserver& observer) {
  // run reads the version from the first file, so an empty list has to be turned away here.
  if (files.empty()) {
    ReplayResult nothing;
    nothing.problem = "no recording";
    return nothing;
  }
  ReplayHost host(files, observer);
  return host.run();
}

}  // namespace sim::replay
