// A page heap for a loaded module: its imports of the heap functions (the
// system's HeapAlloc family, the C runtime's malloc family and operator new
// and delete) routed to a guarded allocator. Each block ends against a page
// that is never accessible, so an overrun faults at the instruction that
// makes it; the bytes before it and the few after it up to that page are
// filled with a pattern that is checked after each call into the module (a
// write before a block, or into its last few bytes of rounding); a freed
// block's pages are made inaccessible and kept so for a while, so a use after
// free faults too. Every block knows its size, the function that made it and
// the call into the module under way then; what a fault touched is named
// with its block. Memory the module had from elsewhere (its entry point ran
// before the routing) passes through to the real functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panel::page_heap {

// Called once per process by a command that asks for the page heap for every
// module it loads (the running commands with --page-heap); whether one did.
void enable();
bool enabled();

// Called when a module that is to have the page heap (every module where it
// is enabled, and validate's) has been loaded: its heap imports routed to
// the guarded allocator; the number of import entries routed (0: the module
// imports no heap function, its C runtime being linked in). Once the
// address space the page heap may take is used up, its functions pass new
// blocks to the real ones.
int route_module(HMODULE module);
// Whether a module routed since the process started imported any heap function.
bool routed_any();

// The words for an address a fault touched, where it lies in or beside a
// block of the page heap ("4096 bytes past the end of a 24-byte block that
// malloc gave the install routine of "MyGauge""), else empty.
std::string describe_address(uintptr_t address);

// Called after each call into the module: the damage its patterns show
// (each block told once), in words naming the block.
std::vector<std::string> take_damage();

// The blocks still held, in words, each with the call that made it, in the
// order they were given; those given after the first `since` alone.
std::vector<std::string> held_blocks(uint64_t since = 0);
size_t held_count();
// The bytes of the blocks still held, as the module asked for them.
uint64_t held_bytes();
// How many blocks the module was given in all (a mark for held_blocks).
uint64_t blocks_given();

// A block of the page heap as the module's malloc and free give and take
// one (null where it has no room), for the bench's measure of its cost.
void* give(size_t size);
void take_back(void* block);

}  // namespace panel::page_heap
