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

// Reads one gauge's records as they lie in the loaded module and reports what breaks the host's
// rules or, where the settings ask for it, the module's own design rules. Problems are gathered in
// a Problems list whose verdict becomes the check's Outcome, so one run can tell several faults at
// once. Pointers are tested against the PE image before they are followed, because a wrong record
// may point outside it. The element walk goes through ModuleElements, which limits it to records
// of this gauge: TreeCheck reports where that walk stops short, while readable_elements collects
// what can be reached for the bitmap check and for checks in other files. The mouse list is read
// in order instead, with a count of open parents carried from record to record.
constexpr uint32_t kKnownImageFlags = IMAGE_KEYED | IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_FACE |
                                      IMAGE_DRAWING_SURFACE | IMAGE_SMOOTH | IMAGE_RADIO | IMAGE_SURFACE_DIRTY;

// Compares the object's raw bytes, so it covers a whole array or a value whose active member is
// unknown. It is stricter than comparing with 0: a double of -0.0 equals 0.0 but has its sign bit
// set, and fails here. Padding bytes count too.
template <typename T>
bool all_zero(const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
}

// The token is left out on purpose, since it is the one field the module fills in. The two values
// are compared bytewise through all_zero, whatever type they would hold.
bool var_is_clean(const MODULE_VAR& v) {
  return v.value_ptr == nullptr && v.value_type == 0 && v.host_flags == 0 && all_zero(v.value) &&
         all_zero(v.previous);
}

// What the validator's walks read: records of the module that belong to the
// gauge, through child list entries inside the module.
class ModuleElements {
 public:
  ModuleElements(const PeImage& image, const GAUGEHDR* gauge) : image_(image), gauge_(gauge) {}
  // The tests go from the smallest read to the largest: the common header must lie in writable
  // data before element_type is read, and the kind then gives the full record size to test. The
  // gauge comparison comes last and keeps a stray pointer from leading the walk into another
  // gauge's tree. Any new test here needs its own reason in TreeCheck::not_an_element.
  bool element(const ELEMENT_HEADER* e) const {
    if (!image_.in_writable_data(e, sizeof(ELEMENT_HEADER))) return false;
    const ELEMENT_KIND_INFO* kind = element_kind(e->element_type);
    return kind && image_.in_writable_data(e, kind->size) && e->gauge == gauge_;
  }
  // Wider than element(): it accepts any place in the image, read-only data included, where an
  // element record must lie in writable data.
  bool readable(const void* p, size_t n) const { return image_.contains(p, n); }

 private:
  const PeImage& image_;
  const GAUGEHDR* gauge_;
};

// The elements check: one gauge's element tree walked, each element's
// records checked, and every place the walk stops short told.
class TreeCheck {
 public:
  TreeCheck(const PeImage& image, const GAUGEHDR* gauge, const CheckSettings& settings, Problems& p)
      : image_(image), memory_(image, gauge), settings_(settings), p_(p) {}

  bool is_element(const ELEMENT_HEADER* e) const { return memory_.element(e); }

