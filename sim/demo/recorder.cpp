/*
 * Turns a running session into a SessionRecord by polling: each observe() compares the world with
 * what the last pass saw and adds timeline lines, path points and outcomes for the differences.
 * The caller attaches a game with begin(), reports shots, walks, fighters and the tracking target
 * as they come, calls beforeRestart() while the old game is still attached and finish() at the
 * end. Handles, list positions and last-seen values belong to one game and are reset by begin(),
 * while the record and the session time run on over restarts.
 */
#include "sim/demo/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "brindlemoor_api.h"
#include "sim/joaat.h"
#include "sim/world.h"

namespace sim::demo {
namespace {

constexpr const char* kCompanionValue = BRINDLEMOOR_COMPANION_VALUE;
constexpr const char* kHealthCoreValue = BRINDLEMOOR_HEALTH_CORE_VALUE;
constexpr uint64_t kPathSampleMs = 1000;
// The dog counts as at a marked animal when it barks this close to it.
constexpr float kAtAnimal = 3.0f;

std::string at(const Position& p) {
  return "(" + oneDecimal(p.x) + ", " + oneDecimal(p.y) + ")";
}

// Names the game's hashes back for the timeline.
const std::map<uint32_t, std::string>& knownNames() {
  // joaat cannot simply be reversed, so the names are hashed once, on first use, into a lookup
  // from hash to name. A scenario that is not listed here shows as its number in the timeline.
  static const std::map<uint32_t, std::string> names = [] {
    std::map<uint32_t, std::string> table;
    for (const char* name :
         {"WORLD_ANIMAL_DOG_BARKING_GROUND", "WORLD_ANIMAL_DOG_BARKING_UP",
          "WORLD_ANIMAL_DOG_BARK_GROWL", "WORLD_ANIMAL_DOG_BEGGING", "WORLD_ANIMAL_DOG_SITTING",
          "WORLD_ANIMAL_DOG_SNIFFING_GROUND", "WORLD_ANIMAL_DOG_EATING_GROUND"}) {
      table[joaat(name)] = name;
    }
    return table;
  }();
  return names;
}

}  // namespace

Recorder::Recorder(SessionRecord& record, bool trace,
                   std::function<void(const TimelineLine&)> onLine)
    : record_(record), trace_(trace), onLine_(std::move(onLine)) {}

// Session time: with an offset of 60000 and a game clock at 2500 this gives 62500. Before the
// first begin() it is the offset alone.
uint64_t Recorder::now() const {
  return offsetMs_ + (session_ != nullptr ? session_->game().gameTimeMs() : 0);
}

void Recorder::line(LineKind kind, std::string text) {
  TimelineLine entry{now(), kind, std::move(text)};
  if (onLine_) {
    // The listener gets the entry before it is moved into the timeline; the other way round it
    // would see an emptied text.
    onLine_(entry);
  }
  record_.timeline.push_back(std::move(entry));
}

void Recorder::begin(PluginSession& session, uint64_t offsetMs) {
  // Has to be read before session_ is replaced: a session already attached means this is a
  // restart, and the next companion found is then taken as the restored one.
  const bool restarted = session_ != nullptr;
  session_ = &session;
  offsetMs_ = offsetMs;
  names_.clear();
  logSeen_ = helpSeen_ = notificationsSeen_ = teleportsSeen_ = 0;
  logSize_ = 0;
  promptStates_.clear();
  companion_ = 0;
  companionName_.clear();
  lastOrder_.reset();
  tracking_ = false;
  trackTarget_ = 0;
  walk_.reset();
  toMark_.clear();
  lastCore_ = -1;
  lastMaxHealth_ = -1;
  fighters_.clear();
  satchel_.clear();
  mealsSeen_.clear();
  awaitingRestoredName_ = restarted;
}

// Comes before begin(), which would drop an open walk unsaved and forget the companion. Both lists
// get one entry per call, empty without a companion or a Dog.dat, so that their positions match.
void Recorder::beforeRestart() {
  walkEnded();
  std::string name;
  if (companion_ != 0) {
    name = world().entities.get(companion_).promptName;
  }
  record_.namesBeforeRestart.push_back(name);
  const bool saved = session_->folder().exists("Brindlemoor/Dog.dat");
  record_.dogFilesAtRestart.push_back(saved ? session_->folder().readFile("Brindlemoor/Dog.dat")
                                            : std::string());
}

void Recorder::named(int32_t entity, const std::string& name) {
  names_[entity] = name;
}

// Prefers the companion's current shown name to the one given through named(), and falls back on
// the handle: 26 becomes "ped 0x1A".
std::string Recorder::nameOf(int32_t entity) const {
  if (entity == kPlayerPedHandle) {
    return "the player";
  }
  if (entity == companion_ && !companionName_.empty()) {
    return companionName_;
  }
  const auto found = names_.find(entity);
  if (found != names_.end()) {
    return found->second;
  }
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "ped 0x%X", static_cast<unsigned>(entity));
  return buffer;
}

