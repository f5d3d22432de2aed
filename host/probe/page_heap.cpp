/*
 * Diverts a module's heap and C runtime allocation imports to page-granular blocks, so that a
 * stray access faults at once or is found afterwards. route_module rewrites the import slots; the
 * routed functions then go through allocate, resize and free_block, which share one map of blocks
 * under one lock. A block ends where its committed pages end, and a freed one stays inaccessible
 * until quarantine lets its pages be reused. Writes too close to fault leave a broken fill
 * pattern, which release and take_damage turn into text. Memory the page heap did not give goes on
 * to the real functions. route_module or give must have run before anything takes the lock.
 */
#include "probe/page_heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "probe/guard.h"
#include "probe/pe_image.h"

namespace panel::page_heap {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kArenaBytes = size_t{128} << 20;      // address space reserved at a time
constexpr size_t kQuarantineBytes = size_t{16} << 20;  // freed pages kept inaccessible
constexpr size_t kRedZone = 256;                        // bytes before a block that are checked
constexpr uint8_t kFill = 0xFD;
// These pages are reserved with the block's own but not committed, so any access to them faults.
// They make block_at's range wide enough to tie an overrun of up to 12288 bytes to its block.
constexpr uint32_t kGuardPages = 3;  // never accessible, after each block's pages

// A record outlives its block: it stays in g_blocks, marked freed, until its pages are given
// again, so that a late use or a second free can still be told with both calls' names.
struct Block {
  uintptr_t pages = 0;
  uint32_t page_count = 0;
  uintptr_t user = 0;
  size_t size = 0;
  size_t rounded = 0;  // size rounded up to 8: the block ends at its pages' end
  HANDLE heap = nullptr;
  const char* made_by = "";
  // Copied, since the name of the call under way may sit in a buffer on guarded_call's stack;
  // made_by and freed_by can stay pointers because the callers here pass literals.
  std::string made_in;
  bool freed = false;
  const char* freed_by = "";
  std::string freed_in;
  // Set once take_damage has reported the live block, so that release does not report the same
  // damage again.
  bool damage_told = false;
  uint64_t serial = 0;  // the how-manyth block given (1 the first)
};

// Only handed out by enabled(): route_module and the allocation functions do not consult it.
bool g_enabled = false;
bool g_routed_any = false;
CRITICAL_SECTION g_lock;
bool g_lock_made = false;
// Counts whole reservations, which are not given back, including any tail left when a new arena is
// begun. At 128 MB each, four arenas reach the limit.
size_t g_reserved = 0;                                  // address space taken so far
constexpr size_t kMostReserved = size_t{512} << 20;     // and at most
std::map<uintptr_t, Block> g_blocks;  // by the start of their pages
uintptr_t g_next = 0, g_end = 0;      // the arena's unused pages
std::deque<uintptr_t> g_quarantine;   // freed blocks' pages, oldest first
// In bytes of the blocks' own pages; the guard pages after them are not counted.
size_t g_quarantined = 0;
std::multimap<uint32_t, uintptr_t> g_reusable;  // pages out of quarantine, by count
std::vector<std::string> g_damage;
size_t g_live = 0;
uint64_t g_given = 0;

// A critical section can be entered again by the thread that holds it. resize relies on this when
// it calls free_block with the lock still held.
struct Lock {
  Lock() { EnterCriticalSection(&g_lock); }
  ~Lock() { LeaveCriticalSection(&g_lock); }
};

// The call into the module under way, in words.
std::string call_in_words() {
  const char* what = call_under_way();
  return what && *what ? what : "the module's own code (no call of the host's under way)";
}

std::string block_words(const Block& b) {
  char text[96];
  std::snprintf(text, sizeof text, "a %lu-byte block from %s in ", static_cast<unsigned long>(b.size), b.made_by);
  std::string out = text + b.made_in;
  if (b.freed) out += " (freed by " + std::string(b.freed_by) + " in " + b.freed_in + ")";
  return out;
}

// The block whose pages (or the inaccessible pages after them) hold address, or null.
Block* block_at(uintptr_t address) {
  // The last block starting at or below address is the only candidate, since page runs do not
  // overlap. Freed blocks are found too, so a caller that needs a live one must check. The caller
  // holds the lock.
  auto it = g_blocks.upper_bound(address);
  if (it == g_blocks.begin()) return nullptr;
  --it;
  Block& b = it->second;
  return address < b.pages + (b.page_count + kGuardPages) * kPage ? &b : nullptr;
}

// Where a block's pattern was written over: empty for none.
std::string pattern_damage(const Block& b) {
  // Reads the block's memory, so its pages must still be committed. The scan runs upward, so the
  // first wrong byte is the farthest from the start and gives the greatest distance. A stray write
  // of the fill value itself goes unseen.
  const uint8_t* start = reinterpret_cast<const uint8_t*>(std::max(b.pages, b.user - kRedZone));
  const uint8_t* user = reinterpret_cast<const uint8_t*>(b.user);
  for (const uint8_t* p = start; p < user; ++p) {
    if (*p != kFill) {
      char text[64];
      std::snprintf(text, sizeof text, "wrote %lu bytes before the start of ", static_cast<unsigned long>(user - p));
      return text + block_words(b);
    }
  }
  // Runs downward from the last padding byte, to find the farthest one written. For size 10,
  // rounded 16, a changed byte 12 is met at k = 12 and told as 3 bytes past the end.
  for (size_t k = b.rounded; k-- > b.size;) {
    if (user[k] != kFill) {
      char text[64];
      std::snprintf(text, sizeof text, "wrote %lu bytes past the end of ", static_cast<unsigned long>(k + 1 - b.size));
      return text + block_words(b);
    }
  }
  return {};
}

// Pages for a block: reused ones out of quarantine, else the arena's next.
uintptr_t take_pages(uint32_t count) {
  // Only a run of exactly the same page count is reused, so the inaccessible pages that follow it
  // still fit.
  if (auto it = g_reusable.find(count); it != g_reusable.end()) {
    const uintptr_t pages = it->second;
    g_reusable.erase(it);
    return pages;
  }
  const size_t bytes = (count + kGuardPages) * kPage;  // and the inaccessible pages after
  // What is left of the old arena is abandoned here, as the new one need not adjoin it.
  if (g_end - g_next < bytes) {
    const size_t reserve = std::max(kArenaBytes, bytes);
    if (g_reserved + reserve > kMostReserved) return 0;
    void* arena = VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS);
    if (!arena) return 0;
    g_reserved += reserve;
    g_next = reinterpret_cast<uintptr_t>(arena);
    g_end = g_next + reserve;
  }
  const uintptr_t pages = g_next;
  g_next += bytes;
  return pages;
}