  // Why a pointer the tree holds leads to no element of this gauge, in words
  // that follow "entry N ".
  std::string not_an_element(const ELEMENT_HEADER* e) const {
    // Repeats the tests of ModuleElements::element in the same order, so that the first one to
    // fail gives the reason. The final return relies on this: once the first three have passed, a
    // differing gauge field is the one cause left. A null kind has to be caught before its size
    // and name are used below.
    if (!image_.in_writable_data(e, sizeof(ELEMENT_HEADER))) {
      return "is not an element of this gauge, and no null entry ended the list before it: a child list ends with a null "
             "entry";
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

  // The caller must have passed top through is_element first, as elements() does. Elements reached
  // are counted and checked as the walk meets them, and stops are turned into problems by
  // stopped(), all into the caller's Problems.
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
  // What e stands for depends on the reason. For Again it is the element met a second time; for
  // UnendedList and NotAnElement it is the parent whose child list is at fault, and entry then
  // indexes that list.
  void stopped(const ELEMENT_HEADER* e, WalkStop why, size_t entry) {
    switch (why) {
      case WalkStop::Again:
        p_.add(describe(e) + ": found it reached twice in the tree: each element stands in one child list, once");
        break;
      // Both limits share one message, since a child list that leads back up the tree is a likely
      // cause of either.
      case WalkStop::TooDeep:
      case WalkStop::TooMany:
        p_.add(format("found a tree deeper than %d or of more than %u elements: no gauge's is (a child list that leads "
                      "back up the tree?)",
                      kMaxElementDepth, unsigned(kMaxElements)));
        break;
      case WalkStop::UnendedList:
        p_.add(describe(e) + format(": found its child list unended within %u entries: a child list ends with a null entry",
                                    unsigned(kMaxChildren)));
        break;
      // The rejected pointer is handed to not_an_element and not to describe(), because describe()
      // reads the kind and the bitmap id, and this pointer may not be readable at all.
      case WalkStop::NotAnElement:
        p_.add(describe(e) + format(": child list entry %u ", unsigned(entry)) + not_an_element(e->children[entry]));
        break;
    }
  }

  void check(ELEMENT_HEADER* e) {
    const std::string what = describe(e);
    // Strings are exempt because they draw text and not a bitmap. A needle with id 0 is reported
    // here, while a string with id -1 passes this test and the next.
    if (e->element_type != ELEMENT_TYPE_STRING && e->bitmap_id <= 0) {
      p_.add(what + format(": found bitmap id %d: an element other than a string draws a bitmap, id 1 or more", e->bitmap_id));
    }
    // Tests joined with module_design() hold conventions of the module's design and not needs of
    // the host. They are skipped when that setting is off, and their messages end with
    // design_rule() to say where the demand comes from.
    if (e->element_type == ELEMENT_TYPE_STRING && e->bitmap_id != -1 && settings_.module_design()) {
      p_.add(what + format(": found bitmap id %d: a string's is -1", e->bitmap_id) + settings_.design_rule());
    }
    if (e->host_image || e->host_state || e->host_parent) p_.add(what + format(": found host fields 0x%08lX, 0x%X, 0x%08lX (image, state, parent): they are the host's, 0 in the "
                                             "module's data",
                                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->host_image)),
                                             e->host_state,
                                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->host_parent))));
    if (e->reserved) p_.add(what + format(": found reserved word 0x%X: expected 0", e->reserved));
    if (e->special_flags && settings_.module_design()) {
      p_.add(what + format(": found special-instrumentation flags 0x%X: expected 0", e->special_flags) + settings_.design_rule());
    }
    // The inverted mask leaves just the bits outside the known set. IMAGE_SURFACE_DIRTY belongs to
    // the known set, so it is not called unknown here but gets its own message below: the bit is
    // real, yet it may not be set before the host has run.
    if (e->image_flags & ~kKnownImageFlags) {
      p_.add(what + format(": found image flags 0x%X: bits 0x%X are none the host knows (it knows 0x%X)", e->image_flags,
                           e->image_flags & ~kKnownImageFlags, kKnownImageFlags));
    }
    if (e->image_flags & IMAGE_SURFACE_DIRTY) {
      p_.add(what + ": found image flag 0x80000000 set in the module's data: the host sets it, the module only clears it");
    }
    // The offset fields are part of the common header, so records of other kinds carry them too
    // and could hold stray values.
    const bool has_offset = e->element_type == ELEMENT_TYPE_NEEDLE || e->element_type == ELEMENT_TYPE_SPRITE;
    if (!has_offset && (e->offset_x || e->offset_y) && settings_.module_design()) {
      p_.add(what + format(": found offset %d, %d: only needles and sprites have one, 0, 0 elsewhere", e->offset_x,
                           e->offset_y) + settings_.design_rule());
    }
    failures(e);
    kind_fields(e);
  }

 private:
  // Null is accepted, as a value callback is optional. A string's callback is not, and kind_fields
  // tests that one itself.
  bool callback_ok(const void* fn) const { return fn == nullptr || image_.in_code(fn); }

  void failures(const ELEMENT_HEADER* e) {
    const bool ended = walk_failures(
        e->failures,
        [&](const FAILURE_RECORD& f, size_t k) {
          // The index k starts at 0 while the messages count from 1, so k = 0 is told as failure
          // record 1. The third word must be 0 whatever the action is.
          if (f.action > FAILURE_ACTION_NOT_DRAWN || f.reserved != 0) {
            p_.add(describe(e) + format(": failure record %u holds action %u, third word 0x%X: expected an action 0 to 3 "
                                        "and 0",
                                        unsigned(k + 1), f.action, f.reserved));
          }
        },
        memory_);
    // An unended list is reported apart from the records' contents: records read before the walk
    // gave up have already had their own test.
    if (!ended) {
      p_.add(describe(e) + format(": found no all-zero end record in the failure list (read %u records, as far as the "
                                  "module's data or the host's bound): a list ends with three zero words",
                                  unsigned(kMaxFailures)));
    }
  }

  // Every callback the element's kind names lies in the module's code.
  void callbacks_in_code(ELEMENT_HEADER* e) {
    for_each_callback(e, [&](const ElementCallback& c) {
      // The string role is passed over because kind_fields has a stricter rule for it, under which
      // null is a problem too.
      if (c.role != CallbackRole::String && !callback_ok(c.function)) {
        p_.add(describe(e) + format(": found a callback at 0x%08lX: a callback is null or a function of the module's code",
                                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c.function))));
      }
    });
  }

  void kind_fields(ELEMENT_HEADER* e) {
    const std::string what = describe(e);
    // Takes the addresses of variables embedded in the element record, so they are readable once
    // the record itself is, and no pointer needs a test here.
    auto vars_clean = [&](std::initializer_list<const MODULE_VAR*> vars) {
      for (const MODULE_VAR* v : vars) {
        if (!var_is_clean(*v)) {
          p_.add(what + format(": found a variable of token %u with its host fields set: the module sets the token alone, "
                               "the rest is 0",
                               v->token));
        }
      }
    };
    auto fn = [](auto f) { return reinterpret_cast<const void*>(f); };
    if (auto* s = element_cast<ELEMENT_STATIC_IMAGE>(e)) {
      if (s->surface || s->host_dib_bits || s->host_dib_section || s->host_old_bitmap || s->host_reserved ||
          s->device_context) {
        p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
      }
    } else if (auto* n = element_cast<ELEMENT_NEEDLE>(e)) {
      vars_clean({&n->source});
      callbacks_in_code(e);
      // The order of this chain matters. The count is bounded before it is multiplied into a table
      // size, the pointer and the count must agree before the table is located, and the entries
      // are read only once the table is known to lie in the module's data. A null table with 3
      // entries stops at the second test; a null table with 0 entries passes them all and the loop
      // runs zero times.
      if (n->table_count > kMaxCalibrationPoints) {
        p_.add(what + format(": found a calibration table of %u entries: at most %u", n->table_count, kMaxCalibrationPoints));
      } else if ((n->table == nullptr) != (n->table_count == 0)) {
        p_.add(what + format(": found table %s with %u entries: a table and a count above 0, or neither",
                             n->table ? "present" : "null", n->table_count));
      } else if (n->table && !image_.in_writable_data(n->table, n->table_count * sizeof(NONLINEARITY))) {
        p_.add(what + format(": found the calibration table at 0x%08lX: a table of %u entries lies in the module's data",
                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(n->table)), n->table_count));
      } else {
        for (uint32_t i = 0; i < n->table_count; ++i) {
          if (n->table[i].host_angle != 0.0) {
            p_.add(what + format(": found calibration point %u with angle %g: the angle is the host's, 0.0 in the module's data",
                                 unsigned(i + 1), n->table[i].host_angle));
          }
        }
      }
      if (n->host_value != 0.0 || n->host_angle != 0.0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
      // A limit of 0 means that the needle turns at once, so just negative values are refused.
      if (n->max_degrees_per_tick < 0) {
        p_.add(what + format(": found a maximum turn of %d degrees per frame: 0 (at once) or more", n->max_degrees_per_tick));
      }
    } else if (auto* s = element_cast<ELEMENT_STRING>(e)) {
      vars_clean({&s->sources[0], &s->sources[1], &s->sources[2]});
      // Unlike the other kinds' callbacks, this one is required, since nothing else supplies the
      // string's text. The message tells a null callback from one that lies outside the code.
      if (!s->callback || !image_.in_code(fn(s->callback))) {
        p_.add(what + (s->callback ? format(": found a string callback at 0x%08lX outside the module's code",
                                            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(fn(s->callback))))
                                   : std::string(": found no string callback")) +
               ": a string's text is written by its callback, a function of the module");
      }
      if (s->text || s->host_value != 0.0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
      // The search is limited to the field itself, because a name without an end byte would
      // otherwise be read on into the next fields. A name of 31 characters and its end byte just
      // fits; one of 32 characters is reported.
      if (!std::memchr(s->font_face, 0, sizeof s->font_face)) {
        p_.add(what + ": found a font face of 32 characters with no end byte: a face name ends within its 32 bytes");
      }
      if (s->char_count < 1 || s->char_count > kMaxTextChars) {
        p_.add(what + format(": found a text of %u characters: 1 to %u", s->char_count, unsigned(kMaxTextChars)));
      }
      if (s->box_width < 0 || s->box_height < 0) {
        p_.add(what + format(": found a box of %d x %d: a width and height of 0 or more", s->box_width, s->box_height));
      }
      // 0 to 1000 is the range of a Windows font weight, where 0 leaves the choice to the system.
      if (s->font_weight < 0 || s->font_weight > 1000) {
        p_.add(what + format(": found font weight %d: 0 to 1000", s->font_weight));
      }
    } else if (auto* s = element_cast<ELEMENT_SLIDER>(e)) {
      vars_clean({&s->x_source, &s->y_source});
      callbacks_in_code(e);
      if (s->host_x != 0.0 || s->host_y != 0.0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
    } else if (auto* i = element_cast<ELEMENT_ICON>(e)) {
      vars_clean({&i->source});
      callbacks_in_code(e);
      // This tests only the lower bound. The upper bound, kMaxIconImages, is tested in bitmaps(),
      // which also looks up the images.
      if (i->picture_count < 1) p_.add(what + format(": found %d images: an icon has 1 or more", i->picture_count));
      if ((i->switch_type != 0 || i->scale != 0.0 || i->offset != 0.0) && settings_.module_design()) {
        p_.add(what + format(": found switch type %u, scale %g, offset %g: 0, 0, 0", i->switch_type, i->scale, i->offset) +
               settings_.design_rule());
      }
      if (i->host_index != 0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
    } else if (auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e)) {
      vars_clean({&m->x_source, &m->y_source});
      callbacks_in_code(e);
      if (m->host_x != 0.0 || m->host_y != 0.0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
    } else if (auto* s = element_cast<ELEMENT_SPRITE>(e)) {
      vars_clean({&s->x_source, &s->y_source, &s->rotation_source});
      callbacks_in_code(e);
      if (s->host_x != 0.0 || s->host_y != 0.0 || s->host_rotation != 0.0) p_.add(what + ": found host fields set: they are the host's, 0 in the module's data");
    } else {
      p_.add(what + format(": found element kind %u: a kind is 0 to 6", e->element_type));
    }
  }

  // The image, the settings and the problem list are borrowed by reference and must outlive the
  // TreeCheck. In elements() they do: the problem list is declared before the walk and read after
  // it.
  const PeImage& image_;
  const ModuleElements memory_;
  const CheckSettings& settings_;
  Problems& p_;
  size_t visited_ = 0;
};

// The gauge's elements in tree order, as far as the tree can be read: only
// records of the module that belong to the gauge, each once, no deeper than
// any gauge. What lies beyond is the elements check's to report.
std::vector<ELEMENT_HEADER*> readable_elements(const PeImage& image, GAUGEHDR* gauge) {
  std::vector<ELEMENT_HEADER*> out;
  // The first word of the list must lie in the image before element_list[0] is read below. If it
  // does not, the result is empty and callers simply find no elements; elements() reports the bad
  // pointer.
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
  // The caller must have made sure that the format text is readable and, when event_id is above 0,
  // that the argument table holds event_id entries. Each insert gets at most one message, for the
  // first rule it breaks.
  for (const TooltipPiece& piece : parse_tooltip_format(r.action.tooltip_format)) {
    if (piece.kind != TooltipPiece::Kind::Insert) continue;
    const unsigned n = piece.index;
    // Skipping an empty conversion is also what makes conversion.back() below valid.
    if (piece.unclosed_conversion || piece.conversion.empty()) {
      p.add(at + format(": found insert %%%u with its conversion unended: an insert is written %%%u!d! (a number) or "
                        "%%%u!s! (a text)", n, n, n));
      continue;
    }
    // Arguments are numbered from 1 and the table from 0. With 2 arguments, insert %2 reads
    // api_data[1], while insert %3 is reported and skipped before the table is touched. With 0
    // arguments an insert numbered 1 or more ends here, so the table is not needed then.
    if (n > r.event_id) {
      p.add(at + format(": found insert %%%u in the format with ", n) + counted(r.event_id, "argument", "arguments") +
            format(": an insert %%N names argument N, 1 to the record's argument count (its event word)"));
      continue;
    }
    const MOUSE_ARG& arg = r.api_data[n - 1];
    // The last letter of the conversion decides, so widths and flags before it do not matter:
    // "-10s" is a text and "4d" a number.
    const bool text = piece.conversion.back() == 's';
    if (text ? !arg.text_callback : !arg.number_callback) {
      p.add(at + format(": found insert %%%u showing %s where argument %u has no %s callback: a text insert (!s!) "
                        "needs a text callback, any other a numeric one",
                        n, text ? "a text" : "a number", n, text ? "text" : "numeric"));
    }
  }
}

// The highest argument number an insert of the format names (0 for none).
unsigned highest_insert(const char* text) {
  // Order and repeats make no difference: a format with %2!d! followed by %1!d! gives 2.
  unsigned highest = 0;
  for (const TooltipPiece& piece : parse_tooltip_format(text)) {
    if (piece.kind == TooltipPiece::Kind::Insert) highest = std::max(highest, unsigned(piece.index));
  }
  return highest;
}

// Here event_id holds the argument count, api_data the argument table and the action word the
// format text. Record k and the record before it must be readable, which mouse() has tested by the
// time it calls this. Later steps rest on earlier ones, so an argument count or table that cannot
// be used ends the check early.
void tooltip(const PeImage& image, const CheckSettings& settings, const MOUSERECT* list, size_t k, Problems& p) {
  const MOUSERECT* r = list + k;
  const std::string at = format("record %u", unsigned(k + 1));
  // Testing k first keeps list[k - 1] from reaching in front of the list. A tooltip in first place
  // is reported with type 0 as its predecessor.
  if (k == 0 || list[k - 1].type != MOUSE_RECT_PARENT) {
    p.add(at + format(": found a tooltip after a record of type %u: a tooltip stands directly after the parent (type 1) "
                      "whose region it covers",
                      k == 0 ? 0u : list[k - 1].type));
  }
  if (r->cursor != CURSOR_NONE || r->mouse_flags) {
    p.add(at + format(": found cursor %d, mouse flags 0x%X on a tooltip: cursor -1, flags 0", r->cursor, r->mouse_flags));
  }
  const bool has_format = image.holds_string(r->action.tooltip_format, kMaxTooltipFormat);
  if (!has_format) {
    p.add(at + format(": found the format word 0x%08lX: a tooltip's function word points at its format text in the "
                      "module, ended within %u bytes",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->action.tooltip_format)),
                      unsigned(kMaxTooltipFormat)));
  }
  // The format is parsed only if it is known to end within its limit; otherwise needed stays 0,
  // which also keeps tooltip_inserts from running on it in the case of 0 arguments.
  const unsigned needed = has_format ? highest_insert(r->action.tooltip_format) : 0;
  // Returns before the count is used, as it would otherwise set the table size to test and the
  // number of entries to read.
  if (r->event_id > kMaxTooltipArgs) {
    p.add(at + format(": found %u tooltip arguments: 0 to %u (the format's inserts name %u)", r->event_id,
                      unsigned(kMaxTooltipArgs), needed));
    return;
  }
  if (r->event_id == 0 && settings.module_design()) {
    p.add(at + ": found 0 tooltip arguments: every tooltip shows at least one" + settings.design_rule());
  }
  // Without arguments there is no table to test, and a plain text passes unless the design rule
  // above applies. A format that still holds %1!d! has needed = 1, and tooltip_inserts reports the
  // insert as naming an argument that is not there.
  if (r->event_id == 0) {
    if (needed) tooltip_inserts(*r, at, p);
    return;
  }
  if (!image.contains(r->api_data, r->event_id * sizeof(MOUSE_ARG))) {
    p.add(at + format(": found the argument table at 0x%08lX: a table of %u arguments lies in the module",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->api_data)), r->event_id));
    return;
  }
  for (uint32_t i = 0; i < r->event_id; ++i) {
    const MOUSE_ARG& arg = r->api_data[i];
    const bool number = arg.number_callback != nullptr;
    const bool text = arg.text_callback != nullptr;
    // number == text is true both when the two callbacks are set and when neither is, so exactly
    // one gets through. The message names the callback fault first and speaks of host words only
    // when the callbacks are right.
    if (number == text || !all_zero(arg.host_words) || arg.host_word != 0) {
      p.add(at + format(": found tooltip argument %u with %s: an argument names exactly one callback, numeric or text, "
                        "its other words 0",
                        unsigned(i + 1), number && text ? "both callbacks" : !number && !text ? "no callback" : "host words set"));
    } else if (!image.in_code(number ? reinterpret_cast<const void*>(arg.number_callback)
                                     : reinterpret_cast<const void*>(arg.text_callback))) {
      p.add(at + format(": found tooltip argument %u's callback outside the module's code: a function of the module",
                        unsigned(i + 1)));
    }
  }
  // Comes last because it indexes the argument table, whose full length has been tested by now.
  if (has_format) tooltip_inserts(*r, at, p);
}

}  // namespace

