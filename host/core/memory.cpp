#include "core/elements.h"

#include <windows.h>

namespace panel {

namespace {

// Whether every page of [p, p + n) is committed with one of the rights.
bool memory_allows(const void* p, size_t n, DWORD rights) {
  if (!p || n == 0) return false;
  auto at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = at + n;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & rights)) {
      return false;
    }
    at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

bool readable_memory(const void* p, size_t n) { return memory_allows(p, n, kReadable); }

bool writable_memory(const void* p, size_t n) { return memory_allows(p, n, kWritable); }

bool usable_element(const ELEMENT_HEADER* e) {
  if (!writable_memory(e, sizeof(ELEMENT_HEADER))) return false;
  const ELEMENT_KIND_INFO* kind = element_kind(e->element_type);
  return kind && writable_memory(e, kind->size);
}

}  // namespace panel
