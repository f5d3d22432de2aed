/*
 * Takes the gauges of one module through installation, the stages of a frame and removal.
 * install() prepares the element tree before it calls the module's routines, frame() makes one
 * stage's calls in installation order, and remove() runs the kill routine before it takes buffers
 * and surfaces away. The module's record of the frame's calls may refer to the names kept here, so
 * copy_frame_call_names() has to come before names_.clear().
 */
#include "probe/stack_check.h"
#include "core/gauges.h"

#include <algorithm>
#include <cmath>

#include "core/needle.h"

namespace panel {

Gauges::Gauges(LoadedModule& module, sim::World& world) : module_(module), world_(world) {
  // The hook captures this object's address, which is why the destructor sets it back to null.
  module_.on_unload([this] { remove_all(); });
}

Gauges::~Gauges() {
  remove_all();
  module_.copy_frame_call_names();  // the calls' names go with this
  module_.on_unload(nullptr);
}

bool Gauges::install(GAUGEHDR* gauge, float display_scale) {
  if (!gauge || !module_.handle()) return false;
  // A gauge already in the list counts as success, and its routines do not run a second time.
  for (GAUGEHDR* g : installed_) {
    if (g == gauge) return true;
  }
  // A header or top element the host cannot use is not installed.
  if (!writable_memory(gauge, sizeof(GAUGEHDR))) {
    module_.log().add_fault("a gauge header that is no writable memory cannot be installed");
    return false;
  }
  if (!readable_memory(gauge->element_list, sizeof(void*)) || !usable_element(gauge->element_list[0])) {
    module_.log().add_fault(gauge_name(gauge) + " cannot be installed: its element list does not lead to an element record");
    return false;
  }
  gauge->display_scale_x = display_scale;
  gauge->display_scale_y = display_scale;
  gauge->host_words[0] = 1;
  gauge->host_words[1] = 0;
  // Each element learns the one it is drawn on (the top, none).
  auto prepare = [&](ELEMENT_HEADER* e, ELEMENT_HEADER* parent) {
    // With HOST_ELEMENT_UPDATED cleared, the first update puts a needle straight at its value
    // instead of turning it there step by step.
    e->host_state = 0;
    if (parent) e->host_parent = parent;
    if (e->element_type == ELEMENT_TYPE_NEEDLE) fill_table_angles(element_cast<ELEMENT_NEEDLE>(e));
    if (e->element_type == ELEMENT_TYPE_STRING) {
      auto* s = element_cast<ELEMENT_STRING>(e);
      auto& buffer = text_buffers_[s];
      // The map owns the buffer and the element only points at it; update_text() makes no call
      // once e->text differs from this address.
      buffer = std::make_unique<TextBuffer>(text_capacity(s));
      s->text = buffer->data();
    }
    if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE && (e->image_flags & IMAGE_DRAWING_SURFACE)) {
      make_drawing_surface(element_cast<ELEMENT_STATIC_IMAGE>(e), display_scale);
    }
    // What prepare returns is handed to this element's children as their parent.
    return e;
  };
  walk_elements(gauge->element_list[0], static_cast<ELEMENT_HEADER*>(nullptr), prepare,
                [](const ELEMENT_HEADER*, WalkStop, size_t) { return true; });
  installed_.push_back(gauge);
  module_.copy_frame_call_names();
  names_.clear();
  // The gauge is in the list by now, so the first one gets instance 1.
  const uint32_t instance = static_cast<uint32_t>(installed_.size());
  const std::string name = gauge_name(gauge);
  module_.call("the query routine of " + name, [&] { stdcall_checked(gauge->query); });
  module_.call("the install routine of " + name, [&] { stdcall_checked(gauge->install, instance); });
  module_.call("the initialize routine of " + name, [&] { stdcall_checked(gauge->initialize); });
  module_.call("the generate routine of " + name, [&] { stdcall_checked(gauge->generate, instance); });
  return true;
}

void Gauges::remove(GAUGEHDR* gauge) {
  for (auto it = installed_.begin(); it != installed_.end(); ++it) {
    if (*it != gauge) continue;
    installed_.erase(it);
    module_.copy_frame_call_names();
    names_.clear();
    // The kill routine runs while the text buffers and drawing surfaces still exist.
    module_.call("the kill routine of " + gauge_name(gauge), [&] { stdcall_checked(gauge->kill); });
    if (!readable_memory(gauge->element_list, sizeof(void*))) return;
    gauge->host_words[0] = 0;
    for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
      if (e->element_type == ELEMENT_TYPE_STRING) {
        element_cast<ELEMENT_STRING>(e)->text = nullptr;
        text_buffers_.erase(element_cast<ELEMENT_STRING>(e));
      }
      if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE) drop_drawing_surface(element_cast<ELEMENT_STATIC_IMAGE>(e));
    });
    // erase() has invalidated the iterator, so the loop must not go round again.
    return;
  }
}

