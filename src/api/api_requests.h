// The script fiber's side of other scripts' access to the dog: their queued
// requests carried out at the start of a tick with the checks of the dog's
// prompts, and the companion's snapshot written at the end of each tick.
#pragma once

#include "api/api_channel.h"

namespace bm {

struct CompanionManager;

// End of a good start-up: requests left from an earlier run are dropped,
// the companion is published and requests are taken from now on.
void openApi(CompanionManager& manager);
// The library is attached or detached: no request is taken any more.
void closeApi();

// The start of a tick: every request queued before it, each carried out or
// refused (logged once per kind and reason while it repeats). A tick with
// none only looks.
void carryOutQueuedRequests(CompanionManager& manager);
inline void carryOutApiRequests(CompanionManager& manager) {
  if (api::requestWaiting()) {
    carryOutQueuedRequests(manager);
  }
}

// The end of a tick, whatever the tick did: the companion as other scripts
// read it. Throws nothing.
void publishApiSnapshot(CompanionManager& manager) noexcept;

}  // namespace bm
