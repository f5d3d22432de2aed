#include "core/elements.h"

#include <windows.h>

namespace panel {

namespace {

// Regions found usable lately: the same records are asked about every
// frame, and asking the system each time costs more than the frame.
struct Region {
  uintptr_t start, end;
  DWORD protect;
};
constexpr size_t kRemembered = 32;
Region g_regions[kRemembered];
size_t g_next_region = 0;
size_t g_last_found = 0;  // the region asked about last, asked about first

// Whether every page of [p, p + n) is committed with one of the rights.
bool memory_allows(const void* p, size_t n, DWORD rights) {
  if (!p || n == 0) return false;
  auto at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = at + n;
  if (end < at) return false;
  while (at < end) {
    const Region* known = nullptr;
    if (const Region& last = g_regions[g_last_found]; at >= last.start && at < last.end) {
      known = &last;
    } else {
      for (size_t i = 0; i < kRemembered; ++i) {
        if (at >= g_regions[i].start && at < g_regions[i].end) known = &g_regions[i], g_last_found = i;
      }
    }
    Region region;
    if (known) {
      region = *known;
    } else {
      MEMORY_BASIC_INFORMATION info;
      if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return false;
      if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
      region = {reinterpret_cast<uintptr_t>(info.BaseAddress),
                reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize, info.Protect};
      g_last_found = g_next_region++ % kRemembered;
      g_regions[g_last_found] = region;
    }
    if (!(region.protect & rights)) return false;
    at = region.end;
  }
  return true;
}

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

void forget_memory_regions() {
  for (Region& r : g_regions) r = Region{};
}

bool readable_memory(const void* p, size_t n) { return memory_allows(p, n, kReadable); }

bool writable_memory(const void* p, size_t n) { return memory_allows(p, n, kWritable); }

bool readable_string(const char* text, size_t max_length) {
  for (size_t i = 0; i <= max_length; ++i) {
    // One look per page is enough.
    if ((i == 0 || ((reinterpret_cast<uintptr_t>(text + i) & 0xFFF) == 0)) && !readable_memory(text + i, 1)) return false;
    if (text[i] == '\0') return true;
  }
  return false;
}

bool usable_element(const ELEMENT_HEADER* e) {
  if (!writable_memory(e, sizeof(ELEMENT_HEADER))) return false;
  const ELEMENT_KIND_INFO* kind = element_kind(e->element_type);
  return kind && writable_memory(e, kind->size);
}

}  // namespace panel
