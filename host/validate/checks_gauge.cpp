// The checks of each gauge that read its records: its header, element tree,
// mouse rectangle list and bitmaps.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "image/bitmaps.h"
#include "input/tooltip_format.h"
#include "validate/checks.h"
#include "validate/expectations.h"

namespace panel::verify {

namespace {

constexpr uint32_t kKnownImageFlags = IMAGE_KEYED | IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_FACE |
                                      IMAGE_DRAWING_SURFACE | IMAGE_SMOOTH | IMAGE_RADIO | IMAGE_SURFACE_DIRTY;

template <typename T>
bool all_zero(const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
}

bool var_is_clean(const MODULE_VAR& v) {
  return v.value_ptr == nullptr && v.value_type == 0 && v.host_flags == 0 && all_zero(v.value) &&
         all_zero(v.previous);
}

// What the validator's walks read: records of the module that belong to the
// gauge, through child list entries inside the module.
class ModuleElements {
 public:
  ModuleElements(const PeImage& image, const GAUGEHDR* gauge) : image_(image), gauge_(gauge) {}
  bool element(const ELEMENT_HEADER* e) const {
    if (!image_.in_writable_data(e, sizeof(ELEMENT_HEADER))) return false;
    const ELEMENT_KIND_INFO* kind = element_kind(e->element_type);
    return kind && image_.in_writable_data(e, kind->size) && e->gauge == gauge_;
  }
  bool readable(const void* p, size_t n) const { return image_.contains(p, n); }

 private:
  const PeImage& image_;
  const GAUGEHDR* gauge_;
};

// The elements check: one gauge's element tree walked, each element's
// records checked, and every place the walk stops short told.
class TreeCheck {
 public:
  TreeCheck(const PeImage& image, const GAUGEHDR* gauge, Problems& p) : image_(image), memory_(image, gauge), p_(p) {}

  bool is_element(const ELEMENT_HEADER* e) const { return memory_.element(e); }