// Goes by a list and not a range because the accepted values have a gap: 6 is refused. The mouse
// check's message spells the values out, so a cursor added here has to be added there as well.
bool known_cursor(int32_t cursor) {
  for (int32_t c : {CURSOR_NONE, CURSOR_UP_ARROW, CURSOR_DOWN_ARROW, CURSOR_LEFT_ARROW, CURSOR_RIGHT_ARROW, CURSOR_HAND,
                    CURSOR_GRAB}) {
    if (cursor == c) return true;
  }
  return false;
}

// Reads the record, so e must already be known to be readable. Two elements of one kind with the
// same id read alike, as strings do when their id is -1.
std::string describe(const ELEMENT_HEADER* e) {
  return format("%s %d", element_kind_name(e->element_type), e->bitmap_id);
}

// Gives the checks in other files the same walk that bitmaps() uses. The gauge is dereferenced
// without a test, so a caller must rule out null first, as the has_ functions do.
std::vector<ELEMENT_HEADER*> gauge_elements(const PeImage& image, GAUGEHDR* gauge) {
  return readable_elements(image, gauge);
}

// True only if expectations are loaded, they hold an entry at this index, and the module has no
// gauge there. The order of the tests guards the dereference; without expectations no gauge counts
// as absent.
bool gauge_absent(const CheckContext& c, size_t index) {
  return c.settings().expected && c.settings().expected->at(index) && !c.module().gauge(index);
}

