// A recorder of a module's GDI drawing: the module's import address table
// entries for the seven drawing functions a gauge may call are pointed at
// shims that note each call and its arguments and then call the real
// function, so that both the sequence of calls and the pixels can be checked.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

enum class GdiOp { GetStockObject, SelectObject, Rectangle, Polygon, Ellipse, MoveToEx, LineTo };

struct GdiCall {
  GdiOp op;
  HDC dc;  // null for GetStockObject
  // GetStockObject: the stock object number. SelectObject: the stock number
  // of the object selected, -1 for one that is not a stock object.
  // Rectangle, Ellipse: left, top, right, bottom. Polygon: x, y of each
  // point. MoveToEx: x, y, and 1 when it asks for the previous position.
  // LineTo: x, y.
  std::vector<int32_t> args;

  // "Ellipse(110,120,120,130)", "SelectObject(WHITE_PEN)", "Polygon(3: 1,2 3,4 5,6)".
  std::string text() const;
};

// Patches the module's import address table so that its calls are recorded
// into calls; returns how many of the seven entries it found. Only one
// module is recorded at a time.
int attach_gdi_recorder(HMODULE module, std::vector<GdiCall>* calls);
// Puts the real functions back.
void detach_gdi_recorder();

}  // namespace panel
