#include "validate/validator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "validate/expected_gauges.h"
#include "gauge_abi.h"
#include "probe/guard.h"
#include "core/limits.h"
#include "core/panel_host.h"
#include "probe/pe_image.h"

namespace panel {

namespace {

constexpr uint32_t kKnownImageFlags = IMAGE_KEYED | IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_FACE |
                                      IMAGE_DRAWING_SURFACE | IMAGE_SMOOTH | IMAGE_RADIO |
                                      IMAGE_SURFACE_DIRTY;

std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

// The problems one check found; none means it passed.
struct Problems {
  std::vector<std::string> list;
  void add(std::string problem) { list.push_back(std::move(problem)); }
  bool empty() const { return list.empty(); }
  std::string joined() const {
    std::string out;
    const size_t shown = std::min<size_t>(list.size(), 4);
    for (size_t i = 0; i < shown; ++i) out += (i ? "; " : "") + list[i];
    if (list.size() > shown) out += format("; and %u more", static_cast<unsigned>(list.size() - shown));
    return out;
  }
};

template <typename T>
bool all_zero(const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
}

bool var_is_clean(const MODULE_VAR& v) {
  return v.value_ptr == nullptr && v.value_type == 0 && v.host_flags == 0 && all_zero(v.value) &&
         all_zero(v.previous);
}

class Checker {
 public:
  Checker(ValidationReport& report, PanelHost& host)
      : report_(report), host_(host), image_(host.module()) {}

  void record(const std::string& name, const Problems& problems, const std::string& passed_detail) {
    report_.results.push_back(problems.empty() ? CheckResult{name, CheckStatus::Pass, passed_detail}
                                               : CheckResult{name, CheckStatus::Fail, problems.joined()});
  }

  // Runs one named check with crashes contained.
  template <typename F>
  void check(const std::string& name, F&& body) {
    Problems problems;
    std::string detail;
    GuardResult run = guarded([&] { detail = body(problems); });
    if (!run.ok) problems.add("the check " + run.describe());
    record(name, problems, detail);
  }

  void exports() {
    check("exports", [&](Problems& p) {
      const ExportDirectory dir = image_.exports();
      if (!dir.present) {
        p.add("no export directory");
        return std::string();
      }
      if (dir.dll_name != "VELDAN_GAUGE.dll") p.add("export directory names \"" + dir.dll_name + "\"");
      if (dir.entries.size() != 2) p.add(format("%u exports, expected exactly 2", unsigned(dir.entries.size())));
      struct Want { const char* name; uint32_t ordinal; };
      for (const Want& want : {Want{"ImportTable", 1}, Want{"Linkage", 2}}) {
        auto it = std::find_if(dir.entries.begin(), dir.entries.end(),
                               [&](const ExportEntry& e) { return e.name == want.name; });
        if (it == dir.entries.end()) {
          p.add(format("%s is not exported", want.name));
          continue;
        }
        if (it->ordinal != want.ordinal) p.add(format("%s has ordinal %u, expected %u", want.name, it->ordinal, want.ordinal));
        if (it->executable) p.add(format("%s lies in code, expected data", want.name));
      }
      return std::string("ImportTable @1 and Linkage @2, both data, in \"VELDAN_GAUGE.dll\"");
    });
  }

  void imports() {
    check("imports", [&](Problems& p) {
      static const char* const system_dlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll",
                                                "ntdll.dll"};
      std::string names;
      for (const std::string& dll : image_.imported_dlls()) {
        std::string lower = dll;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        names += (names.empty() ? "" : ", ") + dll;
        if (std::none_of(std::begin(system_dlls), std::end(system_dlls),
                         [&](const char* s) { return lower == s; })) {
          p.add("imports " + dll + ", which is not a system library");
        }
      }
      return names.empty() ? std::string("no imports") : "system libraries only: " + names;
    });
  }

