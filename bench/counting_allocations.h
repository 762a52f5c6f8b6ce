// Heap allocations counted where the C library hands out memory: malloc,
// calloc and realloc, which counting_allocations.cpp puts in place of the C
// library's own (operator new, the C++ runtime's and the plug-in's texts all
// come through them); an executable that reads these compiles that file in.
#pragma once

#include <cstdint>

namespace bm::bench {

// False in a build that has the sanitizers' allocator, which must keep its
// own malloc: then nothing is counted.
bool countingAllocations();

// Every allocation so far.
uint64_t allocationCount();
// Those made outside the sim's native handlers.
uint64_t allocationsOutsideNatives();
// Those made while the plug-in's script ran and no host function did.
uint64_t pluginAllocations();

}  // namespace bm::bench