void* allocate(size_t size, const char* by, HANDLE heap) {
  // A size of 0 still gets 8 bytes, all of them padding, and so an address of its own. The
  // rounding can wrap for a huge size, but the next line refuses that before the result is used.
  const size_t rounded = (std::max<size_t>(size, 1) + 7) & ~size_t{7};
  if (size > (size_t{1} << 30)) return nullptr;
  // The red zone is counted in, so there is always room for it before the block. 10 bytes round to
  // 16 and take one page, with user at pages + 4080; 4096 bytes take two, with user at pages +
  // 4096.
  const uint32_t count = static_cast<uint32_t>((rounded + kRedZone + kPage - 1) / kPage);
  Lock lock;
  const uintptr_t pages = take_pages(count);
  if (!pages || !VirtualAlloc(reinterpret_cast<void*>(pages), count * kPage, MEM_COMMIT, PAGE_READWRITE)) {
    return nullptr;
  }
  // Reused pages still carry the record of the block freed there; from here on a late use of that
  // block can no longer be told.
  g_blocks.erase(pages);
  Block& b = g_blocks[pages];
  b = {.pages = pages, .page_count = count, .user = pages + count * kPage - rounded, .size = size,
       .rounded = rounded, .heap = heap, .made_by = by, .made_in = call_in_words(), .serial = g_given + 1};
  // Only the red zone and the padding are filled. The block itself stays zero, as newly committed
  // pages are, and calloc and HEAP_ZERO_MEMORY depend on that.
  const uintptr_t red = std::max(pages, b.user - kRedZone);
  std::memset(reinterpret_cast<void*>(red), kFill, b.user - red);
  std::memset(reinterpret_cast<void*>(b.user + size), kFill, rounded - size);
  ++g_live;
  ++g_given;
  return reinterpret_cast<void*>(b.user);
}