void Recorder::walkStarted(bool dogFollows) {
  walkEnded();
  if (dogFollows) {
    walk_ = FollowedWalk{now(), 0, 0, 0.0f};
  }
}

void Recorder::walkEnded() {
  if (walk_) {
    record_.followedWalks.push_back(*walk_);
    walk_.reset();
  }
}

void Recorder::shot(int32_t animal, const std::string& mark) {
  marker(mark, nameOf(animal), animal);
  if (mark == "marked") {
    toMark_.emplace_back(animal, nameOf(animal));
  }
}

void Recorder::trackingTarget(int32_t target) {
  trackTarget_ = target;
  marker("target", nameOf(target), target);
}

void Recorder::marker(const std::string& kind, const std::string& label, int32_t entity) {
  if (kind.empty()) {
    return;
  }
  const Position& p = world().entities.get(entity).position;
  record_.markers.push_back({kind, label, {p.x, p.y}});
}

void Recorder::hud(const std::string& name) {
  HudSnapshot snapshot{name, now(), world().hud.drawnIn(world().frame), -1};
  if (companion_ != 0) {
    const auto& values = world().entities.get(companion_).values;
    const auto core = values.find(kHealthCoreValue);
    snapshot.core = core == values.end() ? -1 : core->second;
  }
  line(LineKind::World, "HUD '" + snapshot.name + "': " + std::to_string(snapshot.sprites.size()) +
                            " sprites drawn");
  record_.huds.push_back(std::move(snapshot));
}

void Recorder::observe() {
  if (trace_) {
    observeTrace();
  }
  // The order matters. The log comes first because it can switch tracking on, which
  // observeOrders() and samplePaths() read; observeCompanion() then settles companion_ and opens
  // its path before the passes that use them.
  observeMessages();
  observeCompanion();
  observePrompts();
  observeOrders();
  observeOutcomes();
  observeFights();
  samplePaths();
}

void Recorder::fighter(int32_t entity, const std::string& name) {
  // The index is that of the entry pushed next, so it is taken before the push. It is an index and
  // not a pointer, since the vector may move its elements as it grows.
  fighters_.emplace_back(entity, record_.fighters.size());
  record_.fighters.push_back(Fighter{name});
}

