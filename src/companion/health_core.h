// The health core: drains at an interval, scales how fast the dog's health
// regenerates, and warns when the dog's health or its core runs low.
#pragma once

#include <cstdint>

namespace bm {

struct CompanionManager;

// The health core of the record, within 0 to 100 whatever the file says.
int32_t savedHealthCore();
void updateLowHealthHint(CompanionManager& manager);
void updateHealthCore(CompanionManager& manager);

}  // namespace bm
