/*
 * Turns JSON text into an ordered list of steps and plays that list against a simulated game owned
 * by one Runner. The Runner runs whole frames up to a step's time, applies the step, and after a
 * frame compares the world with what it last saw, so that the timeline shows changes rather than
 * states. A "start" step has to come before the steps that touch the game, because it creates the
 * session they act on. A restart throws away what belonged to the old game but keeps the record
 * and adds to the time offset. Parsing reports errors by throwing, while playing turns a failing
 * step into the record's fault.
 */
#include "sim/demo/session_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "sim/joaat.h"
#include "sim/prompts.h"
#include "sim/world.h"

namespace sim::demo {
namespace {

using nlohmann::json;

// An entity counts as the companion while it holds the value 1 under this key; see
// observeCompanion().
constexpr const char* kCompanionValue = "KT_CMP_companion";
constexpr uint64_t kPathSampleMs = 1000;
// Game time start() lets pass before the next step, turned into frames there.
constexpr uint32_t kStartUpWaitMs = 500;

// Takes a hash as a number, as hex text or as a name to be hashed. Numbers go through int64_t, so
// a hash written as a negative number keeps its 32 bits: -1 becomes 0xFFFFFFFF. Text without the
// 0x prefix is hashed even if it consists of digits, so "10" is a name while "0x10" is 16.
uint32_t parseHash(const json& value) {
  if (value.is_number_unsigned() || value.is_number_integer()) {
    return static_cast<uint32_t>(value.get<int64_t>());
  }
  const std::string text = value.get<std::string>();
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
  }
  return joaat(text);
}

// The fallback covers a missing key only. A key that is there with null or another type makes
// get() throw, which run() turns into the record's fault.
float number(const json& step, const char* key, float fallback) {
  const auto found = step.find(key);
  return found == step.end() ? fallback : found->get<float>();
}

bool flag(const json& step, const char* key) {
  const auto found = step.find(key);
  return found != step.end() && found->get<bool>();
}

std::string text(const json& step, const char* key) {
  const auto found = step.find(key);
  return found == step.end() ? std::string() : found->get<std::string>();
}

float distance(const Position& a, const Position& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string fixed(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

std::string at(const Position& p) {
  return "(" + fixed(p.x) + ", " + fixed(p.y) + ")";
}

// Names the game's hashes back for the timeline.
const std::map<uint32_t, std::string>& knownNames() {
  // The table is filled once, on the first call, by hashing each name the way the script's own
  // names are hashed.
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

// A walk in progress, advanced by movePlayer() once per frame. With entity at 0 the goal is a
// fixed point and keep has no effect.
struct Walk {
  Position goal;
  float unitsPerSecond = 0.0f;
  // Walking up to an entity: the goal moves with it, and the walk ends this
  // far from it.
  int32_t entity = 0;
  float keep = 0.0f;
};

// Fingerprint of what the companion is doing, compared as a whole from frame to frame. The start
// time is part of it so that the same order given again to the same target still counts as a new
// one.
struct OrderSeen {
  std::string kind;
  int32_t target = 0;
  uint64_t startMs = 0;
  int32_t sequence = 0;
  bool operator==(const OrderSeen&) const = default;
};

class Runner {
 public:
  Runner(const SessionScript& script, const RunOptions& options)
      : script_(script), options_(options) {}

  // Plays the steps in order and hands over the record by moving it out, so a Runner is good for
  // one run only. Exceptions from a step end up in the same fault field as sim faults, and the
  // final files are collected in both cases as long as a session exists.
  SessionRecord run() {
    try {
      for (const Step& step : script_.steps) {
        // Rounding to the nearest millisecond keeps a product that lands just under a whole number
        // from losing one.
        advanceTo(static_cast<uint64_t>(std::llround(step.atSeconds * 1000.0)));
        // advanceTo() returns normally when a fault cuts it short, so the step must be held back
        // here.
        if (!record_.fault.empty()) {
          break;
        }
        apply(step);
      }
      // Let the last step take effect.
      if (session_ != nullptr && record_.fault.empty()) {
        // Events and prompt presses are set for the frame after the current one, so a last step
        // would have no effect without further frames.
        runFrames(2);
      }
    } catch (const std::exception& error) {
      record_.fault = error.what();
    }
    if (!record_.fault.empty()) {
      line(LineKind::World, "stopped: " + record_.fault);
    }
    if (session_ != nullptr) {
      keepFinalFiles();
    }
    return std::move(record_);
  }

 private:
  // Time of the session, over restarts.
  uint64_t now() const { return offsetMs_ + (session_ ? session_->game().gameTimeMs() : 0); }
  // Needs a live session. apply() makes sure of that for steps other than "start" and "note", and
  // the reference must not be kept across a restart, which replaces the session.
  World& world() { return session_->world(); }

  // The listener is called before the entry is moved into the record, since the move empties its
  // text.
  void line(LineKind kind, std::string text) {
    TimelineLine entry{now(), kind, std::move(text)};
    if (options_.onLine) {
      options_.onLine(entry);
    }
    record_.timeline.push_back(std::move(entry));
  }

  // Resolves a script name to an entity handle. "player" is tested first, so an entity placed
  // under that id can't be reached by it. Other names have to come from a "place" step since the
  // last restart.
  int32_t handle(const json& value) {
    const std::string name = value.get<std::string>();
    if (name == "player") {
      return kPlayerPedHandle;
    }
    const auto found = handles_.find(name);
    if (found == handles_.end()) {
      throw std::runtime_error("no entity called '" + name + "' in this session");
    }
    return found->second;
  }

  // Picks the most readable name there is: the companion's shown name goes before the id it was
  // placed under, and a ped unknown to the script gets its handle in hex, such as "ped 0x1A" for
  // 26.
  std::string nameOf(int32_t entity) const {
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

  // --- frames ---------------------------------------------------------------

  void advanceTo(uint64_t timeMs) {
    // Without a session there is no clock to advance, so steps before "start" run at once whatever
    // their time.
    if (session_ == nullptr) {
      return;
    }
    const uint32_t frameMs = session_->game().frameMs();
    // Only frames that end by the step's time are run. At 990 ms with frames of 33 ms and a step
    // due at 1000 ms, the next frame would end at 1023, so the step is applied at 990. A step
    // whose time has already passed runs without further frames.
    while (now() + frameMs <= timeMs && record_.fault.empty()) {
      runFrames(1);
    }
  }

  // The player moves before the game's frame, so the game sees the new position in that same
  // frame, and observe() looks at the result afterwards. Looking after each single frame also
  // stops the loop right after a sim fault.
  void runFrames(int count) {
    for (int i = 0; i < count && record_.fault.empty(); ++i) {
      movePlayer();
      session_->game().runFrames(1);
      observe();
    }
  }

  void movePlayer() {
    if (!walk_) {
      return;
    }
    Entity& player = world().entities.player();
    // The goal is refreshed from the entity each frame, as it may be moving. The walk ends when
    // the entity is gone or near enough.
    if (walk_->entity != 0) {
      const Entity* there = world().entities.find(walk_->entity);
      if (there == nullptr || distance(player.position, there->position) <= walk_->keep) {
        walk_.reset();
        return;
      }
      walk_->goal = there->position;
    }
    // Distance covered in one frame: 1.5 units per second over 33 ms gives 0.0495 units.
    const float step = walk_->unitsPerSecond * static_cast<float>(world().frameMs) / 1000.0f;
    const float left = distance(player.position, walk_->goal);
    // Landing exactly on the goal avoids stepping past it, and it also keeps a distance of 0 out
    // of the division below.
    if (left <= step) {
      player.position = walk_->goal;
      walk_.reset();
    } else {
      player.position.x += (walk_->goal.x - player.position.x) * step / left;
      player.position.y += (walk_->goal.y - player.position.y) * step / left;
    }
    // The mounted horse is put where the player is after each step of a walk; otherwise it would
    // stay behind.
    if (horse_ != 0) {
      if (Entity* horse = world().entities.find(horse_)) {
        horse->position = player.position;
      }
    }
  }

  // The order matters. The log is read first because it can switch tracking on, which addOrder()
  // checks, and the companion is settled before its orders and path are looked at. After a fault
  // the frame is not observed; the fault is copied to the record, which stops the frame loops.
  void observe() {
    if (!fault_.empty()) {
      record_.fault = fault_;
      return;
    }
    if (options_.trace) {
      for (const TracedCall& call : session_->game().trace()) {
        std::string text;
        char hash[24];
        // One line per traced call: the hash in 16 hex digits, the name if the table knows it,
        // then the raw arguments in hex.
        std::snprintf(hash, sizeof hash, "0x%016llX", static_cast<unsigned long long>(call.hash));
        text = hash;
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
      // Without clearing, the next frame would list these calls again.
      session_->game().clearTrace();
    }
    observeMessages();
    observeCompanion();
    observePrompts();
    observeOrders();
    samplePaths();
  }

  void observeMessages() {
    // The log is read again only once it grew.
    std::error_code error;
    // The error_code form keeps a log that doesn't exist yet from throwing; the frame then just
    // skips the reading.
    const auto size =
        std::filesystem::file_size(session_->folder().root() / "Brindlemoor.log", error);
    if (!error && size != logSize_) {
      logSize_ = size;
      readLog();
    }
    observeScreen();
  }

  // Reads the whole log but handles only messages past logSeen_, so each one is recorded once per
  // session.
  void readLog() {
    const std::vector<std::string> log = session_->logMessages();
    for (; logSeen_ < log.size(); ++logSeen_) {
      const std::string& message = log[logSeen_];
      record_.log.push_back(message);
      // Saves are in the log file; the timeline leaves them out.
      if (message.rfind("saving ", 0) != 0 && message != "file saved.") {
        line(LineKind::Log, message);
      }
      if (message == "TutorialFlags didn't load properly, continuing anyway." &&
          record_.restarts == 0) {
        line(LineKind::Note,
             "(normal on a first start: TutorialFlags.dat is written once the first hint has "
             "been shown)");
      }
      // The log message switches tracking on, and from then on "goTo" orders count as tracking
      // legs and the distance to the target is measured.
      if (message == "tracking task triggered") {
        tracking_ = true;
      }
    }
  }

  void observeScreen() {
    const UiState& ui = world().ui;
    // Both lists are read from the count already reported, which relies on them only growing
    // during a session.
    for (; helpSeen_ < ui.helpTexts.size(); ++helpSeen_) {
      line(LineKind::Help, ui.helpTexts[helpSeen_].text);
    }
    for (; notificationsSeen_ < ui.notifications.size(); ++notificationsSeen_) {
      line(LineKind::Notification, ui.notifications[notificationsSeen_].text);
    }
  }

  // Searches all entities each frame, so a new, lost or dead companion is noticed without being
  // told. If several match, the last one wins.
  void observeCompanion() {
    int32_t found = 0;
    for (const Entity& entity : world().entities.all()) {
      const auto value = entity.values.find(kCompanionValue);
      if (entity.exists && !entity.dead && value != entity.values.end() && value->second == 1) {
        found = entity.handle;
      }
    }
    // The name is refreshed even when the companion is the same, so that a renaming shows in later
    // lines.
    if (found != 0) {
      companionName_ = world().entities.get(found).promptName;
    }
    if (found == companion_) {
      return;
    }
    companion_ = found;
    // Forgetting the last order makes the new companion's first order show up even if it looks
    // like the previous one's.
    lastOrder_.reset();
    if (found == 0) {
      line(LineKind::World, "no companion");
      return;
    }
    // samplePaths() adds to the last path, so each newly seen companion starts its own. Losing the
    // companion opens none.
    record_.dogPaths.emplace_back();
    const Entity& dog = world().entities.get(found);
    line(LineKind::World, "companion: " + nameOf(found) + " at " + at(dog.position));
    // Only the first companion seen after a restart is noted here, to show which name came back.
    if (awaitingRestoredName_) {
      record_.namesAfterRestart.push_back(dog.promptName);
      awaitingRestoredName_ = false;
    }
  }

  void observePrompts() {
    std::string changes;
    std::set<int32_t> present;
    for (const SimPrompt& prompt : world().prompts.prompts) {
      // A prompt still being registered is left alone until its registration has ended.
      if (!prompt.registrationEnded) {
        continue;
      }
      present.insert(prompt.handle);
      const bool usable =
          prompt.visible && prompt.enabled && world().prompts.deleted.count(prompt.handle) == 0;
      const bool shownOnly = prompt.visible && !prompt.enabled;
      // 2 is usable, 1 is shown but disabled, 0 is neither. A change to one of these is written as
      // "+ ", "~ " or "- " before the label.
      const int state = usable ? 2 : (shownOnly ? 1 : 0);
      const auto seen = promptStates_.find(prompt.handle);
      // A prompt not seen before counts as 0, so one that starts out hidden gives no line.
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

  // Records one task and appends its text to orderText_, joined by " > ", so that a sequence ends
  // up on one line. The caller clears orderText_ beforehand.
  void addOrder(const PedTask& task) {
    DogOrder order;
    order.timeMs = now();
    order.kind = task.kind;
    order.target = task.target;
    std::string text = task.kind;
    // A movement towards a point gives the place of the order. A movement towards an entity has no
    // fixed point, and the target's name is added below instead.
    if (task.move && !task.move->toEntity) {
      order.point = PathPoint{task.move->point.x, task.move->point.y};
      text += " to " + at(task.move->point);
    } else if (task.kind == "goTo" || task.kind == "turnToPoint" || task.kind == "setDown") {
      order.point = PathPoint{task.point.x, task.point.y};
      text += " to " + at(task.point);
    }
    if (tracking_ && task.kind == "goTo" && order.point) {
      record_.trackingLegs.push_back(*order.point);
    }
    if (task.target != 0) {
      text += " " + nameOf(task.target);
    }
    if (task.scenario != 0) {
      const auto name = knownNames().find(task.scenario);
      // A scenario outside the known names is kept as its decimal hash.
      order.scenario = name != knownNames().end() ? name->second : std::to_string(task.scenario);
      text += " " + order.scenario;
    }
    record_.dogOrders.push_back(order);
    orderText_ += (orderText_.empty() ? "" : " > ") + text;
  }

  void observeOrders() {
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
    // A running sequence is told apart by its own start time, so giving the same sequence again is
    // seen as new.
    if (seen.sequence != 0) {
      seen.startMs = activity.sequenceStartMs;
    }
    if (lastOrder_ && *lastOrder_ == seen) {
      return;
    }
    // When a sequence ends with no order after it, the line about following the player is left
    // out. That line is for tasks that were cleared, and for a companion first seen without an
    // order.
    const bool afterSequence = lastOrder_ && lastOrder_->sequence != 0;
    lastOrder_ = seen;
    orderText_.clear();
    if (seen.sequence != 0) {
      for (const PedTask& task : activity.sequenceSteps) {
        addOrder(task);
      }
      line(LineKind::Dog, "sequence: " + orderText_);
    } else if (activity.order) {
      addOrder(*activity.order);
      line(LineKind::Dog, orderText_);
    } else if (!afterSequence) {
      line(LineKind::Dog, "follows the player (tasks cleared, in the player's group)");
    }
  }

  // Samples by session time, at the first frame that is at least 1000 ms after the last sample.
  // With frames of 33 ms that is 31 frames, or 1023 ms, as 30 frames make only 990.
  void samplePaths() {
    if (now() < nextSampleMs_) {
      return;
    }
    nextSampleMs_ = now() + kPathSampleMs;
    const Position& player = world().entities.player().position;
    record_.playerPath.push_back({player.x, player.y});
    if (companion_ != 0 && !record_.dogPaths.empty()) {
      const Entity& dog = world().entities.get(companion_);
      record_.dogPaths.back().push_back({dog.position.x, dog.position.y});
      // The distance is taken at these samples only, so the closest approach is as fine as the
      // sampling. The first measurement replaces the negative start value.
      if (tracking_ && trackTarget_ != 0) {
        if (const Entity* target = world().entities.find(trackTarget_)) {
          const float d = distance(dog.position, target->position);
          if (record_.trackingClosest < 0.0f || d < record_.trackingClosest) {
            record_.trackingClosest = d;
          }
        }
      }
    }
  }

  // --- steps ----------------------------------------------------------------

  void apply(const Step& step) {
    const json& f = step.fields;
    // What the player says goes ahead of the action, so that it stands above the lines the action
    // causes.
    if (!step.say.empty()) {
      line(LineKind::Player, step.say);
    }
    if (step.action == "start") {
      start(nullptr);
      return;
    }
    if (step.action == "note") {
      line(LineKind::Note, text(f, "text"));
      return;
    }
    // Past this point the branches use world() and the game without checking for a session
    // themselves.
    if (session_ == nullptr) {
      throw std::runtime_error("step '" + step.action + "' before the session started");
    }
    if (step.action == "place") {
      place(f);
    } else if (step.action == "walk") {
      walkStep(f);
    } else if (step.action == "teleport") {
      // A walk left running would pull the player away from the new place in the next frame.
      walk_.reset();
      world().entities.player().position = {number(f, "x", 0.0f), number(f, "y", 0.0f), 0.0f};
    } else if (step.action == "mount") {
      horse_ = handle(f.at("horse"));
      world().player.linkedEntity = horse_;
    } else if (step.action == "dismount") {
      horse_ = 0;
      world().player.linkedEntity = 0;
    } else if (step.action == "target") {
      // A null entity in the script clears the target. The key itself must be there, since at()
      // throws on a missing one.
      world().player.targetEntity = f.at("entity").is_null() ? 0 : handle(f.at("entity"));
    } else if (step.action == "look") {
      world().player.focusEntity = f.at("entity").is_null() ? 0 : lookTarget(f.at("entity"));
    } else if (step.action == "event") {
      gameEventStep(f);
    } else if (step.action == "shoot") {
      shoot(f);
    } else if (step.action == "whistle") {
      // The game reports the player's whistle as an event naming the whistler.
      world().events.post(kGameEventQueue, world().frame + 1,
                          gameEvent(joaat("EVENT_PED_WHISTLE"), {kPlayerPedHandle, 0}));
    } else if (step.action == "prompt") {
      promptStep(f);
    } else if (step.action == "give") {
      world().inventories.give(kPlayerInventory, joaat(text(f, "item")),
                               static_cast<int64_t>(number(f, "count", 1.0f)));
    } else if (step.action == "carry") {
      world().entities.player().carrying = f.at("entity").is_null() ? 0 : handle(f.at("entity"));
    } else if (step.action == "interior") {
      world().entities.player().inInterior = flag(f, "inside");
    } else if (step.action == "scriptEvent") {
      // The target is remembered as well as sent to the game, because samplePaths() measures the
      // companion's distance to it.
      trackTarget_ = handle(f.at("target"));
      world().events.post(
          kScriptEventQueue, world().frame + 1,
          scriptEvent(joaat("EVENT_NETWORK_SCRIPT_EVENT"), joaat(text(f, "name")), trackTarget_));
      record_.markers.push_back({"target", nameOf(trackTarget_), position(trackTarget_)});
    } else if (step.action == "set") {
      setEntity(f);
    } else if (step.action == "hud") {
      hudStep(f);
    } else if (step.action == "frameTime") {
      // advanceTo() reads the frame length anew for each step, so the change counts from the next
      // step on.
      session_->game().setFrameMs(static_cast<uint32_t>(number(f, "ms", 33.0f)));
      line(LineKind::World, "frames of " + std::to_string(session_->game().frameMs()) + " ms");
    } else if (step.action == "restart") {
      restart();
    } else {
      throw std::runtime_error("unknown action '" + step.action + "'");
    }
  }

  // The HUD as drawn in this frame; with "waitFor", in the first frame
  // within "within" seconds that draws that texture.
  void hudStep(const json& f) {
    const std::string texture = text(f, "waitFor");
    // "within" is in seconds, so 2.5 allows 2500 ms of game time from now.
    const uint64_t until = now() + static_cast<uint64_t>(number(f, "within", 0.0f) * 1000.0f);
    const auto drawn = [&] {
      for (const DrawnSprite& sprite : world().hud.drawnIn(world().frame)) {
        if (sprite.texture == texture) {
          return true;
        }
      }
      return false;
    };
    // Waiting uses up session time, so later steps may be due already and then run at once. If the
    // texture never comes, the snapshot still shows the last frame.
    while (!texture.empty() && !drawn() && now() < until && record_.fault.empty()) {
      runFrames(1);
    }
    HudSnapshot snapshot{text(f, "name"), now(), world().hud.drawnIn(world().frame)};
    line(LineKind::World, "HUD '" + snapshot.name +
                              "': " + std::to_string(snapshot.sprites.size()) + " sprites drawn");
    record_.huds.push_back(std::move(snapshot));
  }

  PathPoint position(int32_t entity) {
    const Position& p = world().entities.get(entity).position;
    return {p.x, p.y};
  }

  // Like handle(), but also accepts "companion", which gives 0 while there is none.
  int32_t lookTarget(const json& value) {
    if (value.get<std::string>() == "companion") {
      return companion_;
    }
    return handle(value);
  }

  // Sets up a new game, from the shipped data folder when files is null or from the files saved by
  // restart(). Data, models and the player's place and inventory have to be ready before attach(),
  // so that the plugin finds them when it starts.
  void start(const std::map<std::string, std::string>* files) {
    GameOptions game;
    game.trace = options_.trace;
    session_ = std::make_unique<PluginSession>(game);
    // The handler holds a pointer to this Runner, which must stay where it is while the session
    // lives. Only the first message is kept, as later ones may just follow from it.
    session_->game().setFaultHandler([this](const std::string& message) {
      if (fault_.empty()) {
        fault_ = "sim fault: " + message;
      }
    });
    if (files == nullptr) {
      session_->folder().installDataFolder(options_.dataFolder);
    } else {
      for (const auto& [path, content] : *files) {
        session_->folder().writeFile(path, content);
      }
    }
    for (const ScriptModel& model : script_.models) {
      world().models.define(model.hash, model.info);
    }
    world().entities.player().inventory = kPlayerInventory;
    world().entities.player().position = playerAt_;
    // These counts belong to the old game's log and screen. Kept over a restart, they would hide
    // the first messages of the new one.
    logSeen_ = helpSeen_ = notificationsSeen_ = 0;
    logSize_ = 0;
    promptStates_.clear();
    session_->attach();
    line(LineKind::World,
         files == nullptr ? "game started with the shipped data folder" : "game started again");
    // With frames of 33 ms this is 500 / 33 = 15 plus 2, so 17 frames, observed like others.
    runFrames(static_cast<int>(kStartUpWaitMs / session_->game().frameMs()) + 2);
  }

  // Plays quitting and starting again with the data files the plugin left. The files and the
  // player's position are copied first, since both are reached through the session that is
  // destroyed here. Only the data folder is carried over, not the log beside it.
  void restart() {
    std::map<std::string, std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(session_->folder().root() / "Brindlemoor")) {
      const std::string relative = "Brindlemoor/" + entry.path().filename().string();
      files[relative] = session_->folder().readFile(relative);
    }
    playerAt_ = world().entities.player().position;
    line(LineKind::World, "the game quits");
    // Moves the finished game's time into the offset: after 60000 ms, a new game at 500 ms reads
    // as 60500. The line above has to be written before this, because now() would count the old
    // game's time twice until the session is gone.
    offsetMs_ += session_->game().gameTimeMs();
    session_->detach();
    session_.reset();
    // Handles and names point into the old world, so a script has to place its entities again
    // after a restart.
    handles_.clear();
    names_.clear();
    companion_ = 0;
    companionName_.clear();
    lastOrder_.reset();
    walk_.reset();
    horse_ = 0;
    tracking_ = false;
    trackTarget_ = 0;
    awaitingRestoredName_ = true;
    ++record_.restarts;
    start(&files);
  }

  void place(const json& f) {
    const std::string id = text(f, "id");
    const std::string modelName = text(f, "model");
    const auto model = std::find_if(script_.models.begin(), script_.models.end(),
                                    [&](const ScriptModel& m) { return m.name == modelName; });
    if (model == script_.models.end()) {
      throw std::runtime_error("place '" + id + "': no model called '" + modelName + "'");
    }
    Ped ped;
    float x = number(f, "x", 0.0f);
    float y = number(f, "y", 0.0f);
    // With "near", x and y are offsets from another entity: 2 and -1 near (10, 5) give (12, 4).
    if (f.contains("near")) {
      const Position& base = world().entities.get(lookTarget(f.at("near"))).position;
      x += base.x;
      y += base.y;
    }
    ped.model(model->hash).at(x, y);
    if (model->info.animal) {
      ped.animal(model->info.animalType);
    }
    if (model->info.dangerous) {
      ped.dangerous();
    }
    if (flag(f, "dead")) {
      ped.dead();
    }
    if (f.contains("walking")) {
      ped.walking(f.at("walking").at(0).get<float>(), f.at("walking").at(1).get<float>());
    }
    Entity record = ped.record();
    // Health comes from the model in the script, so a new ped starts at its full value.
    record.maxHealth = model->info.maxHealth;
    record.health = model->info.maxHealth;
    const int32_t entity = world().entities.create(record);
    if (f.contains("promptGroup")) {
      world().prompts.entityGroups[entity] = f.at("promptGroup").get<int32_t>();
    }
    // The two maps serve opposite directions, handle() and nameOf(). Using an id again makes it
    // mean the new entity, while the older one keeps its name in the timeline.
    handles_[id] = entity;
    names_[entity] = id;
    const std::string mark = text(f, "mark");
    if (!mark.empty()) {
      record_.markers.push_back({mark, id, position(entity)});
    }
    line(LineKind::World,
         id + " (" + modelName + ") at " + at(world().entities.get(entity).position));
  }

  // Changes only what the step names. Position depends on "x" being there: "y" then counts as 0 if
  // missing, and the height is set to 0.
  void setEntity(const json& f) {
    Entity& entity = f.at("entity").get<std::string>() == "companion"
                         ? world().entities.get(companion_)
                         : world().entities.get(handle(f.at("entity")));
    if (f.contains("health")) {
      entity.health = f.at("health").get<int32_t>();
    }
    if (f.contains("down")) {
      entity.down = f.at("down").get<bool>();
    }
    if (f.contains("dead")) {
      entity.dead = f.at("dead").get<bool>();
    }
    if (f.contains("x")) {
      entity.position = {number(f, "x", 0.0f), number(f, "y", 0.0f), 0.0f};
    }
    if (f.contains("walking")) {
      entity.velocity = {f.at("walking").at(0).get<float>(), f.at("walking").at(1).get<float>(),
                         0.0f};
    }
  }

  // Builds an event's values from numbers, from "#NAME", which is hashed without the "#", and from
  // entity names, which become handles. The cast of a hash to int32_t keeps its bits.
  void gameEventStep(const json& f) {
    std::vector<int32_t> values;
    for (const json& value : f.at("values")) {
      if (value.is_number()) {
        values.push_back(value.get<int32_t>());
      } else {
        const std::string name = value.get<std::string>();
        values.push_back(name.rfind("#", 0) == 0 ? static_cast<int32_t>(joaat(name.substr(1)))
                                                 : handle(value));
      }
    }
    world().events.post(kGameEventQueue, world().frame + 1,
                        gameEvent(joaat(text(f, "type")), values));
  }

  // The animal is dead and its killer noted before the event is posted, so whoever reads the event
  // finds a world that agrees with it.
  void shoot(const json& f) {
    const int32_t animal = handle(f.at("entity"));
    Entity& target = world().entities.get(animal);
    target.dead = true;
    target.health = 0;
    world().companion.killers[animal] = kPlayerPedHandle;
    world().events.post(kGameEventQueue, world().frame + 1,
                        gameEvent(joaat("EVENT_SHOT_FIRED_BULLET_IMPACT"), {animal}));
    // Without "mark" the marker is of kind "marked"; an empty "mark" leaves it out.
    const std::string mark = f.contains("mark") ? text(f, "mark") : "marked";
    if (!mark.empty()) {
      record_.markers.push_back({mark, nameOf(animal), position(animal)});
    }
  }

  // Searches from the newest prompt back and prefers one that is visible and enabled, otherwise
  // the newest that matches. The label may go on after a space, so "Track" finds "Track deer" but
  // not "Tracker". The pointer leads into the world's own list and is for use right away.
  SimPrompt* findPrompt(const std::string& label) {
    SimPrompt* fallback = nullptr;
    auto& prompts = world().prompts.prompts;
    for (auto it = prompts.rbegin(); it != prompts.rend(); ++it) {
      const bool matches = it->label == label || it->label.rfind(label + " ", 0) == 0;
      if (!matches || !it->registrationEnded) {
        continue;
      }
      if (it->visible && it->enabled) {
        return &*it;
      }
      if (fallback == nullptr) {
        fallback = &*it;
      }
    }
    return fallback;
  }

  // Walks to a point, or up to an entity ("to": its name) until "short"
  // units from it.
  void walkStep(const json& f) {
    Walk walk{{number(f, "x", 0.0f), number(f, "y", 0.0f), 0.0f}, number(f, "speed", 1.5f)};
    if (f.contains("to")) {
      walk.entity = lookTarget(f.at("to"));
      walk.keep = number(f, "short", 1.0f);
      walk.goal = world().entities.get(walk.entity).position;
    }
    // Replaces a walk still in progress; the player moves from the next frame on.
    walk_ = walk;
  }

  // A press prompt is pressed in one frame; a hold prompt is held down for
  // its hold time.
  void promptStep(const json& f) {
    const std::string label = text(f, "prompt");
    // The keyboard's answer is laid ready before the press, so it is there when the prompt asks
    // for text. Leaving out "confirm" means confirmed.
    if (f.contains("keyboard")) {
      world().keyboard.answer =
          KeyboardAnswer{!f.contains("confirm") || flag(f, "confirm"), text(f, "keyboard")};
    }
    SimPrompt* prompt = findPrompt(label);
    if (prompt == nullptr) {
      line(LineKind::World, "(no prompt '" + label + "' was ever offered)");
      return;
    }
    // This only writes a line; the press below is sent all the same, so a script can try a prompt
    // that isn't offered.
    if (!(prompt->visible && prompt->enabled)) {
      std::string where;
      if (companion_ != 0) {
        where = ", the dog is " +
                fixed(distance(world().entities.player().position,
                               world().entities.get(companion_).position)) +
                " away";
      }
      line(LineKind::World, "(the prompt '" + label + "' is not offered now" + where + ")");
    }
    // Using any prompt but "Track" ends the tracking for the record, until the log reports it
    // again.
    tracking_ = label == "Track";
    if (prompt->registration != PromptRegistration::Standard) {
      // Held one frame longer than the hold time needs, so the hold is complete before the
      // release.
      world().prompts.holdOver(prompt->handle, world().frame + 1,
                               framesToHold(prompt->holdTimeMs, world().frameMs) + 1);
    } else {
      world().prompts.pressOver(prompt->handle, world().frame + 1, 1);
    }
  }

  // Copies the files before detach(), so the record has them as they stood after the last frame.
  // The log lies outside the data folder and may be missing, hence its own check.
  void keepFinalFiles() {
    const std::filesystem::path root = session_->folder().root();
    for (const auto& entry : std::filesystem::directory_iterator(root / "Brindlemoor")) {
      const std::string relative = "Brindlemoor/" + entry.path().filename().string();
      record_.finalFiles[relative] = session_->folder().readFile(relative);
    }
    if (session_->folder().exists("Brindlemoor.log")) {
      record_.finalFiles["Brindlemoor.log"] = session_->folder().readFile("Brindlemoor.log");
    }
    session_->detach();
  }

  // Both are references to the caller's objects, which must outlive the Runner.
  const SessionScript& script_;
  const RunOptions& options_;
  SessionRecord record_;
  std::unique_ptr<PluginSession> session_;
  // Set by the fault handler in the middle of a frame; observe() copies it to the record once the
  // frame is done.
  std::string fault_;
  uint64_t offsetMs_ = 0;
  // Where the next start() puts the player, so that a restart goes on from the same place.
  Position playerAt_;
  std::map<std::string, int32_t> handles_;
  std::map<int32_t, std::string> names_;
  std::size_t logSeen_ = 0;
  std::uintmax_t logSize_ = 0;
  std::size_t helpSeen_ = 0;
  std::size_t notificationsSeen_ = 0;
  std::map<int32_t, int> promptStates_;
  int32_t companion_ = 0;
  std::string companionName_;
  std::optional<OrderSeen> lastOrder_;
  std::string orderText_;
  std::optional<Walk> walk_;
  int32_t horse_ = 0;
  bool tracking_ = false;
  int32_t trackTarget_ = 0;
  bool awaitingRestoredName_ = false;
  // In session time, which goes on over restarts, so it needs no reset there.
  uint64_t nextSampleMs_ = 0;
};

}  // namespace

// Checks the whole script before anything is played. source serves only to begin the error
// messages.
SessionScript parseScript(const std::string& content, const std::string& source) {
  SessionScript script;
  try {
    const json root = json::parse(content, nullptr, true, /*ignore_comments=*/true);
    script.title = root.value("title", std::string());
    for (const json& model : root.value("models", json::array())) {
      ScriptModel entry;
      entry.name = model.at("name").get<std::string>();
      entry.hash = parseHash(model.at("hash"));
      // Having an "animalType" is what makes a model an animal; there is no separate flag for it.
      entry.info.animal = model.contains("animalType");
      if (entry.info.animal) {
        entry.info.animalType = parseHash(model.at("animalType"));
      }
      entry.info.dangerous = model.value("dangerous", false);
      entry.info.maxHealth = model.value("maxHealth", 100);
      script.models.push_back(entry);
    }
    for (const json& landmark : root.value("landmarks", json::array())) {
      script.landmarks.push_back({landmark.at("name").get<std::string>(),
                                  landmark.at("x").get<float>(), landmark.at("y").get<float>(),
                                  landmark.at("width").get<float>(),
                                  landmark.at("height").get<float>()});
    }
    double last = 0.0;
    for (const json& entry : root.at("steps")) {
      Step step;
      step.atSeconds = entry.at("at").get<double>();
      step.action = entry.at("do").get<std::string>();
      step.say = entry.value("say", std::string());
      step.fields = entry;
      // Steps must be in order of time, as the player of the script only moves forward. Equal
      // times are fine and run in file order, but 5.0 followed by 3.0 is refused, as is a first
      // step below 0.
      if (step.atSeconds < last) {
        throw std::runtime_error("step '" + step.action + "' at " + std::to_string(step.atSeconds) +
                                 " s comes before the step ahead of it");
      }
      last = step.atSeconds;
      script.steps.push_back(std::move(step));
    }
  } catch (const json::exception& error) {
    // The JSON library's exceptions don't derive from std::runtime_error, so they need their own
    // handler to come out as the type the callers expect.
    throw std::runtime_error(source + ": " + error.what());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(source + ": " + error.what());
  }
  return script;
}

SessionScript loadScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    throw std::runtime_error("cannot read the session script " + file.string());
  }
  std::ostringstream content;
  content << in.rdbuf();
  return parseScript(content.str(), file.string());
}

// The Runner lives only for this call, which keeps its references and the fault handler's pointer
// valid throughout.
SessionRecord playScript(const SessionScript& script, const RunOptions& options) {
  Runner runner(script, options);
  return runner.run();
}

std::string kindName(LineKind kind) {
  // With no default case, compilers can warn when a new kind has no name here; the return below
  // covers values outside the enum.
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

// Hours, minutes, seconds and tenths. 3725678 ms is 3725 s, so 1 hour, 62 % 60 = 2 minutes and 5
// seconds, with 678 / 100 = 6 tenths: "01:02:05.6". Tenths are cut off, not rounded, so a time is
// never shown ahead of itself.
std::string formatTime(uint64_t timeMs) {
  char buffer[32];
  const unsigned long long seconds = timeMs / 1000;
  std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu.%01llu", seconds / 3600,
                (seconds / 60) % 60, seconds % 60,
                static_cast<unsigned long long>((timeMs % 1000) / 100));
  return buffer;
}

}  // namespace sim::demo
