/*
 * Plays a parsed session script against the simulated game and returns the record of what
 * happened. The run loop brings the game's clock up to each step's time, then hands the step to
 * the apply overload for its kind, which changes the world, posts events for the next frame or
 * presses prompts. Between steps every frame goes the same way: the player is moved, the game
 * runs, the recorder looks. A restart replaces the session object while the record, the recorder
 * and the session time carry on. Faults and exceptions end the play and are kept in the record,
 * which is returned all the same.
 */
#include "sim/demo/runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "brindlemoor_api.h"
#include "sim/demo/recorder.h"
#include "sim/joaat.h"
#include "sim/prompts.h"
#include "sim/world.h"

namespace sim::demo {
namespace {

// Game time run right after a game starts. start() turns it into frames: at 16 ms, 500 / 16 is 31,
// and the 2 added make 33 frames or 528 ms, so the rounding down never cuts the wait short.
constexpr uint32_t kStartUpWaitMs = 500;

std::string whole(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// A walk in progress. With entity 0 the goal is a fixed point and keep is not used; otherwise
// movePlayer() refreshes the goal from the entity before each move.
struct Walk {
  Position goal;
  float unitsPerSecond = 0.0f;
  // Walking up to an entity: the goal moves with it, and the walk ends this
  // far from it.
  int32_t entity = 0;
  float keep = 0.0f;
};

class Runner {
 public:
  // Keeps references to the script and the options, so both must outlive the runner. The recorder
  // writes into record_, which is therefore declared ahead of it.
  Runner(const SessionScript& script, const RunOptions& options)
      : script_(script), options_(options), recorder_(record_, options.trace, options.onLine) {
    record_.dataFolder = options.dataFolder;
  }

  // Meant to be called once, since it moves the record out at the end. A step that throws, for
  // instance by naming a companion that is not there, ends the play with the exception's text as
  // the fault.
  SessionRecord run() {
    try {
      for (const Step& step : script_.steps) {
        advanceTo(static_cast<uint64_t>(std::llround(step.atSeconds * 1000.0)));
        // The frames run on the way to this step may have faulted; the step is then not played
        // into a stopped game.
        if (!record_.fault.empty()) {
          break;
        }
        play(step);
      }
      // Let the last step take effect.
      if (session_ != nullptr && record_.fault.empty()) {
        // Events and prompt presses are posted for the frame after the current one, so without
        // more frames those of the last step would never be seen.
        runFrames(2);
      }
    } catch (const std::exception& error) {
      record_.fault = error.what();
    }
    if (!record_.fault.empty()) {
      recorder_.line(LineKind::World, "stopped: " + record_.fault);
    }
    // The order matters: finish() needs the game still attached, and the recordings are closed by
    // the unload that detach() brings, so they are read last.
    if (session_ != nullptr) {
      recorder_.finish();
      session_->detach();
      keepRecordings();
    }
    // record_ is a member, so it would be copied without the move.
    return std::move(record_);
  }

 private:
  World& world() { return session_->world(); }
  uint64_t now() const { return recorder_.now(); }

  // --- frames ---------------------------------------------------------------

  void advanceTo(uint64_t timeMs) {
    // Notes may come before the start step, when there is no clock to advance.
    if (session_ == nullptr) {
      return;
    }
    const uint32_t frameMs = session_->game().frameMs();
    // Stops at the last frame that does not pass the time: with 16 ms frames and a step at 1000
    // ms, a clock at 976 goes to 992 and stays, as 1008 would be late. The fault test is needed
    // too, because runFrames() does nothing after a fault and the clock would stand still forever.
    while (now() + frameMs <= timeMs && record_.fault.empty()) {
      runFrames(1);
    }
  }

  void runFrames(int count) {
    for (int i = 0; i < count && record_.fault.empty(); ++i) {
      // Moved ahead of the frame, so the game and then the recorder see the player where this
      // frame puts him.
      movePlayer();
      session_->game().runFrames(1);
      // The fault handler fills fault_ while the game runs. It is copied over here, which ends
      // every frame loop, and the recorder does not observe the faulted frame.
      if (!fault_.empty()) {
        record_.fault = fault_;
        return;
      }
      recorder_.observe();
    }
  }

  void movePlayer() {
    if (!walk_) {
      return;
    }
    Entity& player = world().entities.player();
    if (walk_->entity != 0) {
      const Entity* there = world().entities.find(walk_->entity);
      // An entity that no longer exists ends the walk just as reaching it does. Being near enough
      // already means the player does not move at all.
      if (there == nullptr || distanceBetween(player.position, there->position) <= walk_->keep) {
        endWalk();
        return;
      }
      walk_->goal = there->position;
    }
    // Distance covered in one frame: 1.5 units a second at 16 ms gives 0.024.
    const float step = walk_->unitsPerSecond * static_cast<float>(world().frameMs) / 1000.0f;
    const float left = distanceBetween(player.position, walk_->goal);
    // Landing exactly on the goal avoids overshooting it and walking back and forth, and keeps a
    // distance of 0 out of the division below. The goal is copied before endWalk() clears the walk
    // that holds it.
    if (left <= step) {
      player.position = walk_->goal;
      endWalk();
    } else {
      player.position.x += (walk_->goal.x - player.position.x) * step / left;
      player.position.y += (walk_->goal.y - player.position.y) * step / left;
    }
    // A mounted horse is put where the player is, also in the frame that ends the walk at its
    // goal.
    if (horse_ != 0) {
      if (Entity* horse = world().entities.find(horse_)) {
        horse->position = player.position;
      }
    }
  }

  void endWalk() {
    walk_.reset();
    recorder_.walkEnded();
  }

  // --- names ----------------------------------------------------------------

  int32_t handle(const std::string& name) {
    if (name == "player") {
      return kPlayerPedHandle;
    }
    if (name == "companion") {
      if (recorder_.companion() == 0) {
        throw std::runtime_error("there is no companion now");
      }
      return recorder_.companion();
    }
    // The script was checked at load: every other name was placed.
    return handles_.at(name);
  }

  Position positionOf(const std::string& name) {
    return world().entities.get(handle(name)).position;
  }

  // The say text with its distances measured now.
  std::string narration(const Step& step, const std::string& entity) {
    std::string text;
    std::size_t from = 0;
    while (true) {
      const std::size_t open = step.say.find('{', from);
      text += step.say.substr(from, open == std::string::npos ? std::string::npos : open - from);
      if (open == std::string::npos) {
        return text;
      }
      const std::size_t close = step.say.find('}', open);
      const std::string name = step.say.substr(open + 1, close - open - 1);
      const Position player = world().entities.player().position;
      if (name == "dog") {
        text += recorder_.companion() == 0
                    ? "?"
                    : whole(distanceBetween(player, positionOf("companion")));
      } else if (name == "entity") {
        text += whole(distanceBetween(player, positionOf(entity)));
      } else {
        text += recorder_.companion() == 0
                    ? "?"
                    : whole(distanceBetween(positionOf("companion"), positionOf(entity)));
      }
      from = close + 1;
    }
  }

  // --- steps ----------------------------------------------------------------

  void play(const Step& step) {
    std::visit(
        [&](const auto& what) {
          using Kind = std::decay_t<decltype(what)>;
          if constexpr (std::is_same_v<Kind, PlaceStep>) {
            // Said after the entity is there, so its distance can be told.
            apply(what);
            say(step, what.id);
          } else {
            say(step, entityOf(what));
            apply(what);
          }
        },
        step.what);
  }

  // The entity a step's {entity} and {dogTo} are measured to. It must cover the same kinds as
  // stepEntity() in the script parser, place aside; a kind allowed there but missing here would
  // look up an empty name and end the play.
  template <typename Kind>
  static std::string entityOf(const Kind& what) {
    if constexpr (std::is_same_v<Kind, ShootStep> || std::is_same_v<Kind, TargetStep>) {
      return what.entity;
    } else if constexpr (std::is_same_v<Kind, ScriptEventStep>) {
      return what.target;
    } else if constexpr (std::is_same_v<Kind, WalkStep>) {
      return what.entity;
    } else {
      return "";
    }
  }

  void say(const Step& step, const std::string& entity) {
    if (!step.say.empty()) {
      // Before the first game there is no world to measure in, so the text is written as it
      // stands.
      recorder_.line(LineKind::Player, session_ == nullptr ? step.say : narration(step, entity));
    }
  }

  void apply(const StartStep&) { start(nullptr); }
  void apply(const NoteStep& step) { recorder_.line(LineKind::Note, step.text); }

  void apply(const PlaceStep& step) {
    const ScriptModel& model = script_.models[step.model];
    // With near set, the step's point is an offset from where that entity is now: (3, -2) near one
    // at (10, 5) gives (13, 3). It is worked out once and does not follow the entity.
    Point at = step.at;
    if (!step.near.empty()) {
      const Position base = positionOf(step.near);
      at.x += base.x;
      at.y += base.y;
    }
    Ped ped;
    ped.model(model.hash).at(at.x, at.y);
    if (model.info.animal) {
      ped.animal(model.info.animalType);
    }
    if (model.info.dangerous) {
      ped.dangerous();
    }
    if (step.dead) {
      ped.dead();
    }
    if (step.walking) {
      ped.walking(step.walking->x, step.walking->y);
    }
    if (!step.fighting.empty()) {
      ped.fighting(handle(step.fighting)).fleesBelow(step.fleesBelow);
    }
    Entity record = ped.record();
    record.maxHealth = model.info.maxHealth;
    record.health = model.info.maxHealth;
    const int32_t entity = world().entities.create(record);
    if (step.promptGroup) {
      world().prompts.entityGroups[entity] = *step.promptGroup;
    }
    // An id placed again in the same game names the newer entity from here on.
    handles_[step.id] = entity;
    recorder_.named(entity, step.id);
    if (!step.fighting.empty()) {
      recorder_.fighter(entity, step.id);
    }
    recorder_.marker(step.mark, step.id, entity);
    const Position& p = world().entities.get(entity).position;
    char where[64];
    std::snprintf(where, sizeof where, "(%.1f, %.1f)", p.x, p.y);
    recorder_.line(LineKind::World, step.id + " (" + model.name + ") at " + where);
  }

  void apply(const WalkStep& step) {
    // Replaces a walk still in progress. The first move comes with the next frame.
    Walk walk{{step.to.x, step.to.y, 0.0f}, step.speed};
    if (!step.entity.empty()) {
      walk.entity = handle(step.entity);
      walk.keep = step.keep;
      walk.goal = world().entities.get(walk.entity).position;
    }
    walk_ = walk;
    recorder_.walkStarted(step.dogFollows);
  }

  void apply(const TeleportStep& step) {
    // Without this, a walk in progress would carry the player from the new place back toward its
    // old goal in the next frame.
    endWalk();
    world().entities.player().position = {step.to.x, step.to.y, 0.0f};
    recorder_.playerJumped();
  }

  void apply(const MountStep& step) {
    // Two things are set: linkedEntity is what the game reads, while horse_ is what movePlayer()
    // uses to bring the horse along.
    horse_ = handle(step.horse);
    world().player.linkedEntity = horse_;
    recorder_.marker("horse", step.horse, horse_);
  }

  void apply(const DismountStep&) {
    horse_ = 0;
    world().player.linkedEntity = 0;
  }

  void apply(const TargetStep& step) {
    // An empty name comes from null in the script and clears the target.
    world().player.targetEntity = step.entity.empty() ? 0 : handle(step.entity);
  }

  void apply(const LookStep& step) {
    world().player.focusEntity = step.entity.empty() ? 0 : handle(step.entity);
  }

  void apply(const EventStep& step) {
    std::vector<int32_t> values;
    for (const EventValue& value : step.values) {
      switch (value.kind) {
        case EventValue::Kind::Number:
          values.push_back(value.number);
          break;
        case EventValue::Kind::NameHash:
          // The event carries signed values, so the hash keeps its bits and may turn negative:
          // 0xFFFFFFFF becomes -1.
          values.push_back(static_cast<int32_t>(joaat(value.name)));
          break;
        case EventValue::Kind::Entity:
          values.push_back(handle(value.name));
          break;
      }
    }
    // The current frame has already run, so the event is put in the queue of the next one.
    world().events.post(kGameEventQueue, world().frame + 1, gameEvent(joaat(step.type), values));
  }

  void apply(const ScriptEventStep& step) {
    const int32_t target = handle(step.target);
    world().events.post(kScriptEventQueue, world().frame + 1,
                        scriptEvent(joaat(BRINDLEMOOR_EVENT_TYPE_NAME), joaat(step.name), target));
    recorder_.trackingTarget(target);
  }

  void apply(const ShootStep& step) {
    const int32_t animal = handle(step.entity);
    Entity& target = world().entities.get(animal);
    // The death and the killer are in the world before the event is posted, so whoever handles the
    // shot in the next frame finds the animal already dead by the player's hand.
    target.dead = true;
    target.health = 0;
    world().companion.killers[animal] = kPlayerPedHandle;
    world().events.post(kGameEventQueue, world().frame + 1,
                        gameEvent(joaat("EVENT_SHOT_FIRED_BULLET_IMPACT"), {animal}));
    recorder_.shot(animal, step.mark);
  }

  void apply(const WhistleStep&) {
    // The game reports the player's whistle as an event naming the whistler.
    world().events.post(kGameEventQueue, world().frame + 1,
                        gameEvent(joaat("EVENT_PED_WHISTLE"), {kPlayerPedHandle, 0}));
  }

  void apply(const GiveStep& step) {
    world().inventories.give(kPlayerInventory, joaat(step.item), step.count);
  }

  void apply(const CarryStep& step) {
    world().entities.player().carrying = step.entity.empty() ? 0 : handle(step.entity);
    if (!step.entity.empty()) {
      recorder_.marker("carcass", step.entity, handle(step.entity));
    }
  }

  void apply(const InteriorStep& step) { world().entities.player().inInterior = step.inside; }

  void apply(const SetStep& step) {
    Entity& entity = world().entities.get(handle(step.entity));
    // Fields left out of the step keep their value, and none changes another: setting health to 0
    // does not set dead.
    if (step.health) {
      entity.health = *step.health;
    }
    if (step.down) {
      entity.down = *step.down;
    }
    if (step.dead) {
      entity.dead = *step.dead;
    }
    if (step.position) {
      entity.position = {step.position->x, step.position->y, 0.0f};
    }
    if (step.walking) {
      entity.velocity = {step.walking->x, step.walking->y, 0.0f};
    }
  }

  void apply(const FrameTimeStep& step) {
    session_->game().setFrameMs(step.ms);
    recorder_.line(LineKind::World,
                   "frames of " + std::to_string(session_->game().frameMs()) + " ms");
  }

  // The HUD as drawn in this frame; with waitFor, in the first frame within
  // the time given that draws that texture.
  void apply(const HudStep& step) {
    // Waiting uses up session time: at 5000 ms with 2 seconds allowed it may run to 7000, and
    // steps due by then play as soon as it ends. The current frame is tested first, so a texture
    // already drawn costs no frame. When the time runs out the HUD is recorded as it is.
    const uint64_t until = now() + static_cast<uint64_t>(step.withinSeconds * 1000.0);
    const auto drawn = [&] {
      for (const DrawnSprite& sprite : world().hud.drawnIn(world().frame)) {
        if (sprite.texture == step.waitFor) {
          return true;
        }
      }
      return false;
    };
    while (!step.waitFor.empty() && !drawn() && now() < until && record_.fault.empty()) {
      runFrames(1);
    }
    recorder_.hud(step.name);
  }

  void apply(const RestartStep&) { restart(); }

  void apply(const SettingStep& step) {
    const std::string path = "Brindlemoor/Brindlemoor.ini";
    // The newline put in front lets a setting on the first line be found like the others, and
    // stops a name from matching the tail of a longer one. It also means ini is never empty when
    // back() is called. It is cut off again on writing.
    std::string ini = "\n" + session_->folder().readFile(path);
    const std::string line = step.name + "=" + step.value;
    const std::size_t at = ini.find("\n" + step.name + "=");
    if (at == std::string::npos) {
      ini += (ini.back() == '\n' ? "" : "\n") + line + "\n";
    } else {
      const std::size_t end = ini.find('\n', at + 1);
      // Replaces the text between the two newlines, leaving both in place. Setting B to 3 in "A=1"
      // and "B=2" finds the newline at 4 and replaces the three characters from 5, up to the end.
      ini.replace(at + 1, (end == std::string::npos ? ini.size() : end) - at - 1, line);
    }
    session_->folder().writeFile(path, ini.substr(1));
    recorder_.line(LineKind::World, "settings file: " + line + " (read at the next start)");
  }

  // Searches from the newest prompt back and prefers one that is on offer; failing that, it gives
  // the newest match that is hidden or disabled. "Track" also matches "Track Elk" but not
  // "Tracker". The pointer leads into the world's own list, so use it before running another
  // frame.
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

  // A press prompt is pressed in one frame; a hold prompt is held down for
  // its hold time.
  void apply(const PromptStep& step) {
    if (step.keyboard) {
      // Set before the press, so the answer is waiting if the prompt opens the keyboard.
      world().keyboard.answer = KeyboardAnswer{step.confirm, *step.keyboard};
    }
    SimPrompt* prompt = findPrompt(step.prompt);
    if (prompt == nullptr) {
      recorder_.line(LineKind::World, "(no prompt '" + step.prompt + "' was ever offered)");
      return;
    }
    // A prompt that is not on offer is noted in the timeline but pressed all the same.
    if (!(prompt->visible && prompt->enabled)) {
      std::string where;
      if (recorder_.companion() != 0) {
        where =
            ", the dog is " +
            whole(distanceBetween(world().entities.player().position, positionOf("companion"))) +
            " away";
      }
      recorder_.line(LineKind::World,
                     "(the prompt '" + step.prompt + "' is not offered now" + where + ")");
    }
    recorder_.trackingOrdered(step.prompt == "Track");
    if (prompt->registration != PromptRegistration::Standard) {
      world().prompts.holdOver(prompt->handle, world().frame + 1,
                               framesToHold(prompt->holdTimeMs, world().frameMs) + 1);
    } else {
      world().prompts.pressOver(prompt->handle, world().frame + 1, 1);
    }
  }

  // --- games ----------------------------------------------------------------

  void start(const std::map<std::string, std::string>* files) {
    GameOptions game;
    game.trace = options_.trace;
    session_ = std::make_unique<PluginSession>(game);
    session_->game().setFaultHandler([this](const std::string& message) {
      // Keeps the first fault; later ones may only follow from it.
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
    // Nobody knows whether the game ever says the player's ped is in combat:
    // the session plays as if it never did, so a fight is seen only from
    // those who fight the player.
    world().player.neverInCombat = true;
    recorder_.begin(*session_, offsetMs_);
    session_->attach();
    recorder_.line(LineKind::World, files == nullptr ? "game started with the data folder " +
                                                           options_.dataFolder.string()
                                                     : "game started again");
    runFrames(static_cast<int>(kStartUpWaitMs / session_->game().frameMs()) + 2);
  }

  // The recordings of the game that just quit, closed by its unload.
  void keepRecordings() {
    for (const auto& entry : std::filesystem::directory_iterator(session_->folder().root())) {
      const std::string name = entry.path().filename().string();
      // Looks at the top level of the game's folder only, not into its subfolders.
      if (entry.is_regular_file() && name.rfind("Brindlemoor-", 0) == 0 &&
          entry.path().extension() == ".replay") {
        // Each game's clock starts at the same time: one folder a game.
        record_.recordings["recordings/game-" + std::to_string(record_.restarts + 1) + "/" + name] =
            session_->folder().readFile(name);
      }
    }
  }

  // What the next game needs (files, player position, elapsed time) is taken while the old session
  // still exists. The recorder holds a plain pointer to that session, so it must not be called
  // between the reset and the begin() in start().
  void restart() {
    const std::map<std::string, std::string> files = session_->folder().readFiles("Brindlemoor");
    playerAt_ = world().entities.player().position;
    recorder_.beforeRestart();
    recorder_.line(LineKind::World, "the game quits");
    // Keeps session time running over restarts: a game that quits at 60000 ms has the next one
    // begin at 60000.
    offsetMs_ += session_->game().gameTimeMs();
    session_->detach();
    // Called before restarts goes up, so the first game's recordings are filed under game-1.
    keepRecordings();
    session_.reset();
    // Handles, walk and horse belong to the world that is gone.
    handles_.clear();
    walk_.reset();
    horse_ = 0;
    ++record_.restarts;
    start(&files);
  }

  const SessionScript& script_;
  const RunOptions& options_;
  SessionRecord record_;
  Recorder recorder_;
  std::unique_ptr<PluginSession> session_;
  std::string fault_;
  uint64_t offsetMs_ = 0;
  Position playerAt_;
  std::map<std::string, int32_t> handles_;
  std::optional<Walk> walk_;
  int32_t horse_ = 0;
};

}  // namespace

SessionRecord playScript(const SessionScript& script, const RunOptions& options) {
  Runner runner(script, options);
  return runner.run();
}

}  // namespace sim::demo
