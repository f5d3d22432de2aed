// Element updates: each frame, every element's sources refreshed, its value
// callbacks called and its failure lists applied.
#include "probe/stack_check.h"
#include "core/gauges.h"
#include "core/needle.h"
#include "core/variable_binding.h"
#include "probe/guard.h"

#include <cmath>
#include <cstdio>

namespace panel {

namespace {

// The value an axis shows: the callback's result, else the source's value;
// a still axis (no source, no callback) shows 0. A callback that faults
// shows 0.
using Callback = CallNames::Callback;

template <typename Element>
double axis_value(LoadedModule& module, CallNames& names, MODULE_VAR& source, double(GAUGE_CALL* callback)(Element*),
                  Element* element, const sim::Variables& vars, Callback role) {
  if (source.token != 0) refresh_variable(vars, source);
  if (!callback) return source.token != 0 ? value_as_double(source) : 0.0;
  double value = 0.0;
  const GuardResult r = module.call_kept_name(names.of(&element->header, role), [&] { value = stdcall_checked(callback, element); });
  return r.ok ? value : 0.0;
}

// The value of an element whose source reads 0 (its failure zeroes it):
// the callback's result for that, else 0.
template <typename Element>
double zeroed_value(LoadedModule& module, CallNames& names, MODULE_VAR& source, double(GAUGE_CALL* callback)(Element*),
                    Element* element, const sim::Variables& vars, Callback role) {
  if (source.token != 0) refresh_variable(vars, source);
  source.value = VAR_VALUE{};
  if (!callback) return 0.0;
  double value = 0.0;
  const GuardResult r = module.call_kept_name(names.of(&element->header, role), [&] { value = stdcall_checked(callback, element); });
  return r.ok ? value : 0.0;
}

// The two axis values of a slider or a moving image.
template <typename Element>
void update_xy(LoadedModule& module, CallNames& names, Element* e, bool zero, const sim::Variables& vars) {
  const double x = axis_value(module, names, e->x_source, e->x_callback, e, vars, Callback::X);
  const double y = axis_value(module, names, e->y_source, e->y_callback, e, vars, Callback::Y);
  e->host_x = zero ? 0.0 : x;
  e->host_y = zero ? 0.0 : y;
}

// An icon's image index: a whole number as it is; any other value (a
// fraction, not a number, out of range) selects none.
int32_t image_index(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0) || v != std::trunc(v)) return -1;
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t failure_action(const FAILURE_RECORD* list, const std::set<uint32_t>& active) {
  uint32_t action = FAILURE_ACTION_NONE;
  walk_failures(list, [&](const FAILURE_RECORD& f, size_t) {
    // Not drawn outranks zero, zero outranks freeze.
    if (active.count(f.key) && f.action > action && f.action <= FAILURE_ACTION_NOT_DRAWN) action = f.action;
  });
  return action;
}

// Each frame, for every installed gauge: a failure list applies to its
// element and to every element drawn on it.
void Gauges::update_elements(GAUGEHDR* gauge) {
  auto update = [&](ELEMENT_HEADER* element, uint32_t inherited_action) {
    const uint32_t own = failure_action(element->failures, world_.failures());
    const uint32_t action = own > inherited_action ? own : inherited_action;
    if (action == FAILURE_ACTION_NOT_DRAWN) {
      element->host_state |= HOST_ELEMENT_HIDDEN;
    } else {
      element->host_state &= ~HOST_ELEMENT_HIDDEN;
    }
    // Frozen: the values of the last update stay; zeroed: every value is 0.
    const bool frozen = action == FAILURE_ACTION_FREEZE && (element->host_state & HOST_ELEMENT_UPDATED);
    if (!frozen) compute_values(element, action == FAILURE_ACTION_ZERO);
    element->host_state |= HOST_ELEMENT_UPDATED;
    return action;
  };
  auto stop = [&](const ELEMENT_HEADER* element, WalkStop why, size_t) {
    if (why == WalkStop::Again) report(element, "is named again by a child list (the host updates and draws it once)");
    return true;
  };
  // The module may have pointed its list elsewhere since it was installed.
  if (!readable_memory(gauge->element_list, sizeof(void*))) return;
  walk_elements(gauge->element_list[0], uint32_t{FAILURE_ACTION_NONE}, update, stop);
}

void Gauges::compute_values(ELEMENT_HEADER* element, bool zero) {
  switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
      auto* e = element_cast<ELEMENT_NEEDLE>(element);
      const double v = axis_value(module_, names_, e->source, e->callback, e, world_.vars(), Callback::Value);
      e->host_value = zero ? 0.0 : v;
      const double target = needle_target_angle(e, e->host_value, e->host_angle);
      // The first update puts the needle where its value says.
      const bool first = !(element->host_state & HOST_ELEMENT_UPDATED);
      e->host_angle = first ? target : step_angle(e->host_angle, target, e->max_degrees_per_tick);
      break;
    }
    case ELEMENT_TYPE_STRING: {
      auto* e = element_cast<ELEMENT_STRING>(element);
      for (MODULE_VAR& source : e->sources) {
        if (source.token != 0) refresh_variable(world_.vars(), source);
      }
      update_text(e);
      break;
    }
    case ELEMENT_TYPE_SLIDER:
      update_xy(module_, names_, element_cast<ELEMENT_SLIDER>(element), zero, world_.vars());
      break;
    case ELEMENT_TYPE_ICON: {
      // Zeroed, a window reads its source as 0 and shows the image its
      // callback picks for that, as an instrument shows a reading of
      // nothing: a failed receiver's window its flag.
      auto* e = element_cast<ELEMENT_ICON>(element);
      const double v = zero ? zeroed_value(module_, names_, e->source, e->callback, e, world_.vars(), Callback::Value)
                            : axis_value(module_, names_, e->source, e->callback, e, world_.vars(), Callback::Value);
      e->host_index = image_index(v);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE:
      update_xy(module_, names_, element_cast<ELEMENT_MOVING_IMAGE>(element), zero, world_.vars());
      break;
    case ELEMENT_TYPE_SPRITE: {
      auto* e = element_cast<ELEMENT_SPRITE>(element);
      const double x = axis_value(module_, names_, e->x_source, e->x_callback, e, world_.vars(), Callback::X);
      const double y = axis_value(module_, names_, e->y_source, e->y_callback, e, world_.vars(), Callback::Y);
      const double r =
          axis_value(module_, names_, e->rotation_source, e->rotation_callback, e, world_.vars(), Callback::Rotation);
      e->host_x = zero ? 0.0 : x;
      e->host_y = zero ? 0.0 : y;
      e->host_rotation = zero ? 0.0 : r;
      break;
    }
    default:
      break;
  }
}