void Recorder::observeFights() {
  if (companion_ != 0) {
    const Entity& dog = world().entities.get(companion_);
    // A last value of -1 means no reading yet, so the first one only sets the level to compare
    // with; 100 followed by 120 is then a rise.
    if (lastMaxHealth_ >= 0 && dog.maxHealth > lastMaxHealth_) {
      record_.maxHealthRises.push_back({now(), lastMaxHealth_, dog.maxHealth});
      line(LineKind::World, "the dog's maximum health: " + std::to_string(lastMaxHealth_) + " to " +
                                std::to_string(dog.maxHealth));
    }
    lastMaxHealth_ = dog.maxHealth;
  } else {
    lastMaxHealth_ = -1;
  }
  if (fighters_.empty()) {
    return;
  }
  const PedActivity* orders = companion_ != 0 ? world().activity.activityOf(companion_) : nullptr;
  const int32_t attacked = orders != nullptr && orders->order && orders->order->kind == "combat"
                               ? orders->order->target
                               : 0;
  bool allOut = true;
  for (const auto& [entity, index] : fighters_) {
    Fighter& fighter = record_.fighters[index];
    const Entity& ped = world().entities.get(entity);
    // Having been attacked sticks, while dead and fled are taken afresh on each pass: one who
    // flees and is then killed ends as dead, not fled.
    fighter.attacked = fighter.attacked || attacked == entity;
    if (ped.dead && !fighter.dead) {
      line(LineKind::World, fighter.name + " is dead");
    } else if (ped.fleeing && !fighter.fled) {
      line(LineKind::World, fighter.name + " gives up and flees");
    }
    fighter.dead = ped.dead;
    fighter.fled = ped.fleeing && !ped.dead;
    allOut = allOut && !ped.inCombat;
  }
  // Kept once, at the first pass with no fighter in combat, no attack ordered and the dog in the
  // player's group. Group 0 is left out below, or two peds without a group would count as
  // together.
  if (allOut && !record_.backAfterFightMs && companion_ != 0 && attacked == 0) {
    const Entity& dog = world().entities.get(companion_);
    if (dog.group != 0 && dog.group == world().entities.player().group) {
      record_.backAfterFightMs = now();
    }
  }
}

void Recorder::observeTrace() {
  for (const TracedCall& call : session_->game().trace()) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "0x%016llX", static_cast<unsigned long long>(call.hash));
    std::string text = hash;
    if (const NativeEntry* entry = session_->game().natives().find(call.hash)) {
      text += " " + entry->name;
    }
    text += "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      char arg[24];
      std::snprintf(arg, sizeof arg, "%s0x%llX", i == 0 ? "" : ", ",
                    static_cast<unsigned long long>(call.args[i]));
      text += arg;
    }
    text += ")";
    line(LineKind::Native, text);
  }
  session_->game().clearTrace();
}

void Recorder::observeMessages() {
  // The log is read again only once it grew.
  std::error_code error;
  const auto size =
      std::filesystem::file_size(session_->folder().root() / "Brindlemoor.log", error);
  // A log that cannot be sized, such as one not yet created, is skipped and tried again on the
  // next pass.
  if (!error && size != logSize_) {
    logSize_ = size;
    readLog();
  }
  const UiState& ui = world().ui;
  for (; helpSeen_ < ui.helpTexts.size(); ++helpSeen_) {
    line(LineKind::Help, ui.helpTexts[helpSeen_].text);
  }
  for (; notificationsSeen_ < ui.notifications.size(); ++notificationsSeen_) {
    line(LineKind::Notification, ui.notifications[notificationsSeen_].text);
  }
}

// Fetches all messages but handles only those past logSeen_. Besides filling the timeline,
// messages steer the recorder: a finished save prompts the bonded check, and the tracking message
// turns tracking_ on until the next begin().
void Recorder::readLog() {
  const std::vector<std::string> log = session_->logMessages();
  for (; logSeen_ < log.size(); ++logSeen_) {
    const std::string& message = log[logSeen_];
    record_.log.push_back(message);
    // Saves are in the log file; the timeline leaves them out.
    if (message.rfind("saving ", 0) != 0 && message != "file saved.") {
      line(LineKind::Log, message);
    }
    if (message == "file saved.") {
      checkBonded();
    }
    if (message == "TutorialFlags didn't load properly, continuing anyway." &&
        record_.restarts == 0) {
      line(LineKind::Note,
           "(normal on a first start: TutorialFlags.dat is written once the first hint has "
           "been shown)");
    }
    if (message == "tracking task triggered") {
      tracking_ = true;
    }
  }
}

// The first companion is bonded once it is in the player's group and
// Dog.dat holds it.
void Recorder::checkBonded() {
  // Once true it stays true, and only the game before any restart counts, so a dog restored later
  // cannot set it.
  if (record_.bondedInGroupAndSaved || companion_ == 0 || record_.restarts > 0) {
    return;
  }
  const int32_t group = world().entities.get(companion_).group;
  if (group == 0 || group != world().entities.player().group ||
      !session_->folder().exists("Brindlemoor/Dog.dat")) {
    return;
  }
  const std::string dogFile = session_->folder().readFile("Brindlemoor/Dog.dat");
  record_.bondedInGroupAndSaved = dogFile.find("model=") != std::string::npos;
}