// Makes no test of its own and reports Missing every time. It dereferences the expectations and
// their entry at index, so it may run only where gauge_absent() is true.
Outcome gauge_present(CheckContext& c, size_t index) {
  return {CheckStatus::Missing, format("%s expects \"%s\" here; the gauge table does not hold it yet",
                                       c.settings().expected->source.c_str(), c.settings().expected->at(index)->name.c_str())};
}

// Expects a gauge at index and a first gauge in the module, as both are read without a null test.
// Most tests are independent and go on after a problem, so one run reports all the header fields
// that are wrong.
Outcome header(CheckContext& c, size_t index) {
  Problems p;
  const GAUGEHDR* g = c.gauge(index);
  const PeImage& image = c.image();
  const GAUGEHDR* model = c.first_gauge();
  if (g->version != GAUGE_HEADER_VERSION) p.add(format("found version %u: a gauge header is of version 800", g->version));
  if (!image.contains(g->element_list, sizeof(void*))) {
    p.add(format("found the element list at 0x%08lX: it lies in the module and holds the gauge's top element",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(g->element_list))));
  }
  // The routines differ in signature and are cast to one type so that a loop can compare them;
  // they are not called through it. This array, model_routines and routine_names must keep the
  // same order, and the loop's 7 must match their length.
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
    const auto at = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(routines[r]));
    // One message at most for each routine, the gravest first: null, then outside the code, then
    // different from the first gauge's. The last applies only under the module's design rules, and
    // the first gauge, compared with itself, cannot fail it.
    if (!routines[r]) {
      p.add(format("the %s routine: found null: the host calls each of the seven routines, a function of the module",
                   routine_names[r]));
    } else if (!image.in_code(reinterpret_cast<const void*>(routines[r]))) {
      p.add(format("the %s routine: found 0x%08lX, outside the module's code: a function of the module",
                   routine_names[r], at));
    } else if (routines[r] != model_routines[r] && c.settings().module_design()) {
      p.add(format("the %s routine: found a function of its own: the first gauge's, the same seven in every header",
                   routine_names[r]) + c.settings().design_rule());
    }
  }
  if (g->reserved != 0) p.add(format("found reserved word 0x%X: expected 0", g->reserved));
  if (g->design_width == 0) p.add("found design width 0: a width of 1 or more, the pixels a panel shows it at scale 1");
  if (g->word_48 != 0 || g->display_scale_x != 0.0f || g->display_scale_y != 0.0f || !all_zero(g->host_words) ||
      g->host_position_x != 0 || g->host_position_y != 0) {
    p.add("found host fields set (the word after the design width, the display scales, the five host words, the "
          "position): they are the host's, 0 in the module's data");
  }
  if (!g->mouse_rects && c.settings().module_design()) {
    p.add("found no mouse rectangle list: every gauge has one, three records for a gauge that answers nothing" +
          c.settings().design_rule());
  }
  // Null is fine here, since the gauge callback is optional, unlike the seven routines above.
  if (g->callback && !image.in_code(reinterpret_cast<const void*>(g->callback))) {
    p.add(format("found the gauge callback at 0x%08lX, outside the module's code: null or a function of the module",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(g->callback))));
  }
  if (g->user_data != 0 && c.settings().module_design()) {
    p.add(format("found user data %u: expected 0", g->user_data) + c.settings().design_rule());
  }
  return p.verdict(format("version 800, design width %u, the seven routines", g->design_width));
}

