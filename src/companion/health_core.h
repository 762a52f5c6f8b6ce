// The health core: drains at an interval, scales how fast the dog's health
// regenerates, and warns when the dog's health or its core runs low.
#pragma once

namespace bm {

struct CompanionManager;

void updateLowHealthHint(CompanionManager& manager);
void updateHealthCore(CompanionManager& manager);

}  // namespace bm