  void import_table() {
    check("import-table", [&](Problems& p) {
      const auto& before = host_.import_table_at_load();
      if (before[0] != HOST_SERVICE_TABLE_ID || before[1] != 0 || before[2] != 0 || before[3] != 0) {
        p.add(format("in the file: 0x%X, 0x%X, 0x%X, 0x%X; expected 0xF, null, 0, null", before[0], before[1],
                     before[2], before[3]));
      }
      const IMPORT_TABLE* now = host_.import_table();
      if (!image_.in_writable_data(now, sizeof(IMPORT_TABLE))) p.add("ImportTable is not writable data of the module");
      if (now->services_id != before[0] || now->end_id != before[2] ||
          reinterpret_cast<uintptr_t>(now->end_ptr) != before[3]) {
        p.add("words other than the service table pointer changed");
      }
      if (now->services != PanelHost::service_table()) p.add("the service table pointer was not taken");
      return std::string("0xF, null, 0, null in the file; only word 2 changed by the host");
    });
  }

  void linkage() {
    check("linkage", [&](Problems& p) {
      const LINKAGE* l = host_.linkage();
      if (!image_.contains(l, sizeof(LINKAGE))) {
        p.add("Linkage lies outside the module");
        return std::string();
      }
      if (l->module_id != MODULE_ID) p.add(format("module id 0x%X, expected 0x13", l->module_id));
      if (l->version != LINKAGE_VERSION) p.add(format("linkage version 0x%X, expected 0x900", l->version));
      if (l->flags != 0) p.add(format("module flags 0x%X, expected 0", l->flags));
      if (l->priority != 0) p.add(format("module priority %u, expected 0", l->priority));
      if (!image_.in_code(reinterpret_cast<const void*>(l->module_init))) p.add("module init is not module code");
      if (!image_.in_code(reinterpret_cast<const void*>(l->module_deinit))) p.add("module deinit is not module code");
      return std::string("module id 0x13, version 0x900, flags 0, priority 0, init and deinit present");
    });
    check("entry-points", [&](Problems&) {
      host_.linkage()->module_init();
      host_.linkage()->module_deinit();
      return std::string("module init and deinit return");
    });
  }

  // Reads the gauge table and reports which gauges are present.
  void gauge_table() {
    check("gauge-table", [&](Problems& p) {
      const LINKAGE* l = host_.linkage();
      unsigned present = 0;
      for (size_t i = 0; i < GAUGE_COUNT; ++i) {
        GAUGEHDR* g = l->gauges.entry[i];
        if (!g) continue;
        if (!image_.in_writable_data(g, sizeof(GAUGEHDR))) {
          p.add(format("entry %u does not point at a gauge header in the module", unsigned(i)));
          continue;
        }
        gauges_[i] = g;
        ++present;
      }
      if (l->gauges.entry[GAUGE_COUNT] != nullptr) p.add("entry 14 is not the null end of the table");
      return format("%u of 14 gauges present, entry 14 null", present);
    });
    for (size_t i = 0; i < GAUGE_COUNT; ++i) {
      if (!gauges_[i] && !host_.linkage()->gauges.entry[i]) {
        report_.results.push_back({format("gauge %u \"%s\"", unsigned(i), expected_gauges[i].name),
                                   CheckStatus::Missing, "not in the gauge table yet"});
      }
    }
  }

  void names() {
    check("gauge-names", [&](Problems& p) {
      std::set<std::string> seen;
      for (size_t i = 0; i < GAUGE_COUNT; ++i) {
        const GAUGEHDR* g = gauges_[i];
        if (!g) continue;
        if (!image_.holds_string(g->name, kMaxGaugeName)) {
          p.add(format("entry %u has no name", unsigned(i)));
          continue;
        }
        if (!seen.insert(g->name).second) p.add(format("name \"%s\" appears twice", g->name));
        if (std::strcmp(g->name, expected_gauges[i].name) != 0) {
          p.add(format("entry %u is \"%s\", expected \"%s\"", unsigned(i), g->name, expected_gauges[i].name));
        }
      }
      return std::string("unique, each at its fixed index");
    });
  }

