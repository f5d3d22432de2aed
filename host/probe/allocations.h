// Counting the host's heap allocations: every operator new of a program
// linked with the host goes through a counter, so that a benchmark or a test
// can tell how often a piece of the host allocates.
#pragma once

#include <cstdint>

namespace panel {

// How many times operator new (any form) has been called in this process.
uint64_t heap_allocations();

}  // namespace panel