// The live block that starts at p, or null.
Block* live_block(const void* p) {
  Block* b = block_at(reinterpret_cast<uintptr_t>(p));
  return b && !b->freed && b->user == reinterpret_cast<uintptr_t>(p) ? b : nullptr;
}

bool in_page_heap(const void* p) { return block_at(reinterpret_cast<uintptr_t>(p)) != nullptr; }

// The caller holds the lock and passes a live block. The pattern is checked first because
// decommitting discards the bytes, and before freed is set, so the text does not call the block
// freed.
void release(Block& b, const char* by) {
  if (!b.damage_told) {
    if (std::string d = pattern_damage(b); !d.empty()) g_damage.push_back(std::move(d));
  }
  VirtualFree(reinterpret_cast<void*>(b.pages), b.page_count * kPage, MEM_DECOMMIT);
  b.freed = true;
  b.freed_by = by;
  b.freed_in = call_in_words();
  --g_live;
  g_quarantine.push_back(b.pages);
  g_quarantined += b.page_count * kPage;
  // Lets the oldest go until the total is within the limit. A block larger than the whole
  // quarantine pushes out everything, itself included, and is reusable at once. No record is added
  // or erased here, so heap_destroy can call this while walking g_blocks.
  while (g_quarantined > kQuarantineBytes && !g_quarantine.empty()) {
    const Block& old = g_blocks[g_quarantine.front()];
    g_quarantined -= old.page_count * kPage;
    g_reusable.emplace(old.page_count, old.pages);
    g_quarantine.pop_front();
  }
}

// Frees p if it is the page heap's; false for memory of the real functions'.
bool free_block(void* p, const char* by) {
  // Freeing null does nothing, and counts as handled so that it is not passed on.
  if (!p) return true;
  Lock lock;
  if (Block* b = live_block(p)) {
    release(*b, by);
    return true;
  }
  // A second free or a pointer into the middle of a block is recorded as damage and still answered
  // with true: the real function must not be handed an address that is not its own.
  if (Block* b = block_at(reinterpret_cast<uintptr_t>(p))) {
    g_damage.push_back(std::string(by) + " was given " +
                       (b->freed && b->user == reinterpret_cast<uintptr_t>(p) ? "again " : "an address inside ") +
                       block_words(*b) + ", in " + call_in_words());
    return true;
  }
  return false;
}

// The real functions, for memory the page heap did not give.
struct Real {
  void*(__cdecl* malloc)(size_t) = nullptr;
  void(__cdecl* free)(void*) = nullptr;
  void*(__cdecl* realloc)(void*, size_t) = nullptr;
  size_t(__cdecl* msize)(void*) = nullptr;
  void(__cdecl* operator_delete)(void*) = nullptr;
} g_real;

// A block moves on every resize, even when it shrinks, so that a use of the old pointer faults. If
// no new block can be had the old one is left as it was, as realloc's callers expect.
void* resize(void* p, size_t size, const char* by, HANDLE heap, void* (*foreign)(void*, size_t)) {
  if (!p) return allocate(size, by, heap);
  size_t old = 0;
  {
    Lock lock;
    Block* b = live_block(p);
    if (!b) {
      // free_block finds no live block at p either, so this call only records the misuse under
      // by's name.
      if (in_page_heap(p)) {
        free_block(p, by);
        return nullptr;
      }
      return foreign ? foreign(p, size) : nullptr;
    }
    // Taken while the lock is held; b is not used after it is let go.
    old = b->size;
  }
  void* fresh = allocate(size, by, heap);
  if (!fresh) return nullptr;
  std::memcpy(fresh, p, std::min(old, size));
  free_block(p, by);
  return fresh;
}

// --- The routed functions ---------------------------------------------------------

