// The key events the host acts on, one row each in the event table
// (events.cpp): the id a module or a mouse rectangle sends and our name for
// it (both from the contract's vocabulary, event_table.h), what it does, and
// the small function that does it to the world. The event handling, --help
// and the list in docs/reference/tables.md all read the table.
#pragma once

#include <cstdint>
#include <span>

#include "event_table.h"

namespace panel {
namespace event = veldan::event;
}  // namespace panel

namespace panel::sim {

class World;

struct Event {
  uint32_t id;         // a row of the vocabulary's event table, which names it
  const char* effect;  // one line: what the host does with it
  void (*apply)(World& world, int32_t value);
};

// Every event the host acts on, in id order.
std::span<const Event> events();
// The row of an event, or null for one the host ignores.
const Event* find_event(uint32_t id);

}  // namespace panel::sim