void Gauges::remove_all() {
  while (!installed_.empty()) remove(installed_.back());
  // Takes the buffers of string elements that the removal walk did not reach, for instance because
  // the module changed its list.
  text_buffers_.clear();
}

void Gauges::frame(Stage stage) {
  using Routine = CallNames::Routine;
  switch (stage) {
    case Stage::PreUpdate:
      for (GAUGEHDR* g : installed_) {
        if (g->callback) {
          module_.call_kept_name(names_.of(g, Routine::PreUpdate), [&] { stdcall_checked(g->callback, g, PANEL_SERVICE_PRE_UPDATE, 0); });
        }
      }
      break;
    case Stage::Update:
      for (GAUGEHDR* g : installed_) {
        // A gauge's elements are updated right after its own update routine and before the next
        // gauge's, so their callbacks run once that routine is done.
        module_.call_kept_name(names_.of(g, Routine::Update), [&] { stdcall_checked(g->update); });
        update_elements(g);
        ++g->host_words[1];
      }
      break;
    case Stage::Draw:
      for (GAUGEHDR* g : installed_) {
        if (g->callback) {
          module_.call_kept_name(names_.of(g, Routine::PreDraw), [&] { stdcall_checked(g->callback, g, PANEL_SERVICE_PRE_DRAW, 0); });
        }
        module_.call_kept_name(names_.of(g, Routine::Draw), [&] { stdcall_checked(g->draw); });
      }
      break;
  }
}

// The pointer leads into a surface this object owns, and is good until that surface is dropped or
// made anew.
const DibSurface* Gauges::drawing_surface(const ELEMENT_HEADER* element) const {
  auto it = surfaces_.find(element);
  return it == surfaces_.end() ? nullptr : &it->second->dib;
}

// The element's bitmap at the display scale, nearest pixel, pure black as
// black: the surface as it stands before the gauge first draws it.
void Gauges::make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale) {
  // Dropping first clears the element's fields, so an early return below leaves none of them
  // pointing at a freed surface.
  drop_drawing_surface(element);
  const Picture* picture = module_.bitmaps().get(element->header.bitmap_id);
  if (!picture || picture->empty() || !(display_scale > 0.0f)) return;
  const int w = std::max(1, static_cast<int>(std::lround(picture->width * display_scale)));
  const int h = std::max(1, static_cast<int>(std::lround(picture->height * display_scale)));
  auto surface = std::make_unique<DrawingSurface>(w, h);
  if (!surface->dib.ok()) return;
  uint8_t* bits = surface->dib.bits();
  for (int y = 0; y < h; ++y) {
    // A picture 10 high at scale 1.5 gives h = 15; row 14 then reads 14 * 10 / 15 = 9, the last
    // source row.
    const int v = std::min(picture->height - 1, y * picture->height / h);
    for (int x = 0; x < w; ++x) {
      const Rgba& c = picture->at(std::min(picture->width - 1, x * picture->width / w), v);
      uint8_t* px = bits + (static_cast<size_t>(y) * w + x) * 4;
      px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = 0;
    }
  }
  surface->image = {.format = 1, .width = w, .height = h, .pitch = w * 4, .bits = bits};
  element->surface = &surface->image;
  element->host_dib_bits = bits;
  element->host_dib_section = surface->dib.bitmap();
  element->device_context = surface->dib.dc();
  element->header.image_flags |= IMAGE_SURFACE_DIRTY;
  // The surface lives on the heap, so moving its owning pointer into the map keeps the addresses
  // stored in the element valid.
  surfaces_[&element->header] = std::move(surface);
}

// The element's host fields back to what the module's data held.
void Gauges::drop_drawing_surface(ELEMENT_STATIC_IMAGE* element) {
  auto it = surfaces_.find(&element->header);
  if (it == surfaces_.end()) return;
  element->surface = nullptr;
  element->host_dib_bits = nullptr;
  element->host_dib_section = nullptr;
  element->device_context = nullptr;
  element->header.image_flags &= ~IMAGE_SURFACE_DIRTY;
  surfaces_.erase(it);
}

}  // namespace panel
