/*
 * Gives each block its own address range and places the bytes so that one end touches no-access
 * memory. place does the work: it reserves when the range is too small, commits or gives back
 * pages to fit the size, then picks the start address. Every block also registers itself in one
 * shared list, which describe_guarded_access searches to turn a faulting address into words.
 * Addresses from place hold only until a call with another size or placement.
 */
#include "sim/guarded_memory.h"

#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace panel::sim {

namespace {

struct Granules {
  size_t page;
  size_t reservation;
};

const Granules& granules() {
  static const Granules g = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return Granules{info.dwPageSize, info.dwAllocationGranularity};
  }();
  return g;
}

// Every live block, for the words of a fault. Blocks are made and freed on
// the host's thread, and the words are asked for there, after the call.
std::vector<const GuardedBlock*>& live_blocks() {
  static std::vector<const GuardedBlock*> blocks;
  return blocks;
}

bool g_guard_pages = true;

}  // namespace

void set_guard_pages(bool on) { g_guard_pages = on; }

// The guard setting is fixed here for the block's life; set_guard_pages affects later blocks only.
GuardedBlock::GuardedBlock(const char* name, uint32_t entry_size)
    : name_(name), entry_size_(entry_size), guarded_(g_guard_pages) {
  live_blocks().push_back(this);
}

GuardedBlock::~GuardedBlock() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  auto& blocks = live_blocks();
  blocks.erase(std::remove(blocks.begin(), blocks.end(), this), blocks.end());
}

// Called when the block needs more pages than its reservation holds: a new
// reservation, its first page and everything past the pages left no-access.
void GuardedBlock::reserve(size_t pages) {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  const Granules& g = granules();
  // Two extra pages: the guard in front and at least one behind. With 4096-byte pages and
  // 65536-byte granularity, one page needs 12288 bytes and reserves 65536, enough for up to 14
  // pages before a new reservation.
  const size_t wanted = (pages + 2) * g.page;
  reserved_ = (wanted + g.reservation - 1) / g.reservation * g.reservation;
  base_ = static_cast<uint8_t*>(guarded_ ? VirtualAlloc(nullptr, reserved_, MEM_RESERVE, PAGE_NOACCESS)
                                         : VirtualAlloc(nullptr, reserved_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  // Reset before the throw, so a failed reservation leaves an empty block and the next place
  // reserves again.
  committed_ = 0;
  data_ = nullptr;
  size_ = 0;
  if (!base_) throw std::bad_alloc();
}

void* GuardedBlock::place(size_t size, Placement placement) {
  const size_t page = granules().page;
  // 0 bytes need 0 pages, so in a guarded block the address returned is itself no-access.
  const size_t pages = (size + page - 1) / page;
  if (!base_ || (pages + 2) * page > reserved_) reserve(pages);
  uint8_t* const first = base_ + page;
  if (!guarded_) {
    // All of it is ordinary memory already.
  } else if (pages > committed_) {
    // Only the missing pages are committed, behind those in use.
    if (!VirtualAlloc(first + committed_ * page, (pages - committed_) * page, MEM_COMMIT, PAGE_READWRITE)) {
      throw std::bad_alloc();
    }
  } else if (pages < committed_) {
    VirtualFree(first + pages * page, (committed_ - pages) * page, MEM_DECOMMIT);
  }
  committed_ = pages;
  // At the end, 320 bytes in one 4096-byte page start at byte 3776 of it.
  uint8_t* const start = placement == Placement::End ? first + pages * page - size : first;
  // The same place and size keep their bytes, which lets a record or a waiting request last from
  // one update to the next.
  if (start != data_ || size != size_) std::memset(start, 0, size);
  data_ = start;
  size_ = size;
  return data_;
}

bool GuardedBlock::guards(uintptr_t address) const {
  const auto base = reinterpret_cast<uintptr_t>(base_);
  const auto data = reinterpret_cast<uintptr_t>(data_);
  // An address below base wraps to a huge unsigned difference and fails the range test.
  return guarded_ && base_ && address - base < reserved_ && !(address >= data && address - data < size_);
}

std::string describe_guarded_access(uintptr_t address) {
  for (const GuardedBlock* block : live_blocks()) {
    if (!block->guards(address)) continue;
    const auto offset = static_cast<int64_t>(address) - static_cast<int64_t>(reinterpret_cast<uintptr_t>(block->data()));
    char text[320];
    int n = std::snprintf(text, sizeof text, "offset %" PRId64 " of %s", offset, block->name());
    if (const int64_t entry = block->entry_size()) {
      const size_t entries = block->size() / static_cast<size_t>(entry);
      // Rounds down, not toward zero, so the byte within the entry is never negative: offset -1
      // with 64-byte entries is entry -1, byte 63.
      const int64_t index = offset >= 0 ? offset / entry : -((-offset + entry - 1) / entry);
      n += std::snprintf(text + n, sizeof text - n, " of %zu %s, %" PRId64 " bytes each: entry %" PRId64 ", byte %" PRId64,
                         entries, entries == 1 ? "entry" : "entries", entry, index, offset - index * entry);
    } else {
      n += std::snprintf(text + n, sizeof text - n, " of %zu bytes", block->size());
    }
    std::snprintf(text + n, sizeof text - n, offset < 0 ? ", before its start" : ", past its end");
    return text;
  }
  return {};
}

}  // namespace panel::sim