  void header(size_t index) {
    GAUGEHDR* g = gauges_[index];
    const ExpectedGauge& want = expected_gauges[index];
    check(format("header \"%s\"", want.name), [&](Problems& p) {
      const GAUGEHDR* model = first_gauge();
      if (g->version != GAUGE_HEADER_VERSION) p.add(format("version %u, expected 800", g->version));
      if (!image_.contains(g->element_list, sizeof(void*))) p.add("the element list is not in the module");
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
        if (!image_.in_code(reinterpret_cast<const void*>(routines[r]))) {
          p.add(format("the %s routine is not module code", routine_names[r]));
        } else if (routines[r] != model_routines[r]) {
          p.add(format("the %s routine differs from the first gauge's", routine_names[r]));
        }
      }
      if (g->reserved != 0) p.add("the reserved word is not 0");
      if (g->design_width != want.design_width) {
        p.add(format("design width %u, expected %u", g->design_width, want.design_width));
      }
      if (g->word_48 != 0 || g->display_scale_x != 0.0f || g->display_scale_y != 0.0f || !all_zero(g->host_words) ||
          g->host_position_x != 0 || g->host_position_y != 0) {
        p.add("host fields are not 0");
      }
      if (!g->mouse_rects) p.add("no mouse rectangle list");
      if (want.has_callback) {
        if (!image_.in_code(reinterpret_cast<const void*>(g->callback))) p.add("the gauge callback is missing");
      } else if (g->callback) {
        p.add("a gauge callback where none belongs");
      }
      if (g->user_data != 0) p.add(format("user data %u, expected 0", g->user_data));
      return format("version 800, design width %u, the standard routines", want.design_width);
    });
  }

  void elements(size_t index) {
    GAUGEHDR* g = gauges_[index];
    check(format("elements \"%s\"", expected_gauges[index].name), [&](Problems& p) {
      seen_.clear();
      if (!image_.contains(g->element_list, sizeof(void*))) {
        p.add("the element list is not in the module");
        return std::string();
      }
      ELEMENT_HEADER* top = g->element_list[0];
      if (!is_element(top, g)) {
        p.add("the element list's entry is not an element of this gauge");
        return std::string();
      }
      visit(top, g, p, 0);
      return format("%u elements, child lists and failure lists terminated", unsigned(seen_.size()));
    });
  }

  void mouse(size_t index) {
    GAUGEHDR* g = gauges_[index];
    check(format("mouse \"%s\"", expected_gauges[index].name), [&](Problems& p) {
      const MOUSERECT* list = g->mouse_rects;
      int depth = 0;
      size_t k = 0;
      bool ended = false;
      for (; k < kMaxMouseRects; ++k) {
        const MOUSERECT* r = list + k;
        if (!image_.contains(r, sizeof(MOUSERECT))) {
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
            const bool has_event = r->event_id != 0;
            const bool has_function = r->action.function != nullptr;
            if (has_event == has_function) {
              p.add(at + (has_event ? ": a child names both an event and a function"
                                    : ": a child names neither an event nor a function"));
            }
            if (has_function && !image_.in_code(reinterpret_cast<const void*>(r->action.function))) {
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
            tooltip(list, k, p);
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
      return format("%u records, parents nested and closed, ended", unsigned(k + 1));
    });
  }

  // Every bitmap an element names is in the module's resources: an icon's
  // whole range, and a sprite's or moving image's window at id + 1.
  void bitmaps(size_t index) {
    GAUGEHDR* g = gauges_[index];
    check(format("bitmaps \"%s\"", expected_gauges[index].name), [&](Problems& p) {
      unsigned named = 0;
      auto need = [&](const ELEMENT_HEADER* e, int id, const char* role) {
        ++named;
        if (!FindResourceA(host_.module(), MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP))) {
          p.add(describe(e) + format(": %s bitmap %d is not in the module", role, id));
        }
      };
      for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
        switch (e->element_type) {
          case ELEMENT_TYPE_STRING:
            break;
          case ELEMENT_TYPE_ICON: {
            const int32_t count = reinterpret_cast<ELEMENT_ICON*>(e)->picture_count;
            for (int32_t k = 0; k < count && k < kMaxIconImages; ++k) need(e, e->bitmap_id + k, "image");
            break;
          }
          case ELEMENT_TYPE_SPRITE:
          case ELEMENT_TYPE_MOVING_IMAGE:
            need(e, e->bitmap_id, "its");
            need(e, e->bitmap_id + 1, "window");
            break;
          default:
            need(e, e->bitmap_id, "its");
            break;
        }
      });
      return format("all %u bitmaps the elements name are in the module", named);
    });
  }

