// Memory the host hands a module, each block of it hemmed in by memory no
// one may touch. A block lies in a reservation of its own: one no-access
// page, the pages it needs, then no-access address space to the end of the
// reservation. Placed at the end, the byte after its last byte is no-access;
// placed at the start, the byte before its first. A module that reads or
// writes outside a block faults at once, and describe_guarded_access names
// the block and the offset of the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace panel::sim {

enum class Placement {
  End,    // the block ends where its pages end: a read past its end faults
  Start,  // the block starts where its pages start: a read before it faults
};

class GuardedBlock {
 public:
  // name says what the block holds in a fault's words ("the GPS data
  // record"); entry_size is the size of one entry of an array, 0 for a record.
  explicit GuardedBlock(const char* name, uint32_t entry_size = 0);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  // Places size bytes against a guard and returns their address (where a
  // block of 0 bytes points, every byte faults). The bytes are zero where
  // the place changed and kept where it did not; pages are committed or
  // given back only when the number the block needs changes.
  void* place(size_t size, Placement placement = Placement::End);

  void* data() const { return data_; }
  size_t size() const { return size_; }
  const char* name() const { return name_; }
  uint32_t entry_size() const { return entry_size_; }
  // Whether an address lies in the block's reservation outside the block:
  // one of its guards.
  bool guards(uintptr_t address) const;

 private:
  void reserve(size_t pages);

  const char* name_;
  uint32_t entry_size_;
  bool guarded_;
  uint8_t* base_ = nullptr;  // the reservation
  size_t reserved_ = 0;      // its bytes
  size_t committed_ = 0;     // pages committed after the first page
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Whether blocks made from now on lie against guards (the default). Off, a
// block's whole reservation is ordinary memory that anyone may read and
// write, laid out the same: for measuring what the guards cost.
void set_guard_pages(bool on);

// The words for an access of a live block's guard at address, or empty
// where the address is none: "offset 328 of the GPS data record's waypoint
// array of 5 entries, 64 bytes each: entry 5, byte 8, past its end".
std::string describe_guarded_access(uintptr_t address);

}  // namespace panel::sim