void Recorder::observeCompanion() {
  // The companion is the living entity whose companion value is 1; should several have it, the
  // last in the list is taken.
  int32_t found = 0;
  for (const Entity& entity : world().entities.all()) {
    const auto value = entity.values.find(kCompanionValue);
    if (entity.exists && !entity.dead && value != entity.values.end() && value->second == 1) {
      found = entity.handle;
    }
  }
  if (found != 0) {
    companionName_ = world().entities.get(found).promptName;
  }
  if (found == companion_) {
    return;
  }
  companion_ = found;
  // A new ped must not be compared with the order or health core of the one before.
  lastOrder_.reset();
  lastCore_ = -1;
  if (found == 0) {
    line(LineKind::World, "no companion");
    return;
  }
  // Kept when the companion is lost, unlike companion_, because finish() asks about the last one.
  lastCompanion_ = found;
  record_.hadCompanion = true;
  record_.dogPaths.emplace_back();
  // Moves logged before this ped was noticed are skipped, so they do not show as jumps in its
  // path.
  teleportsSeen_ = world().companion.teleports.size();
  const Entity& dog = world().entities.get(found);
  line(LineKind::World, "companion: " + nameOf(found) + " at " + at(dog.position));
  // The first companion seen after a restart counts as the restored dog: its name goes to the
  // record and it gets no bonded marker. That marker is for the session's first companion alone.
  if (awaitingRestoredName_) {
    record_.namesAfterRestart.push_back(dog.promptName);
    awaitingRestoredName_ = false;
  } else if (record_.dogPaths.size() == 1) {
    marker("bonded", "bonded", found);
  }
  checkBonded();
}

void Recorder::observePrompts() {
  std::string changes;
  for (const SimPrompt& prompt : world().prompts.prompts) {
    if (!prompt.registrationEnded) {
      continue;
    }
    const bool usable =
        prompt.visible && prompt.enabled && world().prompts.deleted.count(prompt.handle) == 0;
    const bool shownOnly = prompt.visible && !prompt.enabled;
    // 2 is usable, 1 shown but disabled, 0 gone, and an unseen prompt counts as 0, so a hidden one
    // adds nothing. The changes of one pass share a line: going from 0 to 2 adds "+ " and the
    // label, 2 to 1 "~ ", 1 to 0 "- ".
    const int state = usable ? 2 : (shownOnly ? 1 : 0);
    const auto seen = promptStates_.find(prompt.handle);
    const int before = seen == promptStates_.end() ? 0 : seen->second;
    if (state != before) {
      changes += changes.empty() ? "" : ", ";
      changes += (state == 2 ? "+ " : (state == 1 ? "~ " : "- ")) + prompt.label;
    }
    promptStates_[prompt.handle] = state;
  }
  if (!changes.empty()) {
    line(LineKind::Prompt, changes);
  }
}

// Stores one task as an order and appends it to text, so the steps of a sequence read as one line,
// such as "goTo to (3.0, 4.5) > scenario WORLD_ANIMAL_DOG_SITTING".
void Recorder::addOrder(const PedTask& task, std::string& text) {
  DogOrder order;
  order.timeMs = now();
  order.kind = task.kind;
  order.target = task.target;
  std::string part = task.kind;
  if (task.move && !task.move->toEntity) {
    order.point = Point{task.move->point.x, task.move->point.y};
    part += " to " + at(task.move->point);
  } else if (task.kind == "goTo" || task.kind == "turnToPoint" || task.kind == "setDown") {
    order.point = Point{task.point.x, task.point.y};
    part += " to " + at(task.point);
  }
  if (tracking_ && task.kind == "goTo" && order.point) {
    record_.trackingLegs.push_back(*order.point);
  }
  if (task.target != 0) {
    part += " " + nameOf(task.target);
  }
  if (task.scenario != 0) {
    const auto name = knownNames().find(task.scenario);
    order.scenario = name != knownNames().end() ? name->second : std::to_string(task.scenario);
    part += " " + order.scenario;
  }
  record_.dogOrders.push_back(order);
  text += (text.empty() ? "" : " > ") + part;
}