  void standard_routines() {
    const GAUGEHDR* first = host_.linkage()->gauges.entry[0];
    if (!gauges_[0]) {
      report_.results.push_back({"standard-routines", CheckStatus::Missing, "gauge 0 is not in the table yet"});
      return;
    }
    check("standard-routines", [&](Problems& p) {
      ELEMENT_HEADER* e = first->element_list[0];
      const uint32_t v = 0xA5C3F00Fu;
      struct Routine { const char* name; uint32_t slot; bool takes_value; };
      static const Routine routines[] = {
          {"query", SLOT_ELEMENT_LIST_QUERY, false},       {"install", SLOT_ELEMENT_LIST_INSTALL, true},
          {"initialize", SLOT_ELEMENT_LIST_INITIALIZE, false}, {"update", SLOT_ELEMENT_LIST_UPDATE, false},
          {"generate", SLOT_ELEMENT_LIST_GENERATE, true},  {"draw", SLOT_ELEMENT_LIST_PLOT, false},
          {"kill", SLOT_ELEMENT_LIST_KILL, false}};
      for (size_t i = 0; i < GAUGE_COUNT; ++i) {
        const GAUGEHDR* g = gauges_[i];
        if (!g) continue;
        for (const Routine& r : routines) {
          host_.service_calls.clear();
          if (std::strcmp(r.name, "query") == 0) g->query();
          if (std::strcmp(r.name, "install") == 0) g->install(v);
          if (std::strcmp(r.name, "initialize") == 0) g->initialize();
          if (std::strcmp(r.name, "update") == 0) g->update();
          if (std::strcmp(r.name, "generate") == 0) g->generate(v);
          if (std::strcmp(r.name, "draw") == 0) g->draw();
          if (std::strcmp(r.name, "kill") == 0) g->kill();
          const auto& calls = host_.service_calls;
          if (calls.size() != 1 || calls[0].slot != r.slot || calls[0].element != e ||
              (r.takes_value && calls[0].value != v)) {
            p.add(format("\"%s\" %s did not make exactly one call to slot %u with the first gauge's top element%s",
                         g->name, r.name, r.slot, r.takes_value ? " and the value unchanged" : ""));
          }
        }
      }
      host_.service_calls.clear();
      return std::string("each forwards to its slot with the first gauge's top element, values unchanged");
    });
  }

  void service_slots() {
    Problems p;
    for (uint32_t slot : host_.violations) p.add(format("the module called slot %u", slot));
    record("service-slots", p, "the module called only the slots it may call");
  }

  size_t present_count() const {
    return static_cast<size_t>(std::count_if(gauges_.begin(), gauges_.end(), [](GAUGEHDR* g) { return g; }));
  }
  GAUGEHDR* gauge_at(size_t i) const { return gauges_[i]; }

 private:
  const GAUGEHDR* first_gauge() const {
    for (GAUGEHDR* g : gauges_) {
      if (g) return g;
    }
    return nullptr;
  }

  static size_t record_size(uint32_t kind) {
    switch (kind) {
      case ELEMENT_TYPE_STATIC_IMAGE: return sizeof(ELEMENT_STATIC_IMAGE);
      case ELEMENT_TYPE_NEEDLE: return sizeof(ELEMENT_NEEDLE);
      case ELEMENT_TYPE_STRING: return sizeof(ELEMENT_STRING);
      case ELEMENT_TYPE_SLIDER: return sizeof(ELEMENT_SLIDER);
      case ELEMENT_TYPE_ICON: return sizeof(ELEMENT_ICON);
      case ELEMENT_TYPE_MOVING_IMAGE: return sizeof(ELEMENT_MOVING_IMAGE);
      case ELEMENT_TYPE_SPRITE: return sizeof(ELEMENT_SPRITE);
      default: return 0;
    }
  }

