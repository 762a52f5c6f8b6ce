// The player's ped, the name hash, the game timer and the registration of
// entity value names.
#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {

void registerCoreNatives(NativeTable& natives, World& world) {
  natives.add(
      0x096275889B8E0EE0, "PLAYER_PED_ID", 0,
      [&world](const NativeArgs&, NativeResult& result) { result.setInt(world.player.ped); });

  natives.add(0xFD340785ADF8CFB7, "GET_HASH_KEY", 1,
              [](const NativeArgs& args, NativeResult& result) {
                const char* name = args.text(0);
                // The game reads the name through the pointer it is given.
                if (name == nullptr) {
                  throw NativeFault("GET_HASH_KEY given no name");
                }
                result.setUnsigned(joaat(name));
              });

  // Milliseconds of game time; it wraps as the game's 32-bit timer does.
  natives.add(0x4F67E8ECA7D3F667, "GET_GAME_TIMER", 0,
              [&world](const NativeArgs&, NativeResult& result) {
                result.setUnsigned(static_cast<uint32_t>(world.gameTimeMs));
              });

  natives.add(0xD53343AA4FB7DD28, "GET_RANDOM_INT_IN_RANGE", 2,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setInt(world.random.next(args.i32(0), args.i32(1)));
              });

  natives.add(0x0B253D644E3C36B3, "REGISTER_ENTITY_VALUE_NAME", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                const char* name = args.text(0);
                world.entityValues.names.push_back(
                    EntityValueName{name == nullptr ? "" : name, args.i32(1)});
              });
}

}  // namespace sim