void Recorder::observeOrders() {
  if (companion_ == 0) {
    return;
  }
  const auto found = world().activity.peds.find(companion_);
  if (found == world().activity.peds.end()) {
    return;
  }
  const PedActivity& activity = found->second;
  OrderSeen seen;
  if (activity.order) {
    seen.kind = activity.order->kind;
    seen.target = activity.order->target;
    seen.startMs = activity.orderStartMs;
  }
  seen.sequence = activity.sequence;
  if (seen.sequence != 0) {
    seen.startMs = activity.sequenceStartMs;
  }
  if (lastOrder_ && *lastOrder_ == seen) {
    return;
  }
  // A fight is ordered again every tick it goes on: one order.
  if (lastOrder_ && seen.sequence == 0 && lastOrder_->sequence == 0 && seen.kind == "combat" &&
      lastOrder_->kind == seen.kind && lastOrder_->target == seen.target) {
    lastOrder_ = seen;
    return;
  }
  // Read before lastOrder_ is overwritten. A dog left without an order right after a sequence gets
  // no "follows the player" line.
  const bool afterSequence = lastOrder_ && lastOrder_->sequence != 0;
  lastOrder_ = seen;
  std::string text;
  if (seen.sequence != 0) {
    for (const PedTask& task : activity.sequenceSteps) {
      addOrder(task, text);
    }
    line(LineKind::Dog, "sequence: " + text);
  } else if (activity.order) {
    addOrder(*activity.order, text);
    line(LineKind::Dog, text);
    if (activity.order->kind == "scenario" &&
        activity.order->scenario == joaat("WORLD_ANIMAL_DOG_SITTING")) {
      marker("stay", "stays", companion_);
    } else if (activity.order->kind == "combat") {
      marker("fight", "fights " + nameOf(activity.order->target), companion_);
    }
  } else if (!afterSequence) {
    line(LineKind::Dog, "follows the player (tasks cleared, in the player's group)");
  }
}

void Recorder::observeOutcomes() {
  const uint64_t time = now();
  // Satchel items that left.
  const auto items = world().inventories.items.find(kPlayerInventory);
  // satchel_ is a copy from the last change. An item falling from 3 to 1 gives one removal, and
  // one that is gone counts too; the copy starts empty in each game, so the first filled satchel
  // gives none.
  if (items != world().inventories.items.end() && items->second != satchel_) {
    for (const auto& [item, count] : satchel_) {
      const auto nowHeld = items->second.find(item);
      if (nowHeld == items->second.end() || nowHeld->second < count) {
        record_.satchelRemovals.push_back({time, item});
      }
    }
    satchel_ = items->second;
  }
  // Carcasses eaten from.
  for (const Entity& entity : world().entities.all()) {
    if (entity.afterMealMark != -1 &&
        std::find(mealsSeen_.begin(), mealsSeen_.end(), entity.handle) == mealsSeen_.end()) {
      // The handle is remembered, or the meal would be counted again on each pass while the mark
      // stands.
      mealsSeen_.push_back(entity.handle);
      record_.carcassMealsMs.push_back(time);
    }
  }
  if (companion_ == 0) {
    return;
  }
  const Entity& dog = world().entities.get(companion_);
  const auto core = dog.values.find(kHealthCoreValue);
  if (core != dog.values.end()) {
    // Only rises are kept: 20 then 45 is stored, 45 then 30 merely lowers the level for the next
    // comparison. -1 means no reading yet for this ped.
    if (lastCore_ >= 0 && core->second > lastCore_) {
      record_.coreRises.push_back({time, lastCore_, core->second});
    }
    lastCore_ = core->second;
  }
  // The dog barking beside an animal it was to mark.
  const uint32_t scenario = world().activity.scenarioInUse(companion_, world().gameTimeMs);
  if (scenario == joaat("WORLD_ANIMAL_DOG_BARKING_UP")) {
    for (auto it = toMark_.begin(); it != toMark_.end(); ++it) {
      const Entity* animal = world().entities.find(it->first);
      if (animal == nullptr) {
        continue;
      }
      const float d = distanceBetween(dog.position, animal->position);
      if (d <= kAtAnimal) {
        record_.marks.push_back({it->second, d, time});
        // The erase makes the iterator invalid, so the loop must end here; a second animal in
        // reach has to wait for a later pass. The first in the queue within 3 units is taken, not
        // the nearest.
        toMark_.erase(it);
        break;
      }
    }
  }
}

