/*
 * Logs every interaction a ped tries to start, refused ones included, and answers the running
 * check from that ped's newest entry. Acceptance is settled once, at the start, so a target that
 * dies later does not change the answer.
 */
#include "sim/interactions.h"

#include "sim/natives.h"

namespace sim {

// Searches from the back to find the newest entry. The pointer leads into the vector, so it holds
// only until another interaction is added.
const Interaction* InteractionState::latestOf(int32_t ped) const {
  for (auto it = started.rbegin(); it != started.rend(); ++it) {
    if (it->ped == ped) {
      return &*it;
    }
  }
  return nullptr;
}

void registerInteractionNatives(NativeTable& natives, World& world) {
  natives.add(native::TASK_ANIMAL_INTERACTION, [&world](const NativeArgs& args, NativeResult&) {
    Interaction interaction;
    interaction.ped = args.i32(0);
    interaction.target = args.i32(1);
    interaction.interaction = args.u32(2);
    interaction.arg3 = args.i32(3);
    interaction.arg4 = args.i32(4);
    interaction.startMs = world.gameTimeMs;
    const Entity* target = existingEntity(world, interaction.target);
    interaction.accepted = !world.interactions.refuseAll &&
                           orderedPed(world, interaction.ped) != nullptr && target != nullptr &&
                           !target->dead && target->animal;
    world.interactions.started.push_back(interaction);
  });

  // A boolean in the low half; the high half is not part of the answer.
  natives.add(native::_IS_ANIMAL_INTERACTION_RUNNING,
              [&world](const NativeArgs& args, NativeResult& result) {
                if (orderedPed(world, args.i32(0)) == nullptr) {
                  result.set64(0);
                  return;
                }
                const Interaction* latest = world.interactions.latestOf(args.i32(0));
                // A refused attempt hides an earlier accepted one, since only the newest counts.
                const uint64_t low = latest != nullptr && latest->accepted ? 1 : 0;
                // The widening must come before the shift, or the high half would be lost. With
                // the default, an accepted interaction gives 0xA5A5A5A500000001.
                result.set64(static_cast<uint64_t>(world.interactions.resultHighHalf) << 32 | low);
              });
}

}  // namespace sim