LPVOID WINAPI heap_alloc(HANDLE heap, DWORD flags, SIZE_T size) {
  // The flags matter only to the fallback: the page heap's blocks are zero whether or not
  // HEAP_ZERO_MEMORY is asked for.
  if (void* p = allocate(size, "HeapAlloc", heap)) return p;
  return HeapAlloc(heap, flags, size);
}
BOOL WINAPI heap_free(HANDLE heap, DWORD flags, LPVOID p) {
  return free_block(p, "HeapFree") ? TRUE : HeapFree(heap, flags, p);
}
LPVOID WINAPI heap_realloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T size) {
  // The page heap cannot grow a block where it stands, so the request is refused, which a caller
  // asking for this must be ready for.
  if (flags & HEAP_REALLOC_IN_PLACE_ONLY) return nullptr;
  {
    Lock lock;
    if (p && !in_page_heap(p)) return HeapReAlloc(heap, flags, p, size);
  }
  return resize(p, size, "HeapReAlloc", heap, nullptr);
}
SIZE_T WINAPI heap_size(HANDLE heap, DWORD flags, LPCVOID p) {
  {
    Lock lock;
    if (const Block* b = live_block(p)) return b->size;
    // The address is the page heap's but starts no live block; HeapSize's own failure value is
    // returned, not the real function's answer on foreign memory.
    if (in_page_heap(p)) return static_cast<SIZE_T>(-1);
  }
  return HeapSize(heap, flags, p);
}
BOOL WINAPI heap_destroy(HANDLE heap) {
  {
    Lock lock;
    // Destroying a heap frees its blocks without a HeapFree for each, so those still live are
    // released here, which also checks their patterns.
    for (auto& [pages, b] : g_blocks) {
      if (!b.freed && b.heap == heap) release(b, "HeapDestroy");
    }
  }
  return HeapDestroy(heap);
}

// A block from the real malloc, once the page heap has no room.
void* real_block(size_t size) {
  void* p = g_real.malloc ? g_real.malloc(size) : nullptr;
  // Zeroed so that a block has the same contents whether it came from the page heap or from here.
  if (p) std::memset(p, 0, size);
  return p;
}
void* __cdecl c_malloc(size_t size) {
  if (void* p = allocate(size, "malloc", nullptr)) return p;
  return real_block(size);
}
void* __cdecl c_calloc(size_t count, size_t size) {
  // Refuses a product that would wrap. With a 32-bit size_t, 0x10000 items of 0x10000 bytes would
  // multiply to 0; here 0x10000 exceeds 0xFFFFFFFF / 0x10000 = 0xFFFF. The test of size avoids a
  // division by zero.
  if (size && count > SIZE_MAX / size) return nullptr;
  if (void* p = allocate(count * size, "calloc", nullptr)) return p;  // fresh pages are zero
  return real_block(count * size);
}
void* __cdecl c_realloc(void* p, size_t size) {
  // Size 0 frees the block and gives null; without this, resize would return a fresh block of no
  // bytes.
  if (p && size == 0) {
    if (!free_block(p, "realloc") && g_real.free) g_real.free(p);
    return nullptr;
  }
  return resize(p, size, "realloc", nullptr, [](void* q, size_t n) { return g_real.realloc ? g_real.realloc(q, n) : nullptr; });
}
void __cdecl c_free(void* p) {
  if (!free_block(p, "free") && g_real.free) g_real.free(p);
}
size_t __cdecl c_msize(void* p) {
  {
    Lock lock;
    if (const Block* b = live_block(p)) return b->size;
  }
  return g_real.msize ? g_real.msize(p) : static_cast<size_t>(-1);
}
void* __cdecl new_one(size_t size) {
  if (void* p = allocate(size, "operator new", nullptr)) return p;
  return real_block(size);
}
void* __cdecl new_array(size_t size) {
  if (void* p = allocate(size, "operator new[]", nullptr)) return p;
  return real_block(size);
}
// The second parameter is the reference to std::nothrow, which arrives as a pointer; it is taken
// only to match the signature.
void* __cdecl new_one_nothrow(size_t size, const void*) { return new_one(size); }
void* __cdecl new_array_nothrow(size_t size, const void*) { return new_array(size); }
void __cdecl delete_one(void* p) {
  if (!free_block(p, "operator delete") && g_real.operator_delete) g_real.operator_delete(p);
}
void __cdecl delete_array(void* p) {
  if (!free_block(p, "operator delete[]") && g_real.operator_delete) g_real.operator_delete(p);
}
void __cdecl delete_one_sized(void* p, size_t) { delete_one(p); }
void __cdecl delete_array_sized(void* p, size_t) { delete_array(p); }

