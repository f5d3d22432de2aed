/*
 * Replaces the program's global operator new and delete with versions built on malloc and
 * _aligned_malloc, adding one to a shared counter for each request. The array and nothrow forms
 * lead to the same two helpers. Deletes leave the count alone, so the allocations of a stretch of
 * code are the difference between two readings of heap_allocations.
 */
#include "probe/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace panel {

namespace {

// Constant-initialized, so it is ready even for allocations made by static constructors before
// main.
std::atomic<uint64_t> g_allocations{0};

// Every replaceable operator new ends here: counted, then malloc.
void* counted_new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the loop would take for failure, while operator new owes its
  // caller a non-null pointer.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    // The handler may free some memory, so the loop tries again after it; it ends by success, by
    // an exception or by no handler being set.
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* counted_new_aligned(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = _aligned_malloc(size, static_cast<std::size_t>(align))) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

uint64_t heap_allocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace panel

// The replacements themselves: plain and aligned, throwing and not, single
// and array; deletes to match.
void* operator new(std::size_t size) { return panel::counted_new(size); }
void* operator new[](std::size_t size) { return panel::counted_new(size); }
// An exception leaving a noexcept function would end the process, so a failure becomes null here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return panel::counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return panel::counted_new_aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return panel::counted_new_aligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Blocks from _aligned_malloc must go back through _aligned_free; free would not accept them.
void operator delete(void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { _aligned_free(p); }
