/*
 * Redirects a loaded module's gdi32 imports to shims that note each call in the caller's list and
 * then pass it on to GDI, and puts noted calls into words. Attaching stores the module's address
 * range and its patched slots in g_recorded; a shim then gives its return address to note_from,
 * which looks there for the module that made the call. Detaching writes the old slot values back
 * and drops the entry. g_recorded is shared without a lock, so attaching, detaching and recorded
 * drawing must not overlap across threads.
 */
#include "probe/gdi_recorder.h"

#include "probe/pe_image.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace panel {

namespace {

// A polygon longer than this is recorded cut short.
constexpr int kMaxRecordedPoints = 1024;
constexpr int kStockObjects = 20;

// Each module recorded: its image, where its calls go, and the patched
// import address table entries with what they held.
struct Recorded {
  uintptr_t base = 0;
  size_t size = 0;
  // Belongs to the caller and must outlive the recording: the shims append to it until the module
  // is detached.
  std::vector<GdiCall>* calls = nullptr;
  std::vector<std::pair<uintptr_t*, uintptr_t>> patched;
};
std::vector<Recorded> g_recorded;

// A call noted for the module whose code it returns to (the only one
// recorded, where that address lies in none).
void note_from(const void* return_address, GdiOp op, HDC dc, const GdiArgs& args) {
  const auto at = reinterpret_cast<uintptr_t>(return_address);
  for (Recorded& r : g_recorded) {
    // The lower bound is tested first so that the unsigned subtraction cannot wrap. With base
    // 0x10000000 and size 0x5000, the last address that matches is 0x10004FFF.
    if (at >= r.base && at - r.base < r.size) return r.calls->push_back({op, dc, args});
  }
  // With two or more modules recorded, the owner of such a call cannot be told, and it is left
  // out.
  if (g_recorded.size() == 1) g_recorded.front().calls->push_back({op, dc, args});
}

int32_t stock_number(HGDIOBJ object) {
  for (int i = 0; i < kStockObjects; ++i) {
    // A null handle must give -1: GetStockObject returns null for a number without an object,
    // which would otherwise count as a match.
    if (object && GetStockObject(i) == object) return i;
  }
  return -1;
}

// The shims call the real functions through the host's own imports.
HGDIOBJ WINAPI record_get_stock_object(int i) {
  // The return address has to be taken in the shim itself, where it points into the calling
  // module; inside note_from it would point into the host.
  note_from(__builtin_return_address(0), GdiOp::GetStockObject, nullptr, {i});
  return GetStockObject(i);
}
HGDIOBJ WINAPI record_select_object(HDC dc, HGDIOBJ object) {
  note_from(__builtin_return_address(0), GdiOp::SelectObject, dc, {stock_number(object)});
  return SelectObject(dc, object);
}
BOOL WINAPI record_rectangle(HDC dc, int left, int top, int right, int bottom) {
  note_from(__builtin_return_address(0), GdiOp::Rectangle, dc, {left, top, right, bottom});
  return Rectangle(dc, left, top, right, bottom);
}
BOOL WINAPI record_polygon(HDC dc, const POINT* points, int count) {
  GdiArgs args;
  // Null points record no numbers. For a count of 2000 the first 1024 points are kept, as 2048
  // numbers, while GDI still draws all 2000.
  for (int i = 0; points && i < count && i < kMaxRecordedPoints; ++i) {
    args.push_back(points[i].x);
    args.push_back(points[i].y);
  }
  note_from(__builtin_return_address(0), GdiOp::Polygon, dc, args);
  return Polygon(dc, points, count);
}
BOOL WINAPI record_ellipse(HDC dc, int left, int top, int right, int bottom) {
  note_from(__builtin_return_address(0), GdiOp::Ellipse, dc, {left, top, right, bottom});
  return Ellipse(dc, left, top, right, bottom);
}
BOOL WINAPI record_move_to_ex(HDC dc, int x, int y, LPPOINT previous) {
  note_from(__builtin_return_address(0), GdiOp::MoveToEx, dc, {x, y, previous ? 1 : 0});
  return MoveToEx(dc, x, y, previous);
}
BOOL WINAPI record_line_to(HDC dc, int x, int y) {
  note_from(__builtin_return_address(0), GdiOp::LineTo, dc, {x, y});
  return LineTo(dc, x, y);
}

struct Shim {
  const char* name;
  GdiOp op;
  void* function;
};

const Shim kShims[] = {
    {"GetStockObject", GdiOp::GetStockObject, reinterpret_cast<void*>(record_get_stock_object)},
    {"SelectObject", GdiOp::SelectObject, reinterpret_cast<void*>(record_select_object)},
    {"Rectangle", GdiOp::Rectangle, reinterpret_cast<void*>(record_rectangle)},
    {"Polygon", GdiOp::Polygon, reinterpret_cast<void*>(record_polygon)},
    {"Ellipse", GdiOp::Ellipse, reinterpret_cast<void*>(record_ellipse)},
    {"MoveToEx", GdiOp::MoveToEx, reinterpret_cast<void*>(record_move_to_ex)},
    {"LineTo", GdiOp::LineTo, reinterpret_cast<void*>(record_line_to)},
};

const char* op_name(GdiOp op) {
  for (const Shim& s : kShims) {
    if (s.op == op) return s.name;
  }
  return "?";
}

std::string stock_name(int32_t n) {
  switch (n) {
    case WHITE_BRUSH: return "WHITE_BRUSH";
    case BLACK_BRUSH: return "BLACK_BRUSH";
    case NULL_BRUSH: return "NULL_BRUSH";
    case WHITE_PEN: return "WHITE_PEN";
    case BLACK_PEN: return "BLACK_PEN";
    case NULL_PEN: return "NULL_PEN";
    case -1: return "not a stock object";
    default: return "stock " + std::to_string(n);
  }
}

}  // namespace

