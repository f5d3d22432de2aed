#include "probe/gdi_recorder.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace panel {

namespace {

// A polygon longer than this is recorded cut short.
constexpr int kMaxRecordedPoints = 1024;
constexpr int kStockObjects = 20;

std::vector<GdiCall>* g_calls = nullptr;
// The patched import address table entries and what they held.
std::vector<std::pair<uintptr_t*, uintptr_t>> g_patched;

void note(GdiOp op, HDC dc, std::vector<int32_t> args) {
  if (g_calls) g_calls->push_back({op, dc, std::move(args)});
}

int32_t stock_number(HGDIOBJ object) {
  for (int i = 0; i < kStockObjects; ++i) {
    if (object && GetStockObject(i) == object) return i;
  }
  return -1;
}

// The shims call the real functions through the host's own imports.
HGDIOBJ WINAPI record_get_stock_object(int i) {
  note(GdiOp::GetStockObject, nullptr, {i});
  return GetStockObject(i);
}
HGDIOBJ WINAPI record_select_object(HDC dc, HGDIOBJ object) {
  note(GdiOp::SelectObject, dc, {stock_number(object)});
  return SelectObject(dc, object);
}
BOOL WINAPI record_rectangle(HDC dc, int left, int top, int right, int bottom) {
  note(GdiOp::Rectangle, dc, {left, top, right, bottom});
  return Rectangle(dc, left, top, right, bottom);
}
BOOL WINAPI record_polygon(HDC dc, const POINT* points, int count) {
  std::vector<int32_t> args;
  for (int i = 0; points && i < count && i < kMaxRecordedPoints; ++i) {
    args.push_back(points[i].x);
    args.push_back(points[i].y);
  }
  note(GdiOp::Polygon, dc, std::move(args));
  return Polygon(dc, points, count);
}
BOOL WINAPI record_ellipse(HDC dc, int left, int top, int right, int bottom) {
  note(GdiOp::Ellipse, dc, {left, top, right, bottom});
  return Ellipse(dc, left, top, right, bottom);
}
BOOL WINAPI record_move_to_ex(HDC dc, int x, int y, LPPOINT previous) {
  note(GdiOp::MoveToEx, dc, {x, y, previous ? 1 : 0});
  return MoveToEx(dc, x, y, previous);
}
BOOL WINAPI record_line_to(HDC dc, int x, int y) {
  note(GdiOp::LineTo, dc, {x, y});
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

void write_entry(uintptr_t* slot, uintptr_t value) {
  DWORD old = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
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
  detach_gdi_recorder();
  auto* base = reinterpret_cast<uint8_t*>(module);
  if (!base) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return 0;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "gdi32.dll") != 0 || !d->OriginalFirstThunk) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto* iat = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++iat) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Shim& s : kShims) {
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), s.name) != 0) continue;
        auto* slot = reinterpret_cast<uintptr_t*>(&iat->u1.Function);
        g_patched.emplace_back(slot, *slot);
        write_entry(slot, reinterpret_cast<uintptr_t>(s.function));
      }
    }
  }
  g_calls = calls;
  return static_cast<int>(g_patched.size());
}

void detach_gdi_recorder() {
  for (auto& [slot, original] : g_patched) write_entry(slot, original);
  g_patched.clear();
  g_calls = nullptr;
}

}  // namespace panel
