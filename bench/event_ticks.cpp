/*
 * Makes one event happen to a settled following_near companion and measures how the plug-in's next
 * tick differs from a quiet one. measureEvent builds a fresh session for the kind, counts the
 * native calls of a steady tick, calls the kind's trigger, then runs the tick that should handle
 * it and the ticks after it. The triggers change the sim's world or post to its queues for the
 * coming frame, so the very next runTicks call must be the measured one.
 */
#include "bench/event_ticks.h"

#include <array>
#include <string>

#include "bench/counting_allocations.h"
#include "bench/scenarios.h"
#include "brindlemoor_api.h"
#include "companion/companion_manager.h"
#include "script/entry.h"
#include "sim/joaat.h"
#include "sim/linux/saved_companion.h"
#include "storage/data_folder.h"

namespace bm::bench {
namespace {

void shotAnimal(sim::PluginSession& session, int32_t, int32_t deer) {
  sim::World& world = session.world();
  sim::Entity& animal = world.entities.get(deer);
  animal.position = sim::Position{40.0f, 0.0f, 0.0f};
  animal.dead = true;
  world.companion.killers[deer] = world.player.ped;
  // The frame number is the one the next runTicks call plays; posted for another frame, the event
  // would miss the counted tick.
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_SHOT_FIRED_BULLET_IMPACT"), {deer}));
}

void whistle(sim::PluginSession& session, int32_t, int32_t) {
  sim::World& world = session.world();
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
}

// The praise prompt, shown while the dog is beyond arm's reach.
void promptPress(sim::PluginSession& session, int32_t, int32_t) {
  sim::World& world = session.world();
  sim::SimPrompt* praise = nullptr;
  // No break here, so the last matching prompt wins; with none visible, nothing is pressed.
  for (sim::SimPrompt& prompt : world.prompts.prompts) {
    if (prompt.visible && prompt.enabled &&
        prompt.registration == sim::PromptRegistration::Standard) {
      praise = &prompt;
    }
  }
  if (praise != nullptr) {
    world.prompts.pressOver(praise->handle, world.frame + 1, 1);
  }
}

void trackingPrompt(sim::PluginSession& session, int32_t, int32_t deer) {
  sim::World& world = session.world();
  world.entities.get(deer).position = sim::Position{0.0f, 60.0f, 0.0f};
  // Same layout as the tracking scenario posts: 34 in slot 0, the target in slot 2, the other
  // slots zero.
  std::vector<int32_t> slots(10, 0);
  slots[0] = 34;
  slots[2] = deer;
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PLAYER_PROMPT_TRIGGERED"), slots));
}

void crossScriptEvent(sim::PluginSession& session, int32_t, int32_t deer) {
  sim::World& world = session.world();
  world.entities.get(deer).position = sim::Position{0.0f, 60.0f, 0.0f};
  world.events.post(sim::kScriptEventQueue, world.frame + 1,
                    sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME),
                                     sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME), deer));
}

// The health core's drain step, which saves Dog.dat: the game runs on until
// the step is due in the next tick.
void save(sim::PluginSession& session, int32_t, int32_t) {
  // Needs a started plug-in; measureEvent has returned already if setUp failed.
  const CompanionManager& manager = *companionManager;
  const uint64_t intervalMs =
      static_cast<uint64_t>(metaData->getInt(metakey::kCoreDrainRate)) * 1000u;
  const uint64_t frameMs = session.game().frameMs();
  // Stops once one more frame would pass the interval. With 10,000 ms and 16 ms frames it leaves
  // 10,000 ms elapsed, and the measured tick sees 10,016. A fault ends the loop too, as the drain
  // might then never come due.
  while (session.game().fault().empty() &&
         manager.clock.nowMs + frameMs - manager.drainFromMs <= intervalMs) {
    session.game().runFrames(1);
  }
}

const std::array kEvents = {
    EventKind{"shot_animal", "a deer the player shot 40 away", &shotAnimal},
    EventKind{"whistle", "the player whistles", &whistle},
    EventKind{"prompt_press", "the player presses the praise prompt", &promptPress},
    EventKind{"tracking_prompt", "the game's tracking prompt names a deer", &trackingPrompt},
    EventKind{"script_event", "another script names a trackable target", &crossScriptEvent},
    EventKind{"save", "the health core drains: Dog.dat is saved", &save},
};

// The name must match the entry in scenarios.cpp; otherwise the first scenario is used, which has
// no dog.
const Scenario& followingNear() {
  for (const Scenario& scenario : scenarios()) {
    if (std::string(scenario.name) == "following_near") {
      return scenario;
    }
  }
  return scenarios().front();
}

}  // namespace

std::span<const EventKind> eventKinds() {
  return kEvents;
}

// Native calls of the ticks run while it lives.
class TickCalls {
 public:
  explicit TickCalls(sim::Game& game) : game_(game) {
    // The observer holds the address of count_, so the object must not be copied and has to detach
    // before it dies.
    game_.observeCalls([](void* context, sim::Hash, const uint64_t*, std::size_t,
                          const uint64_t*) { ++*static_cast<uint64_t*>(context); },
                       &count_);
  }
  ~TickCalls() { game_.observeCalls(nullptr, nullptr); }
  TickCalls(const TickCalls&) = delete;
  TickCalls& operator=(const TickCalls&) = delete;
  uint64_t count() const { return count_; }

 private:
  sim::Game& game_;
  uint64_t count_ = 0;
};

EventAllocations measureEvent(const EventKind& kind) {
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  const Scenario& scenario = followingNear();
  EventAllocations counted;
  // A failed setup returns zero counts with handled false.
  if (!setUp(scenario, session).empty()) {
    return counted;
  }
  runTicks(scenario, session, 60);
  // Added before the steady tick, so both compared ticks have the deer in the world.
  const int32_t deer = session.world().entities.addPed(
      sim::Ped().model(sim::kDeerModel).animal(sim::kDeerType).at(0.0f, 60.0f));
  uint64_t steadyCalls = 0;
  {
    const TickCalls calls(session.game());
    runTicks(scenario, session, 1);
    steadyCalls = calls.count();
  }
  kind.trigger(session, scenarioCompanion(), deer);

  uint64_t eventCalls = 0;
  // Read after the trigger, because save runs whole frames of the plug-in that must stay out of
  // inTick. The counter runs for the whole process, so only differences count: 500 before and 512
  // after gives 12.
  const uint64_t before = pluginAllocations();
  {
    const TickCalls calls(session.game());
    runTicks(scenario, session, 1);
    eventCalls = calls.count();
  }
  counted.inTick = pluginAllocations() - before;
  const uint64_t afterBefore = pluginAllocations();
  runTicks(scenario, session, kTicksAfterEvent);
  counted.after = pluginAllocations() - afterBefore;
  // The plug-in did something about it: its tick made more calls than a
  // steady one.
  counted.handled = session.game().fault().empty() && eventCalls > steadyCalls;
  return counted;
}

}  // namespace bm::bench
