// Arbitrary game and script events for the running plug-in, the companion at
// the player's side: every rule of the event passes reads data that may
// have any slot count and name any handle. No sim fault (the sim aborts on
// one) and no exception left to the tick guard.
//
// Input, record after record: a frame step (0-3), a selector (which event,
// or the cross-script one), a slot count (0-63), then 4 bytes per slot; a
// slot whose top nibble is F names one of the world's handles instead (the
// player, the dog, a deer, a cougar, 0, -1, one never issued).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brindlemoor_api.h"
#include "fuzz/fuzz_world.h"
#include "sim/joaat.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  uint32_t word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = value << 8 | byte();
    }
    return value;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kGameEvents[] = {
    "EVENT_PED_ANIMAL_INTERACTION",  "EVENT_SHOT_FIRED_BULLET_IMPACT",
    "EVENT_PLAYER_PROMPT_TRIGGERED", "EVENT_PED_WHISTLE",
    "EVENT_TRIGGERED_ANIMAL_WRITHE", "EVENT_UNHANDLED_BY_THE_PLUGIN"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bm::fuzz::FuzzWorld w = bm::fuzz::startWithCompanion();
  sim::PluginSession& session = *w.session;
  sim::World& world = session.world();
  const int32_t handles[] = {world.player.ped, w.dog, w.deer, w.cougar, 0, -1, 0x7FFF1234};
  auto value = [&](uint32_t raw) -> int32_t {
    if ((raw >> 28) == 0xF) {
      return handles[(raw & 0xFF) % (sizeof handles / sizeof handles[0])];
    }
    return static_cast<int32_t>(raw);
  };

  Reader in(data, size);
  int records = 0;
  while (!in.empty() && records++ < 64) {
    const int step = in.byte() % 4;
    const uint8_t selector = in.byte();
    const std::size_t count = in.byte() % 64;
    std::vector<int32_t> slots;
    for (std::size_t i = 0; i < count; ++i) {
      slots.push_back(value(in.word()));
    }
    const uint64_t frame = world.frame + 1;
    const std::size_t kind = selector % 8;
    if (kind < 6) {
      world.events.post(sim::kGameEventQueue, frame,
                        sim::gameEvent(sim::joaat(kGameEvents[kind]), slots));
    } else {
      // The cross-script event: the name's hash and the target packed into
      // the first slot, the rest as given.
      const uint32_t name = kind == 6 ? sim::joaat(BRINDLEMOOR_TRACKING_EVENT_NAME)
                                      : static_cast<uint32_t>(slots.empty() ? 0 : slots[0]);
      sim::SimEvent event = sim::scriptEvent(sim::joaat(BRINDLEMOOR_EVENT_TYPE_NAME), name,
                                             slots.size() > 1 ? slots[1] : w.deer);
      if (selector & 0x80) {
        event.slots.resize(count);  // the wrong size
      }
      world.events.post(sim::kScriptEventQueue, frame, std::move(event));
    }
    session.game().runFrames(step);
  }
  session.game().runFrames(30);
  bm::fuzz::abortOnGuardReport(session);
  return 0;
}