  // Whether p is an element record of the module belonging to gauge g.
  bool is_element(const ELEMENT_HEADER* e, const GAUGEHDR* g) const {
    if (!image_.in_writable_data(e, sizeof(ELEMENT_HEADER))) return false;
    const size_t size = record_size(e->element_type);
    return size != 0 && image_.in_writable_data(e, size) && e->gauge == g;
  }

  bool callback_ok(const void* fn) const { return fn == nullptr || image_.in_code(fn); }

  std::string describe(const ELEMENT_HEADER* e) const {
    return format("%s %d", element_kind_name(e->element_type), e->bitmap_id);
  }

  void visit(ELEMENT_HEADER* e, const GAUGEHDR* g, Problems& p, int depth) {
    if (!seen_.insert(e).second) {
      p.add(describe(e) + " is reached twice");
      return;
    }
    if (seen_.size() > kMaxElements || depth > kMaxElementDepth) {
      p.add("the element tree is deeper or larger than any gauge");
      return;
    }
    const std::string what = describe(e);
    if (e->element_type == ELEMENT_TYPE_STRING ? e->bitmap_id != -1 : e->bitmap_id <= 0) {
      p.add(what + ": bitmap id out of place");
    }
    if (e->host_image || e->host_state || e->host_parent) p.add(what + ": host fields are not 0");
    if (e->special_flags || e->reserved) p.add(what + ": special-instrumentation flags or reserved word not 0");
    if (e->image_flags & ~kKnownImageFlags) p.add(what + format(": unknown image flags 0x%X", e->image_flags));
    if (e->image_flags & IMAGE_SURFACE_DIRTY) p.add(what + ": image flag 0x80000000 set in the module's data");
    const bool has_offset = e->element_type == ELEMENT_TYPE_NEEDLE || e->element_type == ELEMENT_TYPE_SPRITE;
    if (!has_offset && (e->offset_x || e->offset_y)) p.add(what + ": an offset on a kind that has none");
    failures(e, p);
    kind_fields(e, p);
    if (!e->children) return;
    for (size_t k = 0;; ++k) {
      if (k == kMaxChildren || !image_.contains(e->children + k, sizeof(void*))) {
        p.add(what + ": the child list is not null-terminated");
        return;
      }
      ELEMENT_HEADER* child = e->children[k];
      if (!child) return;
      if (!is_element(child, g)) {
        p.add(what + format(": the child list is not null-terminated (entry %u is not an element of this gauge)",
                            unsigned(k)));
        return;
      }
      visit(child, g, p, depth + 1);
    }
  }

  void failures(const ELEMENT_HEADER* e, Problems& p) {
    if (!e->failures) return;
    for (size_t k = 0;; ++k) {
      const FAILURE_RECORD* f = e->failures + k;
      if (k == kMaxFailures || !image_.contains(f, sizeof(FAILURE_RECORD))) {
        p.add(describe(e) + ": the failure list is not terminated");
        return;
      }
      if (f->key == 0 && f->action == 0 && f->reserved == 0) return;
      if (f->action > FAILURE_ACTION_NOT_DRAWN || f->reserved != 0) {
        p.add(describe(e) + format(": failure record %u is malformed", unsigned(k + 1)));
      }
    }
  }

