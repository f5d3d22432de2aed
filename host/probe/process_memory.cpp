/*
 * Asks Windows for this process's memory counters and returns private bytes and working set;
 * PagefileUsage stands in when PrivateUsage is zero, and a failed query returns an empty-braced
 * result.
 */
#include "probe/process_memory.h"

#include <windows.h>
#include <psapi.h>

namespace panel {

ProcessMemory process_memory() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters)) {
    return {};
  }
  return {.private_bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage,
          .working_set = counters.WorkingSetSize};
}

}  // namespace panel
