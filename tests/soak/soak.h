// The plug-in played in a seeded random world for a long time: animals come,
// move, die and vanish, the companion among them; game and script events of
// every type arrive with random data and bogus handles, and so do other
// scripts' calls of the plug-in's functions; prompts are
// completed at random, the keyboard answers anything, models load late or
// never, placement fails, the player walks in and out of buildings, and the
// data files are removed or made unwritable between ticks. The run is cut
// into game sessions ("epochs"); each starts from the files the last one
// left, as the next start of the game would, with its tuning values and
// settings drawn afresh (numbers at the edges, NaN, words, ...).
//
// Checked as it runs: no sim fault (unknown native, wrong count, call out
// of order, a handle where the game would reject it), no exception caught
// by the tick guard (but a drawn setting's, reported once), Dog.dat always
// loading, no negative or -999 health, no maximum health of 0 and no core
// outside 0 to 100 handed to the game or saved, Dog.dat written at most once
// per drain interval beyond the saves of inputs, the log bounded, the game's
// live prompts and open task sequences bounded, the heap flat from one
// session to the next (at most 1 KB a session over a long run) and, where
// the plug-in is a library of its own, nothing of its own left on the heap
// by its unload.
//
// The same soak runs the plug-in linked into the Linux sim and the shipped
// Brindlemoor.asi loaded by the stand-in host under Wine.
#pragma once

#include <cstdint>
#include <string>

#include "brindlemoor_api.h"

namespace bm::soak {

// How each session gets its plug-in.
class Plugin {
 public:
  virtual ~Plugin() = default;
  // The library's process attach, into the game just made (the current one).
  virtual void attach() = 0;
  virtual void detach() = 0;
  // The record at the path loads as a data file.
  virtual bool recordLoads(const std::string& path) = 0;
  // Bytes of the plug-in's own heap blocks (made by its code, from its load
  // on) still there after its last unload; -1 where it is linked in.
  virtual long long leftByUnload() { return -1; }
  // The plug-in's functions for other scripts, while it is attached.
  virtual BrindlemoorApi api() = 0;
};

// Prints the seed, runs, prints the totals or the failure with the seed and
// tick; 0 when clean.
int run(uint64_t seed, long ticks, const std::string& dataDir, Plugin& plugin);

}  // namespace bm::soak
