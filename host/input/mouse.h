// The host's mouse: hit-testing a gauge's mouse rectangle list, and the left
// button's presses, repeats and releases turned into host events and calls of
// the module's mouse functions.
//
// A list nests: every box is relative to the box of the enclosing parent, and
// a (0, 0, 0, 0) box covers the whole of its parent (the outermost parent's
// is the whole gauge). Points come in displayed pixels; design pixels are
// displayed pixels divided by the gauge's display scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gauge_abi.h"

namespace panel {

class PanelHost;

// One record of a mouse rectangle list with its box in absolute design
// pixels of the gauge. depth is 0 for the outermost parent (and the parent
// end that closes it), 1 for what it holds, and so on. A parent end has the
// box and depth of the parent it closes; a tooltip, those of a child of the
// parent it follows.
struct MouseRegion {
  const MOUSERECT* record;
  int x, y, width, height;
  int depth;
};

// Every record of the gauge's list except the end record, in list order; the
// outermost (0, 0, 0, 0) box becomes (0, 0, gauge_width, gauge_height).
std::vector<MouseRegion> mouse_regions(const GAUGEHDR* gauge, int gauge_width, int gauge_height);

// What lies under a point.
struct MouseHit {
  // The child that answers at the point (the first in list order whose box,
  // and every enclosing parent's, contains it), or null.
  const MOUSERECT* child = nullptr;
  // The child's box, absolute design pixels.
  int x = 0, y = 0, width = 0, height = 0;
  // The child's cursor; CURSOR_NONE where no child answers.
  int32_t cursor = CURSOR_NONE;
  // The innermost help id at the point: the child's own, else that of its
  // nearest enclosing parent that has one; with no child, that of the
  // deepest parent containing the point. 0 for none.
  uint32_t help_id = 0;
  // The tooltip of the innermost parent containing the point that has one,
  // or null.
  const MOUSERECT* tooltip = nullptr;
};

// Hit-tests a point of a gauge given in displayed pixels from the gauge's
// top-left corner. Given the gauge's extent in design pixels, nothing
// answers at a point outside it; without (0), every point is the gauge's.
MouseHit hit_test(const GAUGEHDR* gauge, int x, int y, int design_width = 0, int design_height = 0);
// The gauge's extent in design pixels, from its top element's bitmap; false
// where that cannot be read.
bool gauge_extent(PanelHost& host, const GAUGEHDR* gauge, int* width, int* height);

// One call of a module mouse function, as the host made it.
struct MouseCall {
  const MOUSERECT* record;
  MOUSE_CLICK click;     // displayed pixels relative to the rectangle's top-left corner
  uint32_t mouse_flags;  // MOUSE_LEFT_SINGLE; with MOUSE_REPEAT on a repeat
  int32_t result;        // what the function returned
};

// The left button over a panel, on the panel host's clock. A press clicks
// the child under the point: an event that the child names is sent (value
// 0) through the loaded module, a function that it names is called. Held on
// a child with the repeat flag, the click repeats after 0.5 s of simulated
// time and then every 0.1 s: the mouse asks the clock for each repeat, and
// the clock rings it after the frame of the tick that reaches its time, so a
// press held for 1.0 s clicks 1 + 6 times (at 0, 0.5, 0.6, 0.7, 0.8, 0.9 and
// 1.0 s). The mouse never moves time itself.
class Mouse {
 public:
  explicit Mouse(PanelHost& host) : host_(host) {}
  ~Mouse() { release(); }
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;

  // Presses the button at a point of a gauge, in displayed pixels; releases
  // any press still held first. Returns what lay under the point.
  MouseHit press(GAUGEHDR* gauge, int x, int y);
  // Lets go: no repeat falls due after.
  void release();
  // The tooltip text shown with the pointer resting at a point of a gauge,
  // in displayed pixels; empty where no tooltip covers the point.
  std::string hover(GAUGEHDR* gauge, int x, int y);
  // Whether a press is held on a child that repeats.
  bool repeating() const { return alarm_ != 0; }

  // The module function calls the clicks made, in order: the latest
  // kMaxCalls at most (a press held for hours on a repeating function, or a
  // live window's day of clicks, keeps only the latest).
  static constexpr size_t kMaxCalls = 100000;
  const std::vector<MouseCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }

 private:
  void click(uint32_t mouse_flags);
  void repeat_at(int64_t at_us);

  PanelHost& host_;
  const MOUSERECT* target_ = nullptr;  // the child pressed
  MOUSE_CLICK point_{};                // where, as its function sees it
  uint64_t alarm_ = 0;                 // the clock's alarm for the next repeat, 0 for none
  std::vector<MouseCall> calls_;
};

}  // namespace panel
