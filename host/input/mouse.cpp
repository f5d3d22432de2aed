/*
 * Turns a gauge's list of mouse records into boxes, finds what lies under a point, and carries out
 * a left press on it. mouse_regions flattens the nested records, hit_test picks the child, tooltip
 * and help id from them, and press and hover build on that. A press keeps its record in target_
 * and its point in point_, which click reads at once and again on each repeat. The repeats run on
 * an alarm of the host's clock until release clears target_ and cancels it.
 */
#include "probe/stack_check.h"
#include "input/mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/elements.h"
#include "core/limits.h"
#include "core/panel_host.h"
#include "input/tooltip.h"

namespace panel {

namespace {

// The outermost box when hit-testing: every point of any gauge.
constexpr int kUnbounded = 1 << 24;

// Half a second from the press to the first repeat, then a tenth of a second between repeats.
constexpr int64_t kFirstRepeatUs = 500000;
constexpr int64_t kRepeatUs = 100000;

struct Box {
  int x, y, width, height;
};

// A record's box inside its enclosing parent's: relative to its corner, or
// the whole of it for (0, 0, 0, 0).
Box resolve(const MOUSERECT& r, const Box& parent) {
  if (!r.x && !r.y && !r.width && !r.height) return parent;
  return {parent.x + r.x, parent.y + r.y, r.width, r.height};
}

// Displayed pixels per design pixel; a gauge not installed shows at 1.
double scale(float display_scale) { return display_scale > 0.0f ? display_scale : 1.0; }

bool contains(const MouseRegion& r, double x, double y) {
  // The right and bottom edges are outside, so boxes that touch never share a point.
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

std::vector<MouseRegion> mouse_regions(const GAUGEHDR* gauge, int gauge_width, int gauge_height) {
  std::vector<MouseRegion> regions;
  if (!gauge || !gauge->mouse_rects) return regions;
  // The stack of open parents, the gauge's own box at the bottom. That one is never popped, so
  // back() is valid throughout and depth is the stack's size less one. A parent at (10, 20) gets
  // depth 0, and a child at (5, 5) inside it gets depth 1 and the corner (15, 25).
  std::vector<Box> parents{{0, 0, gauge_width, gauge_height}};
  // The list carries no count: it ends at a record of another type, so each record is checked to
  // be readable before its type is looked at.
  for (size_t k = 0; k < kMaxMouseRects && readable_memory(gauge->mouse_rects + k, sizeof(MOUSERECT)); ++k) {
    const MOUSERECT& r = gauge->mouse_rects[k];
    const int depth = static_cast<int>(parents.size()) - 1;
    switch (r.type) {
      case MOUSE_RECT_PARENT: {
        const Box box = resolve(r, parents.back());
        regions.push_back({&r, box.x, box.y, box.width, box.height, depth});
        parents.push_back(box);
        break;
      }
      case MOUSE_RECT_CHILD:
      case MOUSE_RECT_TOOLTIP: {
        const Box box = resolve(r, parents.back());
        regions.push_back({&r, box.x, box.y, box.width, box.height, depth});
        break;
      }
      case MOUSE_RECT_PARENT_END: {
        // An unmatched end closes nothing.
        const Box box = parents.back();
        if (parents.size() > 1) parents.pop_back();
        regions.push_back({&r, box.x, box.y, box.width, box.height, static_cast<int>(parents.size()) - 1});
        break;
      }
      default:
        return regions;
    }
  }
  return regions;
}

// The extent is that of the first element's bitmap, plus its offset where that is positive. On
// false, width and height are left as they were; press and hover pass in zeros, which hit_test
// takes as no bounds.
bool gauge_extent(PanelHost& host, const GAUGEHDR* gauge, int* width, int* height) {
  if (!gauge || !readable_memory(gauge->element_list, sizeof(void*)) || !usable_element(gauge->element_list[0])) {
    return false;
  }
  const ELEMENT_HEADER* top = gauge->element_list[0];
  const Picture* p = host.owner(gauge).module.bitmaps().get(top->bitmap_id);
  if (!p) return false;
  *width = p->width + std::max(0, top->position_x);
  *height = p->height + std::max(0, top->position_y);
  return true;
}

MouseHit hit_test(const GAUGEHDR* gauge, int x, int y, int design_width, int design_height) {
  MouseHit hit;
  if (!gauge) return hit;
  // Regions are in design pixels, the point in displayed ones: at a scale of 1.5, x = 30 is design
  // x 20.
  const double px = x / scale(gauge->display_scale_x);
  const double py = y / scale(gauge->display_scale_y);
  const bool bounded = design_width > 0 && design_height > 0;
  if (bounded && !(px >= 0 && px < design_width && py >= 0 && py < design_height)) return hit;
  // For each open parent by depth: whether it and all around it contain the
  // point, and the help id that holds inside it.
  struct Open {
    bool inside;
    uint32_t help_id;
  };
  std::vector<Open> open;
  int fallback_depth = -1;
  int tooltip_depth = -1;
  for (const MouseRegion& r : mouse_regions(gauge, bounded ? design_width : kUnbounded,
                                            bounded ? design_height : kUnbounded)) {
    const size_t depth = static_cast<size_t>(r.depth);
    // Looked up by depth, so entries of parents already closed may linger in open without harm;
    // the next parent at their depth cuts them off.
    const Open around = depth > 0 && depth <= open.size() ? open[depth - 1] : Open{true, 0};
    const bool inside = around.inside && contains(r, px, py);
    switch (r.record->type) {
      case MOUSE_RECT_PARENT: {
        open.resize(depth);
        const uint32_t help = r.record->help_id ? r.record->help_id : around.help_id;
        open.push_back({inside, help});
        // Until a child is hit, the deepest parent round the point supplies the help id.
        if (inside && !hit.child && r.depth > fallback_depth) {
          hit.help_id = help;
          fallback_depth = r.depth;
        }
        break;
      }
      case MOUSE_RECT_TOOLTIP:
        // The deepest tooltip wins, the first among equals, whether or not a child is hit.
        if (inside && r.depth > tooltip_depth) {
          hit.tooltip = r.record;
          tooltip_depth = r.depth;
        }
        break;
      case MOUSE_RECT_CHILD:
        // The first child in list order wins, however deep a later one lies.
        if (inside && !hit.child) {
          hit.child = r.record;
          hit.x = r.x;
          hit.y = r.y;
          hit.width = r.width;
          hit.height = r.height;
          hit.cursor = r.record->cursor;
          hit.help_id = r.record->help_id ? r.record->help_id : around.help_id;
        }
        break;
      default:
        break;
    }
  }
  return hit;
}

MouseHit Mouse::press(GAUGEHDR* gauge, int x, int y) {
  // Ends any earlier press first, so that no old alarm goes on repeating against the new target.
  release();
  int w = 0, h = 0;
  gauge_extent(host_, gauge, &w, &h);
  const MouseHit hit = hit_test(gauge, x, y, w, h);
  if (!hit.child || !(hit.child->mouse_flags & MOUSE_LEFT_SINGLE)) return hit;
  target_ = hit.child;
  // The point is kept relative to the region's corner but in displayed pixels: x = 40 in a region
  // at 21, shown at 1.5, gives 8.5 and so 8.
  point_ = {static_cast<int32_t>(std::floor(x - hit.x * scale(gauge->display_scale_x))),
            static_cast<int32_t>(std::floor(y - hit.y * scale(gauge->display_scale_y))), gauge};
  click(MOUSE_LEFT_SINGLE);
  if (target_ && (hit.child->mouse_flags & MOUSE_REPEAT)) repeat_at(host_.clock().now_us() + kFirstRepeatUs);
  return hit;
}

std::string Mouse::hover(GAUGEHDR* gauge, int x, int y) {
  int w = 0, h = 0;
  gauge_extent(host_, gauge, &w, &h);
  const MouseHit hit = hit_test(gauge, x, y, w, h);
  return hit.tooltip ? tooltip_text(*hit.tooltip, gauge) : std::string();
}

void Mouse::release() {
  target_ = nullptr;
  if (alarm_) host_.clock().cancel(alarm_);
  alarm_ = 0;
}

// Each repeat, as it rings, asks for the next one.
void Mouse::repeat_at(int64_t at_us) {
  // The next time is reckoned from when this alarm was due, not from when it rang, so late rings
  // do not add up. alarm_ is zeroed first because the alarm has already rung and release must not
  // cancel it.
  alarm_ = host_.clock().set_alarm(at_us, [this, at_us] {
    alarm_ = 0;
    if (!target_) return;
    click(MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
    // Checked again, as target_ may be cleared while the click runs.
    if (target_) repeat_at(at_us + kRepeatUs);
  });
}

void Mouse::click(uint32_t mouse_flags) {
  LoadedModule& module = host_.owner(point_.gauge).module;
  if (target_->event_id) host_.services().send_event(module, target_->event_id, 0);
  if (target_->action.function) {
    // The function gets a copy, so whatever it writes there reaches neither the next repeat nor
    // the record in calls_.
    MOUSE_CLICK click = point_;
    int32_t result = 0;
    char what[160];
    std::snprintf(what, sizeof what, "the mouse function of %s at (%d, %d)", gauge_name(point_.gauge).c_str(),
                  target_->x, target_->y);
    module.call(what, [&] { result = stdcall_checked(target_->action.function, &click, mouse_flags); });
    // When full, the older half goes at once, so the shifting of entries is not paid on every
    // click.
    if (calls_.size() == kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.push_back({target_, point_, mouse_flags, result});
  }
}

}  // namespace panel
