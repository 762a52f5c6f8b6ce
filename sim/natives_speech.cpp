// The dog's sounds and the player's speech lines.
#include <algorithm>
#include <cstring>

#include "sim/natives.h"

namespace sim {
namespace {

// Records the sounds and speech lines that scripts order, dropping orders to peds that orderedPed
// does not find. A speech order arrives as a block of seven slots, which is copied, judged by
// acceptedBlock and then filed under either speech or rejectedSpeech, so a malformed block leaves
// a trace instead of a fault.
constexpr uint32_t kSpeechBlockMarker = 0x67F3AB43;

uint32_t low(uint64_t slot) {
  return static_cast<uint32_t>(slot);
}

// The game speaks a line only from a well-formed block whose speaker slot
// names the speaking ped.
bool acceptedBlock(const std::array<uint64_t, 7>& block, int32_t speaker) {
  // Slot 0 is tested whole because it holds the line's address; the others are compared by their
  // low halves, so their upper bits may hold anything. Slot 1 is not judged, only recorded.
  return block[0] != 0 && low(block[2]) == 1 && low(block[3]) == kSpeechBlockMarker &&
         static_cast<int32_t>(low(block[4])) == speaker && low(block[5]) == 1 && low(block[6]) == 1;
}

}  // namespace

void registerSpeechNatives(NativeTable& natives, World& world) {
  natives.add(native::PLAY_ANIMAL_VOCALIZATION, [&world](const NativeArgs& args, NativeResult&) {
    if (orderedPed(world, args.i32(0)) == nullptr) {
      return;
    }
    world.activity.sounds.push_back(VocalizedSound{args.i32(0), textOr(args.text(1)), world.frame});
  });

  natives.add(
      native::PLAY_PED_AMBIENT_SPEECH_NATIVE, [&world](const NativeArgs& args, NativeResult&) {
        if (orderedPed(world, args.i32(0)) == nullptr) {
          return;
        }
        SpokenLine spoken;
        spoken.speaker = args.i32(0);
        // Copies all 56 bytes first, so the record and the check work on the same contents.
        std::memcpy(spoken.block.data(), args.pointer<const uint64_t>(1), sizeof spoken.block);
        spoken.line = textOr(textInSlot(spoken.block[0]));
        spoken.slot1 = spoken.block[1];
        spoken.frame = world.frame;
        (acceptedBlock(spoken.block, spoken.speaker) ? world.activity.speech
                                                     : world.activity.rejectedSpeech)
            .push_back(std::move(spoken));
      });
}

}  // namespace sim