Outcome elements(CheckContext& c, size_t index) {
  Problems p;
  GAUGEHDR* g = c.gauge(index);
  if (!c.image().contains(g->element_list, sizeof(void*))) {
    p.add("the element list is not in the module");
    return p.verdict("");
  }
  TreeCheck walk(c.image(), g, c.settings(), p);
  ELEMENT_HEADER* top = g->element_list[0];
  // The top element is tested apart from the walk because it has no parent: a fault below it is
  // told through the parent's child list, a fault here through the gauge's element list.
  if (!walk.is_element(top)) {
    p.add("the element list's entry " + walk.not_an_element(top));
    return p.verdict("");
  }
  walk.walk(top);
  return p.verdict(counted(walk.visited(), "element", "elements") + ", child lists and failure lists terminated");
}

// Reads the list as nested brackets: a parent record opens a level, a parent end closes it, and
// depth holds the number open. A list of parent, child, parent end and end of list takes depth
// through 1, 1 and 0, ends with k at 3 and is counted as 4 records.
Outcome mouse(CheckContext& c, size_t index) {
  Problems p;
  const PeImage& image = c.image();
  const MOUSERECT* list = c.gauge(index)->mouse_rects;
  if (!list) {
    // Under the design rules header() already reports the absent list, so this check is skipped
    // and the fault is told once. Without them a gauge may have no list, and that is a pass.
    if (c.settings().module_design()) return {CheckStatus::Skipped, "no mouse rectangle list (see header)"};
    return {CheckStatus::Pass, "no mouse rectangle list: the gauge answers no clicks"};
  }
  int depth = 0;
  // Declared outside the loop because the code after it needs to know where the reading stopped.
  size_t k = 0;
  bool ended = false;
  auto carries = [](const MOUSERECT* r) {
    return format("cursor %d, mouse flags 0x%X, event word %u, function word 0x%08lX, data 0x%08lX", r->cursor,
                  r->mouse_flags, r->event_id,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->action.function)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->api_data)));
  };
  for (; k < kMaxMouseRects; ++k) {
    const MOUSERECT* r = list + k;
    const std::string at = format("record %u", unsigned(k + 1));
    // The list carries no length, so each record is tested before any of its fields is read. This
    // also means that the record before it is readable when tooltip() looks back.
    if (!image.contains(r, sizeof(MOUSERECT))) {
      p.add(at + format(": found it at 0x%08lX, outside the module: a list lies in the module's data and ends with an "
                        "end of list record (type 0)",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r))));
      break;
    }
    if (k == 0 && r->type != MOUSE_RECT_PARENT) {
      p.add(at + format(": found a record of type %u: a list begins with a parent (type 1) for the whole gauge", r->type));
    } else if (k == 0 && (r->x || r->y || r->width || r->height)) {
      p.add(at + format(": found box %d, %d, %d, %d: the outermost parent of a list is 0, 0, 0, 0, the whole gauge", r->x,
                        r->y, r->width, r->height));
    }
    switch (r->type) {
      case MOUSE_RECT_PARENT:
        ++depth;
        if (r->cursor != CURSOR_NONE || r->mouse_flags || r->event_id || r->action.function || r->api_data) {
          p.add(at + ": found a parent with " + carries(r) + ": a parent has cursor -1 and every other word 0");
        }
        break;
      case MOUSE_RECT_CHILD: {
        if (depth < 1) p.add(at + ": found a child outside every parent: children stand between a parent and its end");
        if (!known_cursor(r->cursor)) p.add(at + format(": found cursor %d: a cursor is -1, 1 to 5 or 7", r->cursor));
        const bool has_event = r->event_id != 0;
        const bool has_function = r->action.function != nullptr;
        // Equal flags mean both or neither, and a child must name exactly one. The event id picks
        // which of the two messages fits.
        if (has_event == has_function) {
          p.add(at + (has_event ? format(": found event %u and a function: a child names one of them, never both", r->event_id)
                                : std::string(": found neither an event nor a function: a child names one of them")));
        }
        if (has_function && !image.in_code(reinterpret_cast<const void*>(r->action.function))) {
          p.add(at + format(": found the mouse function at 0x%08lX, outside the module's code: a function of the module",
                            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->action.function))));
        }
        if (r->mouse_flags == 0 || (r->mouse_flags & ~(MOUSE_LEFT_SINGLE | MOUSE_REPEAT))) {
          p.add(at + format(": found mouse flags 0x%X: 0x20000000 (a left click) or 0x20200000 (repeated while held)",
                            r->mouse_flags));
        }
        if (r->api_data) {
          p.add(at + format(": found data 0x%08lX on a child: a child's data word is 0",
                            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->api_data))));
        }
        break;
      }
      case MOUSE_RECT_PARENT_END:
        if (--depth < 0) p.add(at + ": found a parent end with no parent open: each parent end closes one parent");
        if (r->cursor != CURSOR_NONE || r->mouse_flags || r->event_id || r->action.function || r->api_data) {
          p.add(at + ": found a parent end with " + carries(r) + ": a parent end has cursor -1 and every other word 0");
        }
        break;
      case MOUSE_RECT_TOOLTIP:
        // Gets the whole list and the position, not just the record, because a tooltip is judged
        // by the record before it as well.
        tooltip(image, c.settings(), list, k, p);
        break;
      case MOUSE_RECT_END:
        if (depth != 0) {
          p.add(at + format(": found the end of the list with %d parents open: every parent is closed before it", depth));
        }
        ended = true;
        break;
      default:
        p.add(at + format(": found record type %u: a type is 0 to 4", r->type));
        break;
    }
    // The breaks inside the switch leave only the switch, so the loop is left here. An unknown
    // type also ends it, since what follows can no longer be trusted to be records; the type has
    // been reported by then.
    if (ended || r->type > MOUSE_RECT_TOOLTIP) break;
  }
  // Speaks only when the limit was used up. If the loop left early, at a record outside the module
  // or of an unknown type, k is still below the limit and that problem has its own message.
  if (!ended && k == kMaxMouseRects) {
    p.add(format("found no end of list record within %u records: a list ends with one (type 0)", unsigned(kMaxMouseRects)));
  }
  return p.verdict(counted(k + 1, "record", "records") + ", parents nested and closed, ended");
}