  // Why a pointer the tree holds leads to no element of this gauge, in words
  // that follow "entry N ".
  std::string not_an_element(const ELEMENT_HEADER* e) const {
    if (!image_.in_writable_data(e, sizeof(ELEMENT_HEADER))) {
      return "is not an element of this gauge: the child list is not null-terminated";
    }
    const ELEMENT_KIND_INFO* kind = element_kind(e->element_type);
    if (!kind) return format("is an element of unknown kind %u (bitmap %d)", e->element_type, e->bitmap_id);
    if (!image_.in_writable_data(e, kind->size)) {
      return format("is a %s whose record runs past the module's data", kind->name);
    }
    return format("is %s %d of another gauge (its gauge field names ", kind->name, e->bitmap_id) +
           (element_gauge(e) ? gauge_name(element_gauge(e)) : format("0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->gauge)))) + ")";
  }
  size_t visited() const { return visited_; }

  void walk(ELEMENT_HEADER* top) {
    walk_elements(
        top, 0,
        [&](ELEMENT_HEADER* e, int) {
          ++visited_;
          check(e);
          return 0;
        },
        [&](const ELEMENT_HEADER* e, WalkStop why, size_t entry) {
          stopped(e, why, entry);
          return false;
        },
        memory_);
  }

 private:
  void stopped(const ELEMENT_HEADER* e, WalkStop why, size_t entry) {
    switch (why) {
      case WalkStop::Again:
        p_.add(describe(e) + " is reached twice");
        break;
      case WalkStop::TooDeep:
      case WalkStop::TooMany:
        p_.add("the element tree is deeper or larger than any gauge");
        break;
      case WalkStop::UnendedList:
        p_.add(describe(e) + ": the child list is not null-terminated");
        break;
      case WalkStop::NotAnElement:
        p_.add(describe(e) + format(": child list entry %u ", unsigned(entry)) + not_an_element(e->children[entry]));
        break;
    }
  }

  void check(ELEMENT_HEADER* e) {
    const std::string what = describe(e);
    if (e->element_type == ELEMENT_TYPE_STRING ? e->bitmap_id != -1 : e->bitmap_id <= 0) {
      p_.add(what + ": bitmap id out of place");
    }
    if (e->host_image || e->host_state || e->host_parent) p_.add(what + ": host fields are not 0");
    if (e->special_flags || e->reserved) p_.add(what + ": special-instrumentation flags or reserved word not 0");
    if (e->image_flags & ~kKnownImageFlags) p_.add(what + format(": unknown image flags 0x%X", e->image_flags));
    if (e->image_flags & IMAGE_SURFACE_DIRTY) p_.add(what + ": image flag 0x80000000 set in the module's data");
    const bool has_offset = e->element_type == ELEMENT_TYPE_NEEDLE || e->element_type == ELEMENT_TYPE_SPRITE;
    if (!has_offset && (e->offset_x || e->offset_y)) p_.add(what + ": an offset on a kind that has none");
    failures(e);
    kind_fields(e);
  }

 private:
  bool callback_ok(const void* fn) const { return fn == nullptr || image_.in_code(fn); }

  void failures(const ELEMENT_HEADER* e) {
    const bool ended = walk_failures(
        e->failures,
        [&](const FAILURE_RECORD& f, size_t k) {
          if (f.action > FAILURE_ACTION_NOT_DRAWN || f.reserved != 0) {
            p_.add(describe(e) + format(": failure record %u is malformed", unsigned(k + 1)));
          }
        },
        memory_);
    if (!ended) p_.add(describe(e) + ": the failure list is not terminated");
  }

  // Every callback the element's kind names lies in the module's code.
  void callbacks_in_code(ELEMENT_HEADER* e) {
    for_each_callback(e, [&](const ElementCallback& c) {
      if (c.role != CallbackRole::String && !callback_ok(c.function)) p_.add(describe(e) + ": a callback is not module code");
    });
  }

  void kind_fields(ELEMENT_HEADER* e) {
    const std::string what = describe(e);
    auto vars_clean = [&](std::initializer_list<const MODULE_VAR*> vars) {
      for (const MODULE_VAR* v : vars) {
        if (!var_is_clean(*v)) p_.add(what + ": a variable's host fields are not 0");
      }
    };
    auto fn = [](auto f) { return reinterpret_cast<const void*>(f); };
    if (auto* s = element_cast<ELEMENT_STATIC_IMAGE>(e)) {
      if (s->surface || s->host_dib_bits || s->host_dib_section || s->host_old_bitmap || s->host_reserved ||
          s->device_context) {
        p_.add(what + ": host fields are not 0");
      }
    } else if (auto* n = element_cast<ELEMENT_NEEDLE>(e)) {
      vars_clean({&n->source});
      callbacks_in_code(e);
      if (n->table_count > kMaxCalibrationPoints) {
        p_.add(what + format(": a calibration table of %u entries (at most %u)", n->table_count, kMaxCalibrationPoints));
      } else if ((n->table == nullptr) != (n->table_count == 0)) {
        p_.add(what + ": the calibration table and its entry count disagree");
      } else if (n->table && !image_.in_writable_data(n->table, n->table_count * sizeof(NONLINEARITY))) {
        p_.add(what + ": the calibration table lies outside the module's data");
      } else {
        for (uint32_t i = 0; i < n->table_count; ++i) {
          if (n->table[i].host_angle != 0.0) p_.add(what + ": a calibration angle is not 0");
        }
      }
      if (n->host_value != 0.0 || n->host_angle != 0.0) p_.add(what + ": host fields are not 0");
      if (n->max_degrees_per_tick < 0) {
        p_.add(what + format(": a maximum turn of %d degrees per frame (0 or more)", n->max_degrees_per_tick));
      }
    } else if (auto* s = element_cast<ELEMENT_STRING>(e)) {
      vars_clean({&s->sources[0], &s->sources[1], &s->sources[2]});
      if (!s->callback || !image_.in_code(fn(s->callback))) p_.add(what + ": no string callback");
      if (s->text || s->host_value != 0.0) p_.add(what + ": host fields are not 0");
      if (!std::memchr(s->font_face, 0, sizeof s->font_face)) p_.add(what + ": the font face is not terminated");
      if (s->char_count < 1 || s->char_count > kMaxTextChars) {
        p_.add(what + format(": a text of %u characters (1 to %u)", s->char_count, unsigned(kMaxTextChars)));
      }
      if (s->box_width < 0 || s->box_height < 0) p_.add(what + format(": a box of %d x %d", s->box_width, s->box_height));
      if (s->font_weight < 0 || s->font_weight > 1000) p_.add(what + format(": font weight %d (0 to 1000)", s->font_weight));
    } else if (auto* s = element_cast<ELEMENT_SLIDER>(e)) {
      vars_clean({&s->x_source, &s->y_source});
      callbacks_in_code(e);
      if (s->host_x != 0.0 || s->host_y != 0.0) p_.add(what + ": host fields are not 0");
    } else if (auto* i = element_cast<ELEMENT_ICON>(e)) {
      vars_clean({&i->source});
      callbacks_in_code(e);
      if (i->picture_count < 1) p_.add(what + format(": %d images", i->picture_count));
      if (i->switch_type != 0 || i->scale != 0.0 || i->offset != 0.0) {
        p_.add(what + ": the icon's switch type, scale or offset is not 0");
      }
      if (i->host_index != 0) p_.add(what + ": host fields are not 0");
    } else if (auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e)) {
      vars_clean({&m->x_source, &m->y_source});
      callbacks_in_code(e);
      if (m->host_x != 0.0 || m->host_y != 0.0) p_.add(what + ": host fields are not 0");
    } else if (auto* s = element_cast<ELEMENT_SPRITE>(e)) {
      vars_clean({&s->x_source, &s->y_source, &s->rotation_source});
      callbacks_in_code(e);
      if (s->host_x != 0.0 || s->host_y != 0.0 || s->host_rotation != 0.0) p_.add(what + ": host fields are not 0");
    } else {
      p_.add(what + format(": unknown element kind %u", e->element_type));
    }
  }

