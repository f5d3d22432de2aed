// The gauges a loaded module runs: installed the way a panel naming them
// would, updated and drawn each frame, with the text buffers and drawing
// surfaces the host gives their elements. Time is not theirs: a frame here
// lets none pass (core/clock.h steps the world and then runs the frame).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/call_names.h"
#include "core/elements.h"
#include "core/loaded_module.h"
#include "core/text_buffer.h"
#include "gauge_abi.h"
#include "image/dib_surface.h"
#include "sim/world.h"

namespace panel {

// Whether an element's failure list freezes it, zeroes it or hides it under
// the active failures (the list read as far as it can be, at most
// kMaxFailures records); an element drawn on others takes the strongest of
// theirs and its own.
uint32_t failure_action(const FAILURE_RECORD* list, const std::set<uint32_t>& active);

class Gauges {
 public:
  // Over a module: when it is unloaded, its gauges are removed first.
  Gauges(LoadedModule& module, sim::World& world);
  ~Gauges();
  Gauges(const Gauges&) = delete;
  Gauges& operator=(const Gauges&) = delete;

  // Installs a gauge the way a panel naming it would; removes it again.
  bool install(GAUGEHDR* gauge, float display_scale = 1.0f);
  void remove(GAUGEHDR* gauge);
  void remove_all();
  const std::vector<GAUGEHDR*>& installed() const { return installed_; }

  // One frame, in which no time passes, in its three stages, each of which
  // the panel runs for all its modules before the next (core/panel_host.h):
  // gauge callbacks at pre-update; update routines with every element's
  // sources refreshed and value callbacks called; gauge callbacks at
  // pre-draw and draw routines.
  enum class Stage { PreUpdate, Update, Draw };
  void frame(Stage stage);
  // The module whose gauges they are.
  LoadedModule& module() { return module_; }
  const LoadedModule& module() const { return module_; }

  // The drawing surface the host made for an installed element with image
  // flag 0x20, or null. It is made at install, from the element's bitmap at
  // the gauge's display scale, before the first pre-draw; the host sets the
  // element's image flag 0x80000000 then, and a gauge that has drawn the
  // surface clears it.
  const DibSurface* drawing_surface(const ELEMENT_HEADER* element) const;

 private:
  void update_elements(GAUGEHDR* gauge);
  void compute_values(ELEMENT_HEADER* element, bool zero);
  void update_text(ELEMENT_STRING* element);
  void report(const ELEMENT_HEADER* element, const std::string& what);
  void make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale);
  void drop_drawing_surface(ELEMENT_STATIC_IMAGE* element);

  // A surface and the image record the element points at.
  struct DrawingSurface {
    DrawingSurface(int width, int height) : dib(width, height) {}
    DibSurface dib;
    IMAGE image{};
  };

  LoadedModule& module_;
  sim::World& world_;
  std::vector<GAUGEHDR*> installed_;
  std::map<const ELEMENT_STRING*, std::unique_ptr<TextBuffer>> text_buffers_;
  CallNames names_;
  std::map<const ELEMENT_HEADER*, std::unique_ptr<DrawingSurface>> surfaces_;
};

}  // namespace panel
