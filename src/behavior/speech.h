// The operations through which the plug-in makes peds act and speak:
// scenarios, looks, ending tasks, task sequences, the dog's sounds and the
// player's speech lines. Each is a fixed native sequence with fixed
// constants, so every caller drives the game the same way.
#pragma once

#include <cstdint>

#include "host/native.h"

namespace bm {

// The fixed value in slot 3 of every speech parameter block.
inline constexpr uint32_t kSpeechBlockMarker = 0x67F3AB43;
inline constexpr int kSpeechBlockSlots = 8;

// Starts the scenario where the ped stands; ped 0 adds it to the sequence
// being built. durationMs -1 keeps it until another order. Every caller
// passes the trailing values 1, 1, 0.0, 1.
void playScenario(int32_t ped, uint32_t scenario, int32_t durationMs, int32_t arg4 = 1,
                  int32_t arg5 = 1, float arg6 = 0.0f, int32_t arg7 = 1);
bool isUsingScenario(int32_t ped, uint32_t scenario);
// The ped keeps looking at the entity for the duration (-1: no end); ped 0
// adds the look to the sequence being built.
void lookAtEntity(int32_t ped, int32_t entity, int32_t durationMs);
int32_t scriptTaskStatus(int32_t ped, uint32_t task);
void endTasks(int32_t ped);
void vocalize(int32_t ped, const char* sound);

// Task sequences. Tasks given to ped 0 between open and close go into the
// sequence. The game's pool of sequences is finite, so the handle is
// released as soon as the ped has been told to perform it; the ped goes on
// performing the released sequence.
int32_t openTaskSequence();
void closeTaskSequence(int32_t sequence);
void performAndReleaseTaskSequence(int32_t ped, int32_t sequence);

// Builds a sequence from the tasks that addTasks gives to ped 0, has the ped
// perform it and releases it.
template <class AddTasks>
void performTaskSequence(int32_t ped, AddTasks&& addTasks) {
  const int32_t sequence = openTaskSequence();
  addTasks();
  closeTaskSequence(sequence);
  performAndReleaseTaskSequence(ped, sequence);
}

// The speaker says the line; slot1Value goes into slot 1 of the parameter
// block (every caller passes 0). Does not wait for the line to end.
void playSpeechLine(int32_t speaker, const char* line, uint64_t slot1Value);

}  // namespace bm