  void kind_fields(ELEMENT_HEADER* e, Problems& p) {
    const std::string what = describe(e);
    auto vars_clean = [&](std::initializer_list<const MODULE_VAR*> vars) {
      for (const MODULE_VAR* v : vars) {
        if (!var_is_clean(*v)) p.add(what + ": a variable's host fields are not 0");
      }
    };
    auto callbacks = [&](std::initializer_list<const void*> fns) {
      for (const void* fn : fns) {
        if (!callback_ok(fn)) p.add(what + ": a callback is not module code");
      }
    };
    switch (e->element_type) {
      case ELEMENT_TYPE_STATIC_IMAGE: {
        auto* s = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(e);
        if (s->surface || s->host_dib_bits || s->host_dib_section || s->host_old_bitmap || s->host_reserved ||
            s->device_context) {
          p.add(what + ": host fields are not 0");
        }
        break;
      }
      case ELEMENT_TYPE_NEEDLE: {
        auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
        vars_clean({&n->source});
        callbacks({reinterpret_cast<const void*>(n->callback)});
        if ((n->table == nullptr) != (n->table_count == 0)) {
          p.add(what + ": the calibration table and its entry count disagree");
        } else if (n->table && !image_.in_writable_data(n->table, n->table_count * sizeof(NONLINEARITY))) {
          p.add(what + ": the calibration table lies outside the module's data");
        } else {
          for (uint32_t i = 0; i < n->table_count; ++i) {
            if (n->table[i].host_angle != 0.0) p.add(what + ": a calibration angle is not 0");
          }
        }
        if (n->host_value != 0.0 || n->host_angle != 0.0) p.add(what + ": host fields are not 0");
        break;
      }
      case ELEMENT_TYPE_STRING: {
        auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
        vars_clean({&s->sources[0], &s->sources[1], &s->sources[2]});
        if (!s->callback || !image_.in_code(reinterpret_cast<const void*>(s->callback))) {
          p.add(what + ": no string callback");
        }
        if (s->text || s->host_value != 0.0) p.add(what + ": host fields are not 0");
        if (!std::memchr(s->font_face, 0, sizeof s->font_face)) p.add(what + ": the font face is not terminated");
        break;
      }
      case ELEMENT_TYPE_SLIDER: {
        auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
        vars_clean({&s->x_source, &s->y_source});
        callbacks({reinterpret_cast<const void*>(s->x_callback), reinterpret_cast<const void*>(s->y_callback)});
        if (s->host_x != 0.0 || s->host_y != 0.0) p.add(what + ": host fields are not 0");
        break;
      }
      case ELEMENT_TYPE_ICON: {
        auto* i = reinterpret_cast<ELEMENT_ICON*>(e);
        vars_clean({&i->source});
        callbacks({reinterpret_cast<const void*>(i->callback)});
        if (i->picture_count < 1) p.add(what + format(": %d images", i->picture_count));
        if (i->host_index != 0) p.add(what + ": host fields are not 0");
        break;
      }
      case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* m = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
        vars_clean({&m->x_source, &m->y_source});
        callbacks({reinterpret_cast<const void*>(m->x_callback), reinterpret_cast<const void*>(m->y_callback)});
        if (m->host_x != 0.0 || m->host_y != 0.0) p.add(what + ": host fields are not 0");
        break;
      }
      case ELEMENT_TYPE_SPRITE: {
        auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
        vars_clean({&s->x_source, &s->y_source, &s->rotation_source});
        callbacks({reinterpret_cast<const void*>(s->x_callback), reinterpret_cast<const void*>(s->y_callback),
                   reinterpret_cast<const void*>(s->rotation_callback)});
        if (s->host_x != 0.0 || s->host_y != 0.0 || s->host_rotation != 0.0) p.add(what + ": host fields are not 0");
        break;
      }
      default:
        p.add(what + format(": unknown element kind %u", e->element_type));
        break;
    }
  }

  void tooltip(const MOUSERECT* list, size_t k, Problems& p) {
    const MOUSERECT* r = list + k;
    const std::string at = format("record %u", unsigned(k + 1));
    if (k == 0 || list[k - 1].type != MOUSE_RECT_PARENT) p.add(at + ": a tooltip not directly after a parent");
    if (r->cursor != CURSOR_NONE || r->mouse_flags) p.add(at + ": a tooltip carries a cursor or mouse flags");
    if (!image_.holds_string(r->action.tooltip_format, kMaxTooltipFormat)) p.add(at + ": the tooltip has no format text");
    if (r->event_id == 0 || r->event_id > kMaxTooltipArgs) {
      p.add(at + format(": %u tooltip arguments", r->event_id));
      return;
    }
    if (!image_.contains(r->api_data, r->event_id * sizeof(MOUSE_ARG))) {
      p.add(at + ": the tooltip argument table lies outside the module");
      return;
    }
    for (uint32_t i = 0; i < r->event_id; ++i) {
      const MOUSE_ARG& arg = r->api_data[i];
      const bool number = arg.number_callback != nullptr;
      const bool text = arg.text_callback != nullptr;
      if (number == text || !all_zero(arg.host_words) || arg.host_word != 0) {
        p.add(at + format(": tooltip argument %u does not name exactly one callback", unsigned(i + 1)));
      } else if (!image_.in_code(number ? reinterpret_cast<const void*>(arg.number_callback)
                                        : reinterpret_cast<const void*>(arg.text_callback))) {
        p.add(at + format(": tooltip argument %u's callback is not module code", unsigned(i + 1)));
      }
    }
    tooltip_inserts(*r, at, p);
  }

  // Every %n insert of the format names an argument that exists, and a text
  // insert (s) one with a text callback, any other insert one with a numeric
  // callback.
  void tooltip_inserts(const MOUSERECT& r, const std::string& at, Problems& p) {
    const char* f = r.action.tooltip_format;
    if (!image_.holds_string(f, kMaxTooltipFormat)) return;
    for (size_t i = 0; f[i]; ++i) {
      if (f[i] != '%') continue;
      if (f[i + 1] == '%') {
        ++i;
        continue;
      }
      if (!(f[i + 1] >= '1' && f[i + 1] <= '9')) continue;
      unsigned n = 0;
      while (f[i + 1] >= '0' && f[i + 1] <= '9') n = n * 10 + unsigned(f[++i] - '0');
      char letter = 's';
      if (f[i + 1] == '!') {
        const char* end = std::strchr(f + i + 2, '!');
        if (!end || end == f + i + 2) {
          p.add(at + format(": insert %%%u has an unterminated conversion", n));
          continue;
        }
        letter = end[-1];
        i = static_cast<size_t>(end - f);
      }
      if (n > r.event_id) {
        p.add(at + format(": insert %%%u names no argument (%u arguments)", n, r.event_id));
        continue;
      }
      const MOUSE_ARG& arg = r.api_data[n - 1];
      if (letter == 's' ? !arg.text_callback : !arg.number_callback) {
        p.add(at + format(": insert %%%u shows %s, argument %u has no %s callback", n,
                          letter == 's' ? "a text" : "a number", n, letter == 's' ? "text" : "numeric"));
      }
    }
  }

 public:
  // A gauge with a drawing surface (image flag 0x20) installed and run one
  // frame: the surface is a static image, its gauge draws into it with stock
  // objects only and clears the surface's bit 31 afterwards.
  void drawing(size_t index) {
    GAUGEHDR* g = gauges_[index];
    // A tree too broken to walk is the elements check's to report.
    std::vector<ELEMENT_HEADER*> surfaces;
    const GuardResult walk = guarded([&] {
      for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
        if (e->image_flags & IMAGE_DRAWING_SURFACE) surfaces.push_back(e);
      });
    });
    if (!walk.ok || surfaces.empty()) return;
    check(format("drawing \"%s\"", expected_gauges[index].name), [&](Problems& p) {
      for (ELEMENT_HEADER* e : surfaces) {
        if (e->element_type != ELEMENT_TYPE_STATIC_IMAGE) p.add(describe(e) + ": a drawing surface that is no static image");
      }
      if (!p.empty()) return std::string();
      if (!g->callback) p.add("a drawing surface but no gauge callback to draw it");
      host_.install(g, 1.0f);
      host_.gdi_calls.clear();
      host_.frame();
      size_t calls = 0;
      for (ELEMENT_HEADER* e : surfaces) {
        const DibSurface* surface = host_.drawing_surface(e);
        if (!surface) {
          p.add(describe(e) + ": the host made no surface for it");
          continue;
        }
        if (e->image_flags & IMAGE_SURFACE_DIRTY) p.add(describe(e) + ": bit 31 is still set after the frame");
        for (const GdiCall& c : host_.gdi_calls) {
          if (c.op == GdiOp::GetStockObject) continue;
          if (c.dc == surface->dc()) ++calls;
          if (c.op == GdiOp::SelectObject && c.args[0] < 0) p.add("it selects a GDI object that is not a stock object");
        }
      }
      if (calls == 0) p.add("nothing was drawn into the surface");
      host_.remove(g);
      host_.gdi_calls.clear();
      return format("%u GDI calls into its surface, stock objects only, bit 31 cleared", unsigned(calls));
    });
  }

  // A gauge with string elements installed and run one frame at each of a
  // few values on every source its strings read, one source at a time and
  // all at once: 0, +-1, +-1e300, +-infinity and not a number. Every string
  // callback keeps its text within its buffer (its characters and the end
  // byte) and does not crash.
  void texts(size_t index) {
    GAUGEHDR* g = gauges_[index];
    std::vector<ELEMENT_STRING*> strings;
    const GuardResult walk = guarded([&] {
      for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
        if (e->element_type == ELEMENT_TYPE_STRING) strings.push_back(reinterpret_cast<ELEMENT_STRING*>(e));
      });
    });
    if (!walk.ok || strings.empty()) return;
    check(format("texts \"%s\"", expected_gauges[index].name), [&](Problems& p) {
      std::set<uint32_t> tokens;
      for (ELEMENT_STRING* s : strings) {
        for (const MODULE_VAR& source : s->sources) {
          if (source.token != 0) tokens.insert(source.token);
        }
      }
      sim::Variables& vars = host_.world().vars();
      std::map<uint32_t, VAR_VALUE> kept;
      for (uint32_t t : tokens) kept[t] = vars.raw(t);
      const double inf = std::numeric_limits<double>::infinity();
      const double values[] = {0.0, 1.0, -1.0, 1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
      const size_t reported = host_.element_violations.size();
      host_.install(g, 1.0f);
      unsigned frames = 0;
      for (double v : values) {
        for (uint32_t only : tokens) {
          for (uint32_t t : tokens) vars.set(t, t == only ? v : 0.0);
          host_.frame();
          ++frames;
        }
        for (uint32_t t : tokens) vars.set(t, v);
        host_.frame();
        ++frames;
      }
      host_.remove(g);
      for (const auto& [t, raw] : kept) vars.set_raw(t, raw);
      for (size_t i = reported; i < host_.element_violations.size(); ++i) p.add(host_.element_violations[i]);
      return format("%u string(s), their text within the buffer over %u frames of 0, +-1, +-1e300, +-infinity and "
                    "not a number on each source",
                    unsigned(strings.size()), frames);
    });
  }

 private:

  ValidationReport& report_;
  PanelHost& host_;
  PeImage image_;
  std::array<GAUGEHDR*, GAUGE_COUNT> gauges_{};
  std::set<const ELEMENT_HEADER*> seen_;
};

}  // namespace

