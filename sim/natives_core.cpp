// The player's ped, the name hash, the game timer and the registration of
// entity value names.
#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {

void registerCoreNatives(NativeTable& natives, World& world) {
  natives.add(native::GET_HASH_KEY, [](const NativeArgs& args, NativeResult& result) {
    const char* name = args.text(0);
    // The game reads the name through the pointer it is given.
    if (name == nullptr) {
      throw NativeFault("GET_HASH_KEY given no name");
    }
    result.setUnsigned(joaat(name));
  });

  // Milliseconds of game time; it wraps as the game's 32-bit timer does.
  natives.add(native::GET_GAME_TIMER, [&world](const NativeArgs&, NativeResult& result) {
    result.setUnsigned(static_cast<uint32_t>(world.gameTimeMs));
  });

  natives.add(native::GET_RANDOM_INT_IN_RANGE,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setInt(world.random.next(args.i32(0), args.i32(1)));
              });
}

}  // namespace sim
