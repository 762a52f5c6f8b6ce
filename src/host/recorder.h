// The flight recorder: every host call the plug-in makes (each native with
// its arguments, what the game read and wrote through pointers and what it
// answered, each wait, each clock read, each keyboard-handler call handed
// to the script, each file read and each question whether a file exists),
// written to a .replay file in the game folder so that the session can be
// played again exactly by brindlemoor_replay. docs/replay-format.md gives
// the file's layout.
//
// From process attach the recorder keeps what it records in memory, since
// the settings that say whether to record are read only at start-up; it
// then writes it into a new file, or drops it and stays off. Off, it costs
// one predictable branch per host call. Its buffers are made when the
// session begins; a steady tick allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/game_memory.h"
#include "host/replay_format.h"

namespace bm::recording {

namespace detail {
extern bool active;
}

// True while host calls are being recorded.
inline bool on() {
  return detail::active;
}

// What the typed call helper knows of a call: each argument's kind, two
// bits per argument from bit 0, and the kind of its result.
struct CallShape {
  uint64_t argKinds = 0;
  replay::ResultKind result = replay::ResultKind::None;
};

// Makes the native call through the host functions and records it, with
// the texts and memory its arguments point to; `memory[i]` describes
// argument i when it is of kind Memory. Returns the result slots.
const uint64_t* call(uint64_t hash, const uint64_t* slots, std::size_t count,
                     const GameMemory* const* memory, CallShape shape);

// The other host calls, recorded by the bindings as they make them.
void waitStarting(uint32_t ms);
void clockRead(bool calendar, int64_t value);
void keyboardCall(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                  int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);
void hostEvent(replay::HostEvent event);
void fileRead(const char* path, replay::FileOutcome outcome, std::string_view bytes);
void fileExists(const char* path, bool exists);

// --- the session, as the script's top drives it ---------------------------

// At process attach: records from now on, into memory.
void beginSession();
// True from beginSession until openFile or discard.
bool undecided();
// Writes what was kept into a new file of the game folder, named `name` or,
// when that exists, name with "-2" (and so on) before ".replay", and records
// into it from now on. False when no file could be created: recording
// stops.
bool openFile(std::string_view name);
// Stops recording and drops what was kept.
void discard();
// True while recording into a file.
bool recordingToFile();
// The name of the file being written, empty without one.
const std::string& fileName();
// Ends the current file (noting why and which file goes on) and goes on in
// a new one named as openFile names it. False when none could be created:
// recording stops.
bool nextFile(std::string_view name, replay::EndReason reason);
// Writes what is buffered as a chunk (the script main returns, say).
void flush();
// At unload: notes the end, writes the rest and closes the file.
void endSession();
// True when start-up read more than the recorder keeps in memory (a huge
// file): the session was not recorded. Cleared by beginSession.
bool startUpTooLarge();

// "Brindlemoor-YYYYMMDD-HHMMSS.replay" for a calendar time, in UTC so that a
// replay on another machine names it alike.
std::string recordingName(int64_t calendar);

}  // namespace bm::recording