std::string GdiCall::text() const {
  std::string out = op_name(op);
  out += '(';
  switch (op) {
    case GdiOp::GetStockObject:
    case GdiOp::SelectObject:
      out += stock_name(args.empty() ? -1 : args[0]);
      break;
    case GdiOp::Polygon: {
      // Two numbers make a point, so six give "3:". For a polygon cut short this is the count
      // recorded, not the count drawn.
      out += std::to_string(args.size() / 2);
      out += ':';
      for (size_t i = 0; i + 1 < args.size(); i += 2) {
        out += ' ';
        out += std::to_string(args[i]);
        out += ',';
        out += std::to_string(args[i + 1]);
      }
      break;
    }
    case GdiOp::MoveToEx:
      if (args.size() == 3) {
        out += std::to_string(args[0]) + "," + std::to_string(args[1]) + (args[2] ? ",previous" : ",null");
      }
      break;
    default:
      for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(args[i]);
      }
      break;
  }
  return out + ')';
}

int attach_gdi_recorder(HMODULE module, std::vector<GdiCall>* calls) {
  // A second attach without this would save the shims as the slots' former values, and detaching
  // could no longer bring the real functions back.
  detach_gdi_recorder(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
  // A module's handle is the address of its loaded image, so the headers are read in place;
  // SizeOfImage covers the whole mapping, code included.
  Recorded r{.base = reinterpret_cast<uintptr_t>(module), .size = nt->OptionalHeader.SizeOfImage, .calls = calls};
  for_each_import(
      module,
      [](const char* dll, const char* function, uintptr_t* slot, void* context) {
        if (_stricmp(dll, "gdi32.dll") != 0) return;
        for (const Shim& s : kShims) {
          if (std::strcmp(function, s.name) != 0) continue;
          // The slot's value is saved before the next line overwrites it.
          static_cast<Recorded*>(context)->patched.emplace_back(slot, *slot);
          write_import_slot(slot, reinterpret_cast<uintptr_t>(s.function));
        }
      },
      &r);
  const int found = static_cast<int>(r.patched.size());
  g_recorded.push_back(std::move(r));
  return found;
}

void detach_gdi_recorder(HMODULE module) {
  std::erase_if(g_recorded, [&](Recorded& r) {
    if (r.base != reinterpret_cast<uintptr_t>(module)) return false;
    // The slots lie in the module's own image, so it must still be loaded here. A module that was
    // not recorded matches no entry and nothing changes.
    for (auto& [slot, original] : r.patched) write_import_slot(slot, original);
    return true;
  });
}

}  // namespace panel
