// Element updates: each frame, every element's sources refreshed, its value
// callbacks called and its failure lists applied.
#include "core/panel_host.h"

#include "core/needle.h"

namespace panel {

namespace {

using sim::value_as_double;

// The value an axis shows: the callback's result, else the source's value;
// a still axis (no source, no callback) shows 0.
template <typename Element>
double axis_value(MODULE_VAR& source, double(GAUGE_CALL* callback)(Element*), Element* element,
                  const sim::Variables& vars) {
  if (source.token != 0) vars.refresh(source);
  if (callback) return callback(element);
  return source.token != 0 ? value_as_double(source) : 0.0;
}

// The two axis values of a slider or a moving image.
template <typename Element>
void update_xy(Element* e, bool zero, const sim::Variables& vars) {
  const double x = axis_value(e->x_source, e->x_callback, e, vars);
  const double y = axis_value(e->y_source, e->y_callback, e, vars);
  e->host_x = zero ? 0.0 : x;
  e->host_y = zero ? 0.0 : y;
}

// An icon's image index: the value truncated; not a number selects none.
int32_t image_index(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return -1;
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t failure_action(const FAILURE_RECORD* list, const std::set<uint32_t>& active) {
  uint32_t action = FAILURE_ACTION_NONE;
  for (const FAILURE_RECORD* f = list; f && (f->key || f->action || f->reserved); ++f) {
    // Not drawn outranks zero, zero outranks freeze.
    if (active.count(f->key) && f->action > action && f->action <= FAILURE_ACTION_NOT_DRAWN) {
      action = f->action;
    }
  }
  return action;
}

// A failure list applies to its element and to every element drawn on it.
void PanelHost::update_element(ELEMENT_HEADER* element, uint32_t inherited_action) {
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
  if (!element->children) return;
  for (ELEMENT_HEADER* const* child = element->children; *child; ++child) {
    update_element(*child, action);
  }
}

void PanelHost::compute_values(ELEMENT_HEADER* element, bool zero) {
  switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
      auto* e = reinterpret_cast<ELEMENT_NEEDLE*>(element);
      const double v = axis_value(e->source, e->callback, e, world_.vars());
      e->host_value = zero ? 0.0 : v;
      const double target = needle_target_angle(e, e->host_value, e->host_angle);
      // The first update puts the needle where its value says.
      const bool first = !(element->host_state & HOST_ELEMENT_UPDATED);
      e->host_angle = first ? target : step_angle(e->host_angle, target, e->max_degrees_per_tick);
      break;
    }
    case ELEMENT_TYPE_STRING: {
      auto* e = reinterpret_cast<ELEMENT_STRING*>(element);
      for (MODULE_VAR& source : e->sources) {
        if (source.token != 0) world_.vars().refresh(source);
      }
      if (e->callback && e->text) {
        e->host_value = e->callback(e);
        e->text[kTextBufferSize - 1] = '\0';
      }
      break;
    }
    case ELEMENT_TYPE_SLIDER:
      update_xy(reinterpret_cast<ELEMENT_SLIDER*>(element), zero, world_.vars());
      break;
    case ELEMENT_TYPE_ICON: {
      auto* e = reinterpret_cast<ELEMENT_ICON*>(element);
      const double v = axis_value(e->source, e->callback, e, world_.vars());
      e->host_index = zero ? 0 : image_index(v);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE:
      update_xy(reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element), zero, world_.vars());
      break;
    case ELEMENT_TYPE_SPRITE: {
      auto* e = reinterpret_cast<ELEMENT_SPRITE*>(element);
      const double x = axis_value(e->x_source, e->x_callback, e, world_.vars());
      const double y = axis_value(e->y_source, e->y_callback, e, world_.vars());
      const double r = axis_value(e->rotation_source, e->rotation_callback, e, world_.vars());
      e->host_x = zero ? 0.0 : x;
      e->host_y = zero ? 0.0 : y;
      e->host_rotation = zero ? 0.0 : r;
      break;
    }
    default:
      break;
  }
}

}  // namespace panel