int ValidationReport::count(CheckStatus status) const {
  return static_cast<int>(
      std::count_if(results.begin(), results.end(), [&](const CheckResult& r) { return r.status == status; }));
}

const CheckResult* ValidationReport::find(const std::string& name) const {
  for (const CheckResult& r : results) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

std::string ValidationReport::text() const {
  std::string out;
  for (const CheckResult& r : results) {
    const char* status = r.status == CheckStatus::Pass ? "PASS   " : r.status == CheckStatus::Fail ? "FAIL   " : "MISSING";
    out += format("%s %-28s %s\n", status, r.name.c_str(), r.detail.c_str());
  }
  out += format("validation: %d passed, %d failed, %d missing\n", count(CheckStatus::Pass),
                count(CheckStatus::Fail), count(CheckStatus::Missing));
  return out;
}

ValidationReport validate_module(const std::string& path) {
  ValidationReport report;
  sim::World world;
  PanelHost host(world);
  std::string error;
  if (!host.load(path, &error)) {
    report.results.push_back({"load", CheckStatus::Fail, path + ": " + error});
    return report;
  }
  report.results.push_back({"load", CheckStatus::Pass, path});
  Checker checker(report, host);
  checker.exports();
  checker.imports();
  checker.import_table();
  checker.linkage();
  checker.gauge_table();
  checker.names();
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    if (!checker.gauge_at(i)) continue;
    checker.header(i);
    checker.elements(i);
    checker.mouse(i);
    checker.bitmaps(i);
    checker.drawing(i);
    checker.texts(i);
  }
  checker.standard_routines();
  checker.service_slots();
  return report;
}

}  // namespace panel
