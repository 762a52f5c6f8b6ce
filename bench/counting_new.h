// Heap allocations counted by the global operator new that
// counting_new.cpp puts in place of the standard one; an executable that
// reads these compiles that file in.
#pragma once

#include <cstdint>

namespace bm::bench {

// Every allocation so far.
uint64_t allocationCount();
// Those made outside the sim's native handlers.
uint64_t allocationsOutsideNatives();
// Those made while the plug-in's script ran and no host function did.
uint64_t pluginAllocations();

}  // namespace bm::bench
