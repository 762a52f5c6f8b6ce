#include "bench/scenarios.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brindlemoor_api.h"
#include "sim/joaat.h"
#include "sim/linux/saved_companion.h"
#include "sim/world.h"

namespace bm::bench {
namespace {

// The ped handles of the scenario, found again by settle and everyTick.
struct Cast {
  int32_t dog = 0;
  int32_t deer = 0;
  std::vector<int32_t> crowd;
  sim::Position crowdCentre;
};
Cast cast;

// A saved husky whose ped stands at (x, y), marked, so start-up adopts it;
// the player at the origin with an empty satchel; the HUD records nothing.
void companionAt(sim::PluginSession& session, float x, float y) {
  sim::installSavedHusky(session.folder(), BM_DATA_DIR);
  sim::World& world = session.world();
  sim::defineHusky(world);
  sim::defineDeer(world);
  world.entities.player().inventory = sim::kPlayerInventory;
  world.hud.recordDraws = false;
  cast = Cast{};
  cast.dog = sim::addAdoptableHusky(world, x, y);
}

bool adopted(sim::PluginSession& session) {
  return session.world().entities.get(cast.dog).values[BRINDLEMOOR_COMPANION_VALUE] == 1 &&
         session.world().companion.setups.count(cast.dog) != 0;
}

float distanceToPlayer(sim::PluginSession& session, int32_t ped) {
  sim::World& world = session.world();
  const sim::Position& a = world.entities.get(ped).position;
  const sim::Position& b = world.entities.player().position;
  return std::hypot(a.x - b.x, a.y - b.y);
}

void whistle(sim::PluginSession& session) {
  sim::World& world = session.world();
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
  session.game().runFrames(10);
  world.events.frames[sim::kGameEventQueue].clear();
}

void noCompanion(sim::PluginSession& session) {
  session.folder().installDataFolder(BM_DATA_DIR);
}

std::string runOn(sim::PluginSession& session) {
  session.game().runFrames(30);
  return "";
}

// Following 4 units behind the player, who looks at it (the HUD meter is
// drawn) and keeps walking, so it never settles within reach.
void followingNearWorld(sim::PluginSession& session) {
  companionAt(session, 0.0f, -4.0f);
  session.world().player.focusEntity = cast.dog;
}
std::string followingNearSettle(sim::PluginSession& session) {
  if (!adopted(session)) {
    return "the companion was not adopted";
  }
  whistle(session);
  session.game().runFrames(30);
  return "";
}
void keepPlayerAhead(sim::PluginSession& session) {
  sim::World& world = session.world();
  const sim::Position dog = world.entities.get(cast.dog).position;
  world.entities.player().position = sim::Position{dog.x, dog.y + 4.0f, dog.z};
}

// As following_near, with JoinGunfights on and nobody fighting: the quick
// combat query every tick, the peds around searched once a second.
void setSetting(sim::PluginSession& session, const std::string& line) {
  const std::string path = "Brindlemoor/Brindlemoor.ini";
  std::string ini = session.folder().readFile(path);
  const std::string key = line.substr(0, line.find('=') + 1);
  const std::size_t at = ini.find("\n" + key);
  if (at == std::string::npos) {
    ini += "\n" + line + "\n";
  } else {
    ini.replace(at + 1, ini.find('\n', at + 1) - at - 1, line);
  }
  session.folder().writeFile(path, ini);
}
// The same, with RecordSession=1: every host call goes into the recording.
void followingNearRecordedWorld(sim::PluginSession& session) {
  followingNearWorld(session);
  setSetting(session, "RecordSession=1");
}
void joinsGunfightsWorld(sim::PluginSession& session) {
  followingNearWorld(session);
  setSetting(session, "JoinGunfights=1");
}

// As following_near, with JoinGunfights on, the player in a gunfight with
// 200 men who shoot at it from beyond the 40 units the dog goes out to:
// nobody to go for, and the target search at most twice a second. The crowd
// keeps its place around the player as the player walks.
void gunfightCrowdWorld(sim::PluginSession& session) {
  joinsGunfightsWorld(session);
  sim::World& world = session.world();
  constexpr int kCrowd = 200;
  for (int i = 0; i < kCrowd; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kCrowd;
    const float distance = 45.0f + static_cast<float>(i % 5) * 5.0f;
    cast.crowd.push_back(
        world.entities.addPed(sim::Ped()
                                  .model(sim::kManModel)
                                  .at(distance * std::cos(angle), distance * std::sin(angle))
                                  .fighting(world.player.ped)));
  }
  cast.crowdCentre = world.entities.player().position;
}
void keepCrowdAround(sim::PluginSession& session) {
  sim::World& world = session.world();
  const sim::Position player = world.entities.player().position;
  const float dx = player.x - cast.crowdCentre.x;
  const float dy = player.y - cast.crowdCentre.y;
  for (int32_t ped : cast.crowd) {
    sim::Position& at = world.entities.get(ped).position;
    at.x += dx;
    at.y += dy;
  }
  cast.crowdCentre = player;
}
std::string gunfightCrowdSettle(sim::PluginSession& session) {
  std::string failure = followingNearSettle(session);
  keepCrowdAround(session);
  return failure;
}
void keepPlayerAheadInTheCrowd(sim::PluginSession& session) {
  keepPlayerAhead(session);
  keepCrowdAround(session);
}

// 150 units away, beyond the whistle's 100, caught on the scenery: the
// retrieve prompt is offered.
void followingFarWorld(sim::PluginSession& session) {
  companionAt(session, 0.0f, -150.0f);
  session.world().entities.get(cast.dog).stuck = true;
}
std::string followingFarSettle(sim::PluginSession& session) {
  if (!adopted(session)) {
    return "the companion was not adopted";
  }
  session.game().runFrames(30);
  return distanceToPlayer(session, cast.dog) > 100.0f ? "" : "the dog came into whistle range";
}

// Tracking a deer that keeps 30 units ahead of it, the player 10 behind: a
// new scent leg is planned whenever the last one is walked.
void trackingWorld(sim::PluginSession& session) {
  companionAt(session, 0.0f, -2.0f);
  cast.deer = session.world().entities.addPed(
      sim::Ped().model(sim::kDeerModel).animal(sim::kDeerType).at(0.0f, 28.0f));
}
std::string trackingSettle(sim::PluginSession& session) {
  if (!adopted(session)) {
    return "the companion was not adopted";
  }
  sim::World& world = session.world();
  std::vector<int32_t> slots(10, 0);
  slots[0] = 34;
  slots[2] = cast.deer;
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PLAYER_PROMPT_TRIGGERED"), slots));
  session.game().runFrames(5);
  world.events.frames[sim::kGameEventQueue].clear();
  session.game().runFrames(60);
  return world.activity.sequencesOpened > 0 ? "" : "no scent leg was planned";
}
void keepDeerAhead(sim::PluginSession& session) {
  sim::World& world = session.world();
  const sim::Position dog = world.entities.get(cast.dog).position;
  world.entities.get(cast.deer).position = sim::Position{dog.x, dog.y + 30.0f, dog.z};
  world.entities.player().position = sim::Position{dog.x, dog.y - 10.0f, dog.z};
}

// Idle 2 units from the player with an empty satchel: every tick searches
// the provisions for food and shows the near prompts.
void idleNearWorld(sim::PluginSession& session) {
  companionAt(session, 2.0f, 0.0f);
}
std::string idleNearSettle(sim::PluginSession& session) {
  if (!adopted(session)) {
    return "the companion was not adopted";
  }
  session.game().runFrames(30);
  return distanceToPlayer(session, cast.dog) < 3.0f ? "" : "the dog is not within reach";
}

// Budgets: about 1.1 times the floor of the calls each frame must make (no
// query repeated with the same arguments, no state push that repeats the
// last, no name hashed through the game, distances between known positions
// computed here); instructions at most what they were before the calls came
// down to that floor, following_near at 2,500.
const std::array kScenarios = {
    Scenario{"no_companion", "no companion, nothing around the player", &noCompanion, &runOn,
             nullptr, 4, 225},
    Scenario{"following_near", "following 4 behind, prompts shown, HUD meter drawn",
             &followingNearWorld, &followingNearSettle, &keepPlayerAhead, 45, 2500},
    // One call a tick more than following_near; the crowd 1.2 times its
    // budget, its instructions about 1.1 times what the search twice a
    // second costs (every tick, it cost 174 calls).
    Scenario{"joins_gunfights", "following_near with JoinGunfights on, no fight",
             &joinsGunfightsWorld, &followingNearSettle, &keepPlayerAhead, 46, 2600},
    Scenario{"gunfight_crowd", "following_near in a gunfight, 200 hostiles beyond the radius",
             &gunfightCrowdWorld, &gunfightCrowdSettle, &keepPlayerAheadInTheCrowd, 54, 4800},
    Scenario{"following_far", "150 away, out of whistle range, retrieve offered",
             &followingFarWorld, &followingFarSettle, nullptr, 32, 2339},
    Scenario{"tracking", "tracking a deer that keeps 30 ahead", &trackingWorld, &trackingSettle,
             &keepDeerAhead, 37, 3083},
    Scenario{"idle_near", "idle 2 from the player, the feed search on every tick", &idleNearWorld,
             &idleNearSettle, nullptr, 57, 3417},
    Scenario{"following_near_recorded", "following_near with the session recorded",
             &followingNearRecordedWorld, &followingNearSettle, &keepPlayerAhead, 45, 0,
             "following_near"},
};

}  // namespace

int32_t scenarioCompanion() {
  return cast.dog;
}

std::span<const Scenario> scenarios() {
  return kScenarios;
}

std::string setUp(const Scenario& scenario, sim::PluginSession& session) {
  scenario.prepare(session);
  session.start();
  if (session.game().scriptEnded()) {
    return "start-up failed";
  }
  std::string failure = scenario.settle(session);
  if (failure.empty() && !session.game().fault().empty()) {
    failure = "sim fault: " + session.game().fault();
  }
  return failure;
}

void runTicks(const Scenario& scenario, sim::PluginSession& session, int ticks) {
  if (scenario.everyTick == nullptr) {
    session.game().runFrames(ticks);
    return;
  }
  for (int i = 0; i < ticks; ++i) {
    scenario.everyTick(session);
    session.game().runFrames(1);
  }
}

}  // namespace bm::bench