// Every bitmap an element names is in the module's resources: an icon's
// whole range, and a sprite's or moving image's window at id + 1.
Outcome bitmaps(CheckContext& c, size_t index) {
  Problems p;
  HMODULE module = c.module().handle();
  unsigned named = 0;
  // Ids whose data has been examined. An image shared by several elements is decoded once, and
  // damage in it is told once, under the first element that names it.
  std::set<int64_t> decoded;
  // The id as the record holds it, all 32 bits: a resource id is 1 to 65535.
  auto need = [&](const ELEMENT_HEADER* e, int64_t id, const char* role) {
    ++named;
    // Must come before the cast to WORD, which keeps the low 16 bits: id 65537 would become 1 and
    // find some other bitmap.
    if (id < 1 || id > 0xFFFF) {
      p.add(describe(e) + format(": found %s bitmap %lld: a resource id is 1 to 65535", role, static_cast<long long>(id)));
      return;
    }
    // A resource type like RT_BITMAP is a small integer in the form of a pointer, so the cast
    // changes only its declared character type to suit the A function, whatever character set the
    // build uses.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)), reinterpret_cast<LPCSTR>(RT_BITMAP));
    if (!found) {
      p.add(describe(e) + format(": found %s bitmap %lld nowhere in the module's resources: every bitmap an element "
                                 "names is a bitmap resource of the module",
                                 role, static_cast<long long>(id)));
      return;
    }
    // Placed after the lookup, so an id that is not in the resources is reported for each element
    // that names it, while the contents are examined once.
    if (!decoded.insert(id).second) return;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // The layout is tested first, and decoding is tried only if that finds nothing wrong. A
    // failure to decode is then put down to a pixel beyond the palette. Resource memory belongs to
    // the module, so nothing is freed here.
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
    // Widened to 64 bits so that adding 1 or an image number to a record's largest possible id
    // cannot overflow; the sum then fails the range test in need().
    const int64_t id = e->bitmap_id;
    switch (e->element_type) {
      case ELEMENT_TYPE_STRING:
        break;
      case ELEMENT_TYPE_ICON: {
        const int32_t count = element_cast<ELEMENT_ICON>(e)->picture_count;
        if (count < 1 || count > kMaxIconImages) {
          p.add(describe(e) + format(": found an icon of %d images: 1 to %d", count, kMaxIconImages));
        }
        // An icon's images have consecutive ids: id 200 with 3 images needs 200, 201 and 202. A
        // count past the limit has been reported above, and the second bound keeps a wild one from
        // running through millions of lookups. A count of 0 or less looks up nothing.
        for (int32_t k = 0; k < count && k < kMaxIconImages; ++k) need(e, id + k, "image");
        break;
      }
      case ELEMENT_TYPE_SPRITE:
      case ELEMENT_TYPE_MOVING_IMAGE:
        need(e, id, "its");
        // The window is the bitmap right after the element's own, so a sprite with id 300 needs
        // 301 as well.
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