  const PeImage& image_;
  const ModuleElements memory_;
  Problems& p_;
  size_t visited_ = 0;
};

// The gauge's elements in tree order, as far as the tree can be read: only
// records of the module that belong to the gauge, each once, no deeper than
// any gauge. What lies beyond is the elements check's to report.
std::vector<ELEMENT_HEADER*> readable_elements(const PeImage& image, GAUGEHDR* gauge) {
  std::vector<ELEMENT_HEADER*> out;
  if (!image.contains(gauge->element_list, sizeof(void*))) return out;
  walk_elements(
      gauge->element_list[0], 0,
      [&](ELEMENT_HEADER* e, int) {
        out.push_back(e);
        return 0;
      },
      [](const ELEMENT_HEADER*, WalkStop, size_t) { return true; }, ModuleElements(image, gauge));
  return out;
}

// Every insert of the format names an argument that exists, and a text
// insert (s) one with a text callback, any other insert one with a numeric
// callback.
void tooltip_inserts(const MOUSERECT& r, const std::string& at, Problems& p) {
  for (const TooltipPiece& piece : parse_tooltip_format(r.action.tooltip_format)) {
    if (piece.kind != TooltipPiece::Kind::Insert) continue;
    const unsigned n = piece.index;
    if (piece.unclosed_conversion || piece.conversion.empty()) {
      p.add(at + format(": insert %%%u has an unterminated conversion", n));
      continue;
    }
    if (n > r.event_id) {
      p.add(at + format(": insert %%%u names no argument (", n) + counted(r.event_id, "argument", "arguments") + ")");
      continue;
    }
    const MOUSE_ARG& arg = r.api_data[n - 1];
    const bool text = piece.conversion.back() == 's';
    if (text ? !arg.text_callback : !arg.number_callback) {
      p.add(at + format(": insert %%%u shows %s, argument %u has no %s callback", n, text ? "a text" : "a number", n,
                        text ? "text" : "numeric"));
    }
  }
}

void tooltip(const PeImage& image, const MOUSERECT* list, size_t k, Problems& p) {
  const MOUSERECT* r = list + k;
  const std::string at = format("record %u", unsigned(k + 1));
  if (k == 0 || list[k - 1].type != MOUSE_RECT_PARENT) p.add(at + ": a tooltip not directly after a parent");
  if (r->cursor != CURSOR_NONE || r->mouse_flags) p.add(at + ": a tooltip carries a cursor or mouse flags");
  const bool has_format = image.holds_string(r->action.tooltip_format, kMaxTooltipFormat);
  if (!has_format) p.add(at + ": the tooltip has no format text");
  if (r->event_id == 0 || r->event_id > kMaxTooltipArgs) {
    p.add(at + format(": %u tooltip arguments", r->event_id));
    return;
  }
  if (!image.contains(r->api_data, r->event_id * sizeof(MOUSE_ARG))) {
    p.add(at + ": the tooltip argument table lies outside the module");
    return;
  }
  for (uint32_t i = 0; i < r->event_id; ++i) {
    const MOUSE_ARG& arg = r->api_data[i];
    const bool number = arg.number_callback != nullptr;
    const bool text = arg.text_callback != nullptr;
    if (number == text || !all_zero(arg.host_words) || arg.host_word != 0) {
      p.add(at + format(": tooltip argument %u does not name exactly one callback", unsigned(i + 1)));
    } else if (!image.in_code(number ? reinterpret_cast<const void*>(arg.number_callback)
                                     : reinterpret_cast<const void*>(arg.text_callback))) {
      p.add(at + format(": tooltip argument %u's callback is not module code", unsigned(i + 1)));
    }
  }
  if (has_format) tooltip_inserts(*r, at, p);
}

}  // namespace

bool known_cursor(int32_t cursor) {
  for (int32_t c : {CURSOR_NONE, CURSOR_UP_ARROW, CURSOR_DOWN_ARROW, CURSOR_LEFT_ARROW, CURSOR_RIGHT_ARROW, CURSOR_HAND,
                    CURSOR_GRAB}) {
    if (cursor == c) return true;
  }
  return false;
}

std::string describe(const ELEMENT_HEADER* e) {
  return format("%s %d", element_kind_name(e->element_type), e->bitmap_id);
}

std::vector<ELEMENT_HEADER*> gauge_elements(const PeImage& image, GAUGEHDR* gauge) {
  return readable_elements(image, gauge);
}

bool gauge_absent(const CheckContext& c, size_t index) {
  return expected() && expected()->at(index) && !c.host().module().linkage()->gauges.entry[index];
}

Outcome gauge_present(CheckContext&, size_t index) {
  return {CheckStatus::Missing, format("%s expects \"%s\" here; the gauge table does not hold it yet",
                                       expected()->source.c_str(), expected()->at(index)->name.c_str())};
}

Outcome header(CheckContext& c, size_t index) {
  Problems p;
  const GAUGEHDR* g = c.gauge(index);
  const PeImage& image = c.image();
  const GAUGEHDR* model = c.first_gauge();
  if (g->version != GAUGE_HEADER_VERSION) p.add(format("version %u, expected 800", g->version));
  if (!image.contains(g->element_list, sizeof(void*))) p.add("the element list is not in the module");
  const GAUGE_ROUTINE routines[] = {g->query, reinterpret_cast<GAUGE_ROUTINE>(g->install), g->initialize,
                                    g->update, reinterpret_cast<GAUGE_ROUTINE>(g->generate), g->draw,
                                    g->kill};
  const GAUGE_ROUTINE model_routines[] = {model->query, reinterpret_cast<GAUGE_ROUTINE>(model->install),
                                          model->initialize, model->update,
                                          reinterpret_cast<GAUGE_ROUTINE>(model->generate), model->draw,
                                          model->kill};
  static const char* const routine_names[] = {"query", "install", "initialize", "update",
                                              "generate", "draw", "kill"};
  for (int r = 0; r < 7; ++r) {
    if (!image.in_code(reinterpret_cast<const void*>(routines[r]))) {
      p.add(format("the %s routine is not module code", routine_names[r]));
    } else if (routines[r] != model_routines[r]) {
      p.add(format("the %s routine differs from the first gauge's", routine_names[r]));
    }
  }
  if (g->reserved != 0) p.add("the reserved word is not 0");
  if (g->design_width == 0) p.add("design width 0: a panel cannot show it");
  if (g->word_48 != 0 || g->display_scale_x != 0.0f || g->display_scale_y != 0.0f || !all_zero(g->host_words) ||
      g->host_position_x != 0 || g->host_position_y != 0) {
    p.add("host fields are not 0");
  }
  if (!g->mouse_rects) p.add("no mouse rectangle list");
  if (g->callback && !image.in_code(reinterpret_cast<const void*>(g->callback))) p.add("the gauge callback is not module code");
  if (g->user_data != 0) p.add(format("user data %u, expected 0", g->user_data));
  return p.verdict(format("version 800, design width %u, the standard routines", g->design_width));
}

Outcome elements(CheckContext& c, size_t index) {
  Problems p;
  GAUGEHDR* g = c.gauge(index);
  if (!c.image().contains(g->element_list, sizeof(void*))) {
    p.add("the element list is not in the module");
    return p.verdict("");
  }
  TreeCheck walk(c.image(), g, p);
  ELEMENT_HEADER* top = g->element_list[0];
  if (!walk.is_element(top)) {
    p.add("the element list's entry " + walk.not_an_element(top));
    return p.verdict("");
  }
  walk.walk(top);
  return p.verdict(counted(walk.visited(), "element", "elements") + ", child lists and failure lists terminated");
}

Outcome mouse(CheckContext& c, size_t index) {
  Problems p;
  const PeImage& image = c.image();
  const MOUSERECT* list = c.gauge(index)->mouse_rects;
  int depth = 0;
  size_t k = 0;
  bool ended = false;
  for (; k < kMaxMouseRects; ++k) {
    const MOUSERECT* r = list + k;
    if (!image.contains(r, sizeof(MOUSERECT))) {
      p.add(format("record %u lies outside the module", unsigned(k + 1)));
      break;
    }
    if (k == 0 && (r->type != MOUSE_RECT_PARENT || r->x || r->y || r->width || r->height)) {
      p.add("the list does not begin with a parent for the whole gauge (box 0, 0, 0, 0)");
    }
    const std::string at = format("record %u", unsigned(k + 1));
    switch (r->type) {
      case MOUSE_RECT_PARENT:
        ++depth;
        if (r->cursor != CURSOR_NONE || r->mouse_flags || r->event_id || r->action.function || r->api_data) {
          p.add(at + ": a parent carries a cursor, an event, a function or data");
        }
        break;
      case MOUSE_RECT_CHILD: {
        if (depth < 1) p.add(at + ": a child outside every parent");
        if (!known_cursor(r->cursor)) p.add(at + format(": cursor %d is none of -1, 1 to 5 and 7", r->cursor));
        const bool has_event = r->event_id != 0;
        const bool has_function = r->action.function != nullptr;
        if (has_event == has_function) {
          p.add(at + (has_event ? ": a child names both an event and a function"
                                : ": a child names neither an event nor a function"));
        }
        if (has_function && !image.in_code(reinterpret_cast<const void*>(r->action.function))) {
          p.add(at + ": the mouse function is not module code");
        }
        if (r->mouse_flags == 0 || (r->mouse_flags & ~(MOUSE_LEFT_SINGLE | MOUSE_REPEAT))) {
          p.add(at + format(": mouse flags 0x%X", r->mouse_flags));
        }
        if (r->api_data) p.add(at + ": a child carries API data");
        break;
      }
      case MOUSE_RECT_PARENT_END:
        if (--depth < 0) p.add(at + ": a parent end without a parent");
        if (r->cursor != CURSOR_NONE || r->mouse_flags || r->event_id || r->action.function || r->api_data) {
          p.add(at + ": a parent end carries a cursor, an event, a function or data");
        }
        break;
      case MOUSE_RECT_TOOLTIP:
        tooltip(image, list, k, p);
        break;
      case MOUSE_RECT_END:
        if (depth != 0) p.add(at + format(": the list ends with %d parents open", depth));
        ended = true;
        break;
      default:
        p.add(at + format(": unknown record type %u", r->type));
        break;
    }
    if (ended || r->type > MOUSE_RECT_TOOLTIP) break;
  }
  if (!ended) p.add("no end of list record");
  return p.verdict(counted(k + 1, "record", "records") + ", parents nested and closed, ended");
}

// Every bitmap an element names is in the module's resources: an icon's
// whole range, and a sprite's or moving image's window at id + 1.
Outcome bitmaps(CheckContext& c, size_t index) {
  Problems p;
  HMODULE module = c.host().module().handle();
  unsigned named = 0;
  std::set<int64_t> decoded;
  // The id as the record holds it, all 32 bits: a resource id is 1 to 65535.
  auto need = [&](const ELEMENT_HEADER* e, int64_t id, const char* role) {
    ++named;
    if (id < 1 || id > 0xFFFF) {
      p.add(describe(e) + format(": %s bitmap %lld is no resource id (1 to 65535)", role, static_cast<long long>(id)));
      return;
    }
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)), reinterpret_cast<LPCSTR>(RT_BITMAP));
    if (!found) {
      p.add(describe(e) + format(": %s bitmap %lld is not in the module", role, static_cast<long long>(id)));
      return;
    }
    if (!decoded.insert(id).second) return;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const std::string problem = data ? dib_problem(data, SizeofResource(module, found)) : "cannot be read";
    Picture picture;
    if (!problem.empty()) {
      p.add(describe(e) + format(": %s bitmap %lld: ", role, static_cast<long long>(id)) + problem);
    } else if (!decode_dib(data, SizeofResource(module, found), &picture)) {
      p.add(describe(e) + format(": %s bitmap %lld cannot be decoded (a pixel names a colour past its palette)", role,
                                 static_cast<long long>(id)));
    }
  };
  for (ELEMENT_HEADER* e : readable_elements(c.image(), c.gauge(index))) {
    const int64_t id = e->bitmap_id;
    switch (e->element_type) {
      case ELEMENT_TYPE_STRING:
        break;
      case ELEMENT_TYPE_ICON: {
        const int32_t count = element_cast<ELEMENT_ICON>(e)->picture_count;
        if (count < 1 || count > kMaxIconImages) {
          p.add(describe(e) + format(": an icon of %d images (1 to %d)", count, kMaxIconImages));
        }
        for (int32_t k = 0; k < count && k < kMaxIconImages; ++k) need(e, id + k, "image");
        break;
      }
      case ELEMENT_TYPE_SPRITE:
      case ELEMENT_TYPE_MOVING_IMAGE:
        need(e, id, "its");
        need(e, id + 1, "window");
        break;
      default:
        need(e, id, "its");
        break;
    }
  }
  return p.verdict(named == 1 ? std::string("the one bitmap the elements name is in the module and decodes")
                              : format("all %u bitmaps the elements name are in the module and decode", named));
}

}  // namespace panel::verify