void Recorder::samplePaths() {
  // A teleport of the dog (its retrieval) is drawn as a jump.
  if (companion_ != 0) {
    const auto& teleports = world().companion.teleports;
    for (; teleportsSeen_ < teleports.size(); ++teleportsSeen_) {
      // The flag holds until a dog point is written, so a jump is not lost between samples.
      dogJumped_ = dogJumped_ || teleports[teleportsSeen_].ped == companion_;
    }
  }
  // A jump forces a point at once and restarts the interval: with the next sample due at 5000, a
  // teleport seen at 4200 is drawn then and the next point falls due at 5200.
  if (now() < nextSampleMs_ && !playerJumped_ && !dogJumped_) {
    return;
  }
  nextSampleMs_ = now() + kPathSampleMs;
  const Position& player = world().entities.player().position;
  record_.playerPath.push_back({player.x, player.y, now(), playerJumped_});
  playerJumped_ = false;
  if (companion_ == 0 || record_.dogPaths.empty()) {
    return;
  }
  const Entity& dog = world().entities.get(companion_);
  record_.dogPaths.back().push_back({dog.position.x, dog.position.y, now(), dogJumped_});
  dogJumped_ = false;
  const float fromPlayer = distanceBetween(dog.position, player);
  if (walk_) {
    // Counted per path point, so near out of samples is the share of the walk's points at which
    // the dog kept up. Exactly 10 units still counts as near.
    ++walk_->samples;
    walk_->near += fromPlayer <= kFollowNear ? 1 : 0;
    walk_->farthest = std::max(walk_->farthest, fromPlayer);
  }
  if (tracking_ && trackTarget_ != 0) {
    if (const Entity* target = world().entities.find(trackTarget_)) {
      const float d = distanceBetween(dog.position, target->position);
      if (record_.trackingClosest < 0.0f || d < record_.trackingClosest) {
        record_.trackingClosest = d;
      }
    }
  }
}

void Recorder::finish() {
  walkEnded();
  if (lastCompanion_ != 0) {
    if (const Entity* dog = world().entities.find(lastCompanion_)) {
      const int32_t group = world().entities.player().group;
      record_.lastCompanionInGroup = dog->group != 0 && dog->group == group;
      const auto mark = dog->values.find(kCompanionValue);
      record_.lastCompanionMarked = mark != dog->values.end() && mark->second == 1;
    }
  }
  record_.finalFiles = session_->folder().readFiles("Brindlemoor");
  if (session_->folder().exists("Brindlemoor.log")) {
    record_.finalFiles["Brindlemoor.log"] = session_->folder().readFile("Brindlemoor.log");
  }
}

std::string kindName(LineKind kind) {
  switch (kind) {
    case LineKind::Note:
      return "--";
    case LineKind::Player:
      return "player";
    case LineKind::Dog:
      return "dog";
    case LineKind::Prompt:
      return "prompts";
    case LineKind::Help:
      return "help";
    case LineKind::Notification:
      return "notice";
    case LineKind::Log:
      return "log";
    case LineKind::World:
      return "world";
    case LineKind::Native:
      return "native";
  }
  return "?";
}

std::string oneDecimal(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Height counts here, so two peds at the same spot on the flat map can still be far apart.
float distanceBetween(const Position& a, const Position& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Cuts to tenths without rounding: 3725999 gives 01:02:05.9.
std::string formatTime(uint64_t timeMs) {
  char buffer[32];
  const unsigned long long seconds = timeMs / 1000;
  std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu.%01llu", seconds / 3600,
                (seconds / 60) % 60, seconds % 60,
                static_cast<unsigned long long>((timeMs % 1000) / 100));
  return buffer;
}

}  // namespace sim::demo
