/*
 * Judges a finished session. Each check reads the SessionRecord and returns a Fact with a name, a
 * verdict and a line of evidence that is filled in on failure too. The checks sit in the kFacts
 * table: factNames lists it, and sessionFacts runs the entries that a script names, in the
 * script's order. The checks only read the record and share no other state, so one verdict does
 * not affect another.
 */
#include "sim/demo/facts.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sim::demo {
namespace {

// A feeding shows as the core rising within this long after the food went.
constexpr uint64_t kFedWithinMs = 20000;
constexpr float kTrackedWithin = 15.0f;
// "Most of each walk".
constexpr double kFollowShare = 0.75;

// Both ends count: food gone at 10000 ms accepts rises from 10000 to 30000. A rise is not used up,
// so one may answer for two meals.
bool coreRoseAfter(const SessionRecord& record, uint64_t timeMs) {
  return std::any_of(record.coreRises.begin(), record.coreRises.end(), [&](const CoreChange& c) {
    return c.timeMs >= timeMs && c.timeMs <= timeMs + kFedWithinMs;
  });
}

Fact bonded(const SessionRecord& record) {
  return {"bonded", record.bondedInGroupAndSaved,
          record.bondedInGroupAndSaved ? "in the player's group, saved in Dog.dat"
                                       : "never in the player's group with Dog.dat holding it"};
}

Fact following(const SessionRecord& record) {
  if (record.followedWalks.empty()) {
    return {"following", false, "no walk on which the dog was to follow"};
  }
  bool held = true;
  std::string seen;
  for (const FollowedWalk& walk : record.followedWalks) {
    // A walk without samples scores 0 and fails, instead of dividing by zero.
    const double share = walk.samples == 0 ? 0.0 : static_cast<double>(walk.near) / walk.samples;
    held = held && share >= kFollowShare;
    // The text rounds but the verdict does not: a share of 0.746 reads as 75% and still fails the
    // 0.75 limit.
    seen += (seen.empty() ? "" : "; ") + formatTime(walk.startMs) + ": " +
            std::to_string(static_cast<int>(share * 100.0 + 0.5)) + "% within " +
            oneDecimal(kFollowNear) + ", farthest " + oneDecimal(walk.farthest);
  }
  return {"following", held, seen};
}

Fact marked(const SessionRecord& record) {
  if (record.marks.empty()) {
    return {"marked", false, "the dog never barked beside a shot animal"};
  }
  const MarkReached& mark = record.marks.front();
  return {"marked", true,
          "barked " + oneDecimal(mark.distance) + " from the " + mark.animal + " at " +
              formatTime(mark.timeMs)};
}

Fact fedTwice(const SessionRecord& record) {
  const bool satchel = std::any_of(
      record.satchelRemovals.begin(), record.satchelRemovals.end(),
      [&](const SatchelRemoval& removal) { return coreRoseAfter(record, removal.timeMs); });
  // The window opens 5 seconds before the recorded meal: one at 12000 ms accepts rises from 7000
  // to 27000. The times are unsigned, so an early meal is clamped to 0 rather than wrapping round
  // to a huge number.
  const bool carcass = std::any_of(
      record.carcassMealsMs.begin(), record.carcassMealsMs.end(),
      [&](uint64_t timeMs) { return coreRoseAfter(record, timeMs > 5000 ? timeMs - 5000 : 0); });
  std::string rises;
  for (const CoreChange& change : record.coreRises) {
    rises += (rises.empty() ? "" : ", ") + std::to_string(change.from) + " to " +
             std::to_string(change.to);
  }
  return {"fed twice", satchel && carcass,
          std::string("satchel item eaten ") + (satchel ? "yes" : "no") + ", carcass eaten " +
              (carcass ? "yes" : "no") + "; core rose " + (rises.empty() ? "never" : rises)};
}

Fact tracked(const SessionRecord& record) {
  // A negative distance marks tracking that never began, and must not pass as being close.
  const bool held = record.trackingClosest >= 0.0f && record.trackingClosest <= kTrackedWithin;
  return {"tracked to within 15", held,
          record.trackingClosest < 0.0f ? "tracking never began"
                                        : "closest " + oneDecimal(record.trackingClosest)};
}

Fact renamedSafely(const SessionRecord& record) {
  if (record.namesBeforeRestart.empty()) {
    return {"renamed safely", false, "no restart after a rename"};
  }
  const std::string& name = record.namesBeforeRestart.front();
  // Read without its own check: the record must hold a dog file whenever it holds a name from
  // before a restart.
  const std::string& dogFile = record.dogFilesAtRestart.front();
  // The name must fill a whole line, after a line break or at the very start of the file. The
  // closing line break keeps "Rex" from matching a saved "Rexy".
  const bool saved = dogFile.find("\nname=" + name + "\n") != std::string::npos ||
                     dogFile.rfind("name=" + name + "\n", 0) == 0;
  const bool corrupted = std::any_of(
      record.log.begin(), record.log.end(),
      [](const std::string& l) { return l.find("is corruped at line") != std::string::npos; });
  // The saved line splits key from value with '=', so a name containing that character fails.
  const bool held = !name.empty() && name.find('=') == std::string::npos && saved && !corrupted;
  return {"renamed safely", held,
          "shown '" + name + "', " + (saved ? "in Dog.dat" : "not in Dog.dat") +
              (corrupted ? ", a data file broke" : ", Dog.dat loaded again")};
}

Fact restored(const SessionRecord& record) {
  const bool held = !record.namesAfterRestart.empty() && !record.namesBeforeRestart.empty() &&
                    !record.namesBeforeRestart.front().empty() &&
                    record.namesAfterRestart.front() == record.namesBeforeRestart.front();
  return {"restored by name", held,
          record.namesAfterRestart.empty()
              ? "no companion after a restart"
              : "after the restart: '" + record.namesAfterRestart.front() + "'"};
}

Fact dismissed(const SessionRecord& record) {
  const auto dog = record.finalFiles.find("Brindlemoor/Dog.dat");
  // A missing file fails too; the file has to be there and hold no "model=" anywhere.
  const bool forgotten =
      dog != record.finalFiles.end() && dog->second.find("model=") == std::string::npos;
  // Without hadCompanion, a session that never had a dog would pass as a dismissal.
  const bool letGo =
      record.hadCompanion && !record.lastCompanionInGroup && !record.lastCompanionMarked;
  return {"dismissed", forgotten && letGo,
          std::string(letGo ? "out of the group, unmarked" : "still a companion") + "; " +
              (forgotten ? "Dog.dat holds no companion" : "Dog.dat still holds one")};
}

// Level 2 shows as the living dog's maximum health going up and Dog.dat
// holding the level when the game quit.
Fact bondLevel2(const SessionRecord& record) {
  const bool saved =
      std::any_of(record.dogFilesAtRestart.begin(), record.dogFilesAtRestart.end(),
                  [](const std::string& file) {
                    // The line break put in front lets the search match on the file's first line
                    // as well, and the one at the end rules out a level such as 20.
                    return ("\n" + file).find("\nbonding_level=2\n") != std::string::npos;
                  });
  if (record.maxHealthRises.empty()) {
    return {"bond level 2 reached", false, "the dog's maximum health never rose"};
  }
  const MaxHealthRise& rise = record.maxHealthRises.front();
  return {"bond level 2 reached", saved,
          "maximum health " + std::to_string(rise.from) + " to " + std::to_string(rise.to) +
              " at " + formatTime(rise.timeMs) + "; " +
              (saved ? "Dog.dat held bonding_level=2" : "no Dog.dat with bonding_level=2")};
}

Fact ambushFoughtOff(const SessionRecord& record) {
  if (record.fighters.empty()) {
    return {"ambush fought off", false, "nobody fought the player"};
  }
  bool held = record.backAfterFightMs.has_value();
  std::string seen;
  for (const Fighter& fighter : record.fighters) {
    // One fighter who was never attacked, or is still fighting, fails the whole fact.
    held = held && fighter.attacked && (fighter.dead || fighter.fled);
    seen += (seen.empty() ? "" : ", ") + fighter.name + " " +
            (fighter.attacked ? "attacked" : "never attacked") + " and " +
            (fighter.dead   ? "dead"
             : fighter.fled ? "fled"
                            : "still fighting");
  }
  seen += record.backAfterFightMs
              ? "; the dog back in the player's group at " + formatTime(*record.backAfterFightMs)
              : "; the dog never back in the player's group";
  return {"ambush fought off", held, seen};
}

struct FactCheck {
  const char* name;
  Fact (*check)(const SessionRecord&);
};

// The names here are what scripts are matched against, and each should equal the name its check
// returns. The row order is the order factNames gives.
constexpr FactCheck kFacts[] = {
    {"bonded", bonded},
    {"following", following},
    {"marked", marked},
    {"fed twice", fedTwice},
    {"tracked to within 15", tracked},
    {"renamed safely", renamedSafely},
    {"restored by name", restored},
    {"bond level 2 reached", bondLevel2},
    {"ambush fought off", ambushFoughtOff},
    {"dismissed", dismissed},
};

}  // namespace

const std::vector<std::string>& factNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const FactCheck& fact : kFacts) {
      all.emplace_back(fact.name);
    }
    return all;
  }();
  return names;
}

std::vector<Fact> sessionFacts(const SessionScript& script, const SessionRecord& record) {
  std::vector<Fact> facts;
  for (const std::string& name : script.facts) {
    for (const FactCheck& fact : kFacts) {
      // A script name that matches no row adds no fact, so the result can be shorter than the
      // script's list.
      if (name == fact.name) {
        facts.push_back(fact.check(record));
      }
    }
  }
  return facts;
}

}  // namespace sim::demo