struct Route {
  const char* name;
  const void* to;
  bool system;  // a function of the system's heap (kernel32), not of a C runtime
};
// The mangled names are those for a 32-bit size_t. Each name appears once, so an import matches
// one route at most.
const Route kRoutes[] = {
    {"HeapAlloc", reinterpret_cast<const void*>(&heap_alloc), true},
    {"HeapFree", reinterpret_cast<const void*>(&heap_free), true},
    {"HeapReAlloc", reinterpret_cast<const void*>(&heap_realloc), true},
    {"HeapSize", reinterpret_cast<const void*>(&heap_size), true},
    {"HeapDestroy", reinterpret_cast<const void*>(&heap_destroy), true},
    {"malloc", reinterpret_cast<const void*>(&c_malloc), false},
    {"calloc", reinterpret_cast<const void*>(&c_calloc), false},
    {"realloc", reinterpret_cast<const void*>(&c_realloc), false},
    {"free", reinterpret_cast<const void*>(&c_free), false},
    {"_msize", reinterpret_cast<const void*>(&c_msize), false},
    // operator new and delete as GCC names them, and as Microsoft's compiler does.
    {"_Znwj", reinterpret_cast<const void*>(&new_one), false},
    {"_Znaj", reinterpret_cast<const void*>(&new_array), false},
    {"_ZnwjRKSt9nothrow_t", reinterpret_cast<const void*>(&new_one_nothrow), false},
    {"_ZnajRKSt9nothrow_t", reinterpret_cast<const void*>(&new_array_nothrow), false},
    {"_ZdlPv", reinterpret_cast<const void*>(&delete_one), false},
    {"_ZdaPv", reinterpret_cast<const void*>(&delete_array), false},
    {"_ZdlPvj", reinterpret_cast<const void*>(&delete_one_sized), false},
    {"_ZdaPvj", reinterpret_cast<const void*>(&delete_array_sized), false},
    {"??2@YAPAXI@Z", reinterpret_cast<const void*>(&new_one), false},
    {"??_U@YAPAXI@Z", reinterpret_cast<const void*>(&new_array), false},
    {"??3@YAXPAX@Z", reinterpret_cast<const void*>(&delete_one), false},
    {"??_V@YAXPAX@Z", reinterpret_cast<const void*>(&delete_array), false},
};

// Keeps the first real function seen under each C runtime name, for memory not the page heap's.
void keep_real(const char* name, uintptr_t target) {
  auto keep = [&](auto& into) {
    // The first one stays: if a module is routed twice, its slot already holds a function of this
    // page heap, and keeping that would make the fallback call itself.
    if (!into) into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(target);
  };
  if (!std::strcmp(name, "malloc")) keep(g_real.malloc);
  if (!std::strcmp(name, "free")) keep(g_real.free);
  if (!std::strcmp(name, "realloc")) keep(g_real.realloc);
  if (!std::strcmp(name, "_msize")) keep(g_real.msize);
  if (!std::strcmp(name, "_ZdlPv") || !std::strcmp(name, "??3@YAXPAX@Z")) keep(g_real.operator_delete);
}

bool system_heap_library(const char* dll) {
  // A prefix of 20 characters, so that whatever follows it in the library's name does not matter.
  return !_stricmp(dll, "kernel32.dll") || !_strnicmp(dll, "api-ms-win-core-heap", 20);
}

}  // namespace

void enable() { g_enabled = true; }

bool enabled() { return g_enabled; }

int route_module(HMODULE module) {
  if (!g_lock_made) {
    InitializeCriticalSection(&g_lock);
    g_lock_made = true;
  }
  int routed = 0;
  for_each_import(
      module,
      [](const char* dll, const char* function, uintptr_t* slot, void* count) {
        if (!function) return;
        for (const Route& r : kRoutes) {
          // Name and kind of library must both agree: a HeapAlloc exported by some other library
          // is left alone.
          if (std::strcmp(function, r.name) != 0 || r.system != system_heap_library(dll)) continue;
          // Must come before the slot is written, while it still holds the real function.
          if (!r.system) keep_real(function, *slot);
          write_import_slot(slot, reinterpret_cast<uintptr_t>(r.to));
          ++*static_cast<int*>(count);
        }
      },
      &routed);
  g_routed_any = g_routed_any || routed > 0;
  return routed;
}

