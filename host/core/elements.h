// Walking a gauge's element tree. The kinds, their names and record sizes
// and the checked cast come from element_kinds.h.
#pragma once

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "core/limits.h"
#include "element_kinds.h"
#include "gauge_abi.h"

namespace panel {

// Whether [p, p + n) is memory this process may read, or write.
bool readable_memory(const void* p, size_t n);
bool writable_memory(const void* p, size_t n);
// Whether a NUL-terminated text of at most max_length characters can be read there.
bool readable_string(const char* text, size_t max_length);
// Whether a pointer leads to an element record the host can use: writable
// memory holding a header of a known kind and the whole record of that kind.
bool usable_element(const ELEMENT_HEADER* e);
// What the two ask the system is remembered; the host forgets it when a
// module is loaded or unloaded.
void forget_memory_regions();

// The gauge an element names as its own, where its header can be read and
// the gauge header it names can too; else null.
const GAUGEHDR* element_gauge(const ELEMENT_HEADER* e);
// The gauge's name in quotes: "MyGauge" ("?" for a gauge whose header or
// name cannot be read).
std::string gauge_name(const GAUGEHDR* gauge);
// The element in words: "MyGauge" needle 101 at (4, 4).
std::string element_name(const ELEMENT_HEADER* element);

// Whether a host value is an ordinary input, one a value callback must
// answer with a value its element can show: zero, or a normal number of at
// most 1e6 either way (not the infinities, not a number, not the extremes
// or the subnormals).
bool ordinary_input(double value);
// Why an element of that kind cannot show a value its callback returned,
// or null where it can: a needle, slider, moving image or sprite cannot
// show an infinity or not a number, an icon not a number. Every command
// that judges a value (validate, the fuzz, soak, frame) reads it here.
const char* unshowable(uint32_t element_type, double value);

// Where the element-tree walk stops short.
enum class WalkStop {
  Again,          // an element visited already (named by a second list, or listing itself)
  TooDeep,        // an element deeper than kMaxElementDepth
  TooMany,        // an element past the first kMaxElements
  UnendedList,    // a child list that cannot be read further, or runs past kMaxChildren unended
  NotAnElement,   // a child list entry that leads to no element record the walk may use
};

// What the walk may read: by default what the host may (memory it can read,
// records it can use); the validator walks with the module image's view.
struct HostMemory {
  bool element(const ELEMENT_HEADER* e) const { return usable_element(e); }
  bool readable(const void* p, size_t n) const { return readable_memory(p, n); }
};

// The one walk over a gauge's element tree, for installing, updating,
// drawing and validating alike. It visits the top element and then each
// child in list order below it: each element once, no deeper than
// kMaxElementDepth, no more than kMaxElements in all and kMaxChildren in one
// list, and only records memory.element() accepts, through list entries
// memory.readable() can read. visit(element, inherited) is called once per
// element with what its parent's visit returned (initial for the top) and
// returns what its children inherit. stop(where, why, entry) hears of every
// place the walk does not go: the element met again, too deep or past the
// count, or the parent whose list entry (counted from 0) ends its list or is
// no element; for NotAnElement it returns whether the walk goes on along
// that list.
template <typename State, typename Visit, typename Stop, typename Memory = HostMemory>
void walk_elements(ELEMENT_HEADER* top, const State& initial, Visit&& visit, Stop&& stop, const Memory& memory = {}) {
  if (!top || !memory.element(top)) return;
  // The elements met so far, in a list on the stack: the walk runs for every
  // gauge every frame and allocates nothing.
  std::array<const ELEMENT_HEADER*, kMaxElements> seen;
  size_t seen_count = 0;
  auto walk = [&](auto&& self, ELEMENT_HEADER* e, int depth, const State& inherited) -> void {
    if (std::find(seen.begin(), seen.begin() + seen_count, e) != seen.begin() + seen_count) {
      return void(stop(e, WalkStop::Again, 0));
    }
    if (depth > kMaxElementDepth) return void(stop(e, WalkStop::TooDeep, 0));
    if (seen_count >= kMaxElements) return void(stop(e, WalkStop::TooMany, 0));
    seen[seen_count++] = e;
    const State state = visit(e, inherited);
    if (!e->children) return;
    for (size_t k = 0;; ++k) {
      if (k == kMaxChildren || !memory.readable(e->children + k, sizeof(void*))) {
        return void(stop(e, WalkStop::UnendedList, k));
      }
      ELEMENT_HEADER* child = e->children[k];
      if (!child) return;
      if (!memory.element(child)) {
        if (stop(e, WalkStop::NotAnElement, k)) continue;
        return;
      }
      self(self, child, depth + 1, state);
    }
  };
  walk(walk, top, 0, initial);
}

// The walk with nothing inherited and every stop passed over: visit(element)
// for each element it reaches, in tree order.
template <typename Visit>
void for_each_element(ELEMENT_HEADER* top, Visit&& visit) {
  walk_elements(
      top, 0,
      [&](ELEMENT_HEADER* e, int) {
        visit(e);
        return 0;
      },
      [](const ELEMENT_HEADER*, WalkStop, size_t) { return true; });
}

// The failure list of an element, the one reading of it for updating,
// describing and validating alike: visit(record, index) for each record
// before the all-zero one (key, action and reserved word 0) that ends it,
// no more than kMaxFailures, and only records memory.readable() can read.
// True when the list ends so (or there is none); false when it runs past
// the bound or into memory that cannot be read.
template <typename Visit, typename Memory = HostMemory>
bool walk_failures(const FAILURE_RECORD* list, Visit&& visit, const Memory& memory = {}) {
  if (!list) return true;
  for (size_t k = 0; k < kMaxFailures; ++k) {
    const FAILURE_RECORD* f = list + k;
    if (!memory.readable(f, sizeof(FAILURE_RECORD))) return false;
    if (f->key == 0 && f->action == 0 && f->reserved == 0) return true;
    visit(*f, k);
  }
  return false;
}

// The callbacks an element's record may name, by what each gives the host.
enum class CallbackRole { Value, X, Y, Rotation, String };
inline constexpr size_t kCallbackRoles = 5;

// "value callback", "x callback", "y callback", "rotation callback", "string callback".
constexpr const char* callback_role_name(CallbackRole role) {
  constexpr const char* kNames[] = {"value callback", "x callback", "y callback", "rotation callback", "string callback"};
  return kNames[static_cast<size_t>(role)];
}

// One callback field of an element's record.
struct ElementCallback {
  CallbackRole role;
  const void* function;  // as the record holds it; null where it names none
  MODULE_VAR* source;    // the source read for that value; null for the string callback (it reads the three)
};

// The callback fields of the element's kind, the one list of them, in
// record order, named or not: visit(ElementCallback).
template <typename Visit>
void for_each_callback(ELEMENT_HEADER* e, Visit&& visit) {
  const auto fn = [](auto f) { return reinterpret_cast<const void*>(f); };
  if (auto* n = element_cast<ELEMENT_NEEDLE>(e)) {
    visit(ElementCallback{CallbackRole::Value, fn(n->callback), &n->source});
  } else if (auto* t = element_cast<ELEMENT_STRING>(e)) {
    visit(ElementCallback{CallbackRole::String, fn(t->callback), nullptr});
  } else if (auto* s = element_cast<ELEMENT_SLIDER>(e)) {
    visit(ElementCallback{CallbackRole::X, fn(s->x_callback), &s->x_source});
    visit(ElementCallback{CallbackRole::Y, fn(s->y_callback), &s->y_source});
  } else if (auto* i = element_cast<ELEMENT_ICON>(e)) {
    visit(ElementCallback{CallbackRole::Value, fn(i->callback), &i->source});
  } else if (auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e)) {
    visit(ElementCallback{CallbackRole::X, fn(m->x_callback), &m->x_source});
    visit(ElementCallback{CallbackRole::Y, fn(m->y_callback), &m->y_source});
  } else if (auto* p = element_cast<ELEMENT_SPRITE>(e)) {
    visit(ElementCallback{CallbackRole::X, fn(p->x_callback), &p->x_source});
    visit(ElementCallback{CallbackRole::Y, fn(p->y_callback), &p->y_source});
    visit(ElementCallback{CallbackRole::Rotation, fn(p->rotation_callback), &p->rotation_source});
  }
}

// The sources the element's kind reads, in record order: visit(MODULE_VAR&).
template <typename Visit>
void for_each_source(ELEMENT_HEADER* e, Visit&& visit) {
  if (auto* s = element_cast<ELEMENT_STRING>(e)) {
    for (MODULE_VAR& v : s->sources) visit(v);
    return;
  }
  for_each_callback(e, [&](const ElementCallback& c) {
    if (c.source) visit(*c.source);
  });
}

}  // namespace panel