// The string callback writes into the element's text buffer, which holds
// the record's number of characters and the end byte. A callback that writes
// past it (or before it, or crashes) is reported with how far it wrote; the
// characters that it wrote within the buffer stand.
void Gauges::update_text(ELEMENT_STRING* e) {
  auto it = text_buffers_.find(e);
  if (!e->callback || it == text_buffers_.end() || !it->second->data() || e->text != it->second->data()) return;
  TextBuffer& buffer = *it->second;
  double value = 0.0;
  buffer.arm();
  const std::string& what = names_.of(&e->header, Callback::String);
  const GuardResult run = guarded([&] { value = stdcall_checked(e->callback, e); }, what.c_str(), CallName::Kept);
  module_.after_call(what, run, false, CallName::Kept);
  const TextCall checked = check_text_call(buffer, run);
  buffer.terminate();
  if (checked.fault == TextCall::Fault::None) {
    e->host_value = value;
    return;
  }
  report(&e->header, checked.words);
}

// The element by its place in its gauge's tree (counted from 1, 0 where the
// tree does not reach it), its kind and position.
void Gauges::report(const ELEMENT_HEADER* element, const std::string& what) {
  const GAUGEHDR* gauge = element_gauge(element);
  int index = 0, found = 0;
  if (gauge && readable_memory(gauge->element_list, sizeof(void*))) {
    for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* x) {
      ++index;
      if (x == element) found = index;
    });
  }
  char where[160];
  std::snprintf(where, sizeof where, "%s element %d (%s at (%d, %d)): ", gauge_name(gauge).c_str(), found,
                element_kind_name(element->element_type), element->position_x, element->position_y);
  module_.log().add_element_violation(where + what);
}

}  // namespace panel
