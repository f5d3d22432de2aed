// The memory this process holds, as the system counts it: what a soak
// samples after its warm-up and at its end to tell that nothing grows.
#pragma once

#include <cstdint>

namespace panel {

struct ProcessMemory {
  uint64_t private_bytes = 0;  // committed for this process alone
  uint64_t working_set = 0;    // resident
};

// Now; zeros where the system does not say.
ProcessMemory process_memory();

}  // namespace panel