bool routed_any() { return g_routed_any; }

std::string describe_address(uintptr_t address) {
  // Besides having nothing to tell, the lock may not have been made yet.
  if (!g_routed_any) return {};
  Lock lock;
  Block* b = block_at(address);
  if (!b) return {};
  char text[96];
  if (b->freed) {
    // Signed, as the address may lie before the block: 4 bytes ahead of its start is byte -4.
    std::snprintf(text, sizeof text, "byte %ld of ", static_cast<long>(address - b->user));
    return text + block_words(*b) + ", after it was freed";
  }
  if (address >= b->user + b->size) {
    // Past this block's end, unless nearer the start of the next.
    auto next = g_blocks.upper_bound(b->pages);
    // Only beyond the committed pages can the next block be meant. With two neighbouring 16-byte
    // blocks, the first ends at pages + 4096 and the second starts at pages + 20464; pages + 12280
    // is 8184 from both and stays with the first, the next byte goes to the second.
    if (next != g_blocks.end() && address >= b->pages + b->page_count * kPage &&
        next->second.user - address < address - (b->user + b->size)) {
      std::snprintf(text, sizeof text, "offset %lu before the start of ",
                    static_cast<unsigned long>(next->second.user - address));
      return text + block_words(next->second);
    }
    std::snprintf(text, sizeof text, "offset %lu past the end of ", static_cast<unsigned long>(address - (b->user + b->size)));
    return text + block_words(*b);
  }
  std::snprintf(text, sizeof text, "offset %lu before the start of ", static_cast<unsigned long>(b->user - address));
  return text + block_words(*b);
}

std::vector<std::string> take_damage() {
  std::vector<std::string> out;
  if (!g_routed_any) return out;
  Lock lock;
  for (auto& [pages, b] : g_blocks) {
    // Freed blocks must be skipped: their pages are decommitted and reading them would fault.
    // release has already checked them.
    if (b.freed || b.damage_told) continue;
    if (std::string d = pattern_damage(b); !d.empty()) {
      b.damage_told = true;
      g_damage.push_back(std::move(d));
    }
  }
  // Hands over everything gathered since the last call, misused frees included, and leaves the
  // list empty.
  out.swap(g_damage);
  return out;
}

// since is an earlier value of blocks_given(): with 5, the blocks from the 6th on that are still
// held are listed.
std::vector<std::string> held_blocks(uint64_t since) {
  std::vector<const Block*> held;
  std::vector<std::string> out;
  if (!g_routed_any) return out;
  Lock lock;
  for (const auto& [pages, b] : g_blocks) {
    if (!b.freed && b.serial > since) held.push_back(&b);
  }
  // The map runs by address, which reuse of pages puts out of step with the order of giving.
  std::sort(held.begin(), held.end(), [](const Block* x, const Block* y) { return x->serial < y->serial; });
  for (const Block* b : held) out.push_back(block_words(*b));
  return out;
}

size_t held_count() { return g_live; }

uint64_t held_bytes() {
  if (!g_lock_made) return 0;
  Lock lock;
  uint64_t bytes = 0;
  for (const auto& [pages, b] : g_blocks) {
    // The sizes asked for, not the pages taken, which come to at least 4096 bytes for each block.
    if (!b.freed) bytes += b.size;
  }
  return bytes;
}

uint64_t blocks_given() { return g_given; }

// Makes a block as the routed malloc would, but gives null when the page heap has no room, with no
// fallback. The lock is made here if no module has been routed yet.
void* give(size_t size) {
  if (!g_lock_made) {
    InitializeCriticalSection(&g_lock);
    g_lock_made = true;
  }
  return allocate(size, "malloc", nullptr);
}

// A block that is not the page heap's is left untouched, as free_block's answer is not passed on.
void take_back(void* block) { free_block(block, "free"); }

}  // namespace panel::page_heap
