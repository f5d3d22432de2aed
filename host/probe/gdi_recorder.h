// A recorder of a module's GDI drawing: the module's import address table
// entries for the seven drawing functions a gauge may call are pointed at
// shims that note each call and its arguments and then call the real
// function, so that both the sequence of calls and the pixels can be checked.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace panel {

enum class GdiOp { GetStockObject, SelectObject, Rectangle, Polygon, Ellipse, MoveToEx, LineTo };

// A call's numbers: up to 36 of them (every call but a polygon of more than
// 18 points) held in place, so that recording a call allocates nothing;
// more on the heap.
class GdiArgs {
 public:
  static constexpr size_t kInPlace = 36;
  GdiArgs() = default;
  GdiArgs(std::initializer_list<int32_t> values) {
    for (int32_t v : values) push_back(v);
  }
  void push_back(int32_t v) {
    if (more_.empty() && size_ < kInPlace) {
      in_place_[size_++] = v;
      return;
    }
    if (more_.empty()) more_.assign(in_place_.begin(), in_place_.begin() + size_);
    more_.push_back(v);
    ++size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const int32_t* data() const { return more_.empty() ? in_place_.data() : more_.data(); }
  int32_t operator[](size_t i) const { return data()[i]; }
  const int32_t* begin() const { return data(); }
  const int32_t* end() const { return data() + size_; }

 private:
  std::array<int32_t, kInPlace> in_place_{};
  uint32_t size_ = 0;
  std::vector<int32_t> more_;
};

struct GdiCall {
  GdiOp op;
  HDC dc;  // null for GetStockObject
  // GetStockObject: the stock object number. SelectObject: the stock number
  // of the object selected, -1 for one that is not a stock object.
  // Rectangle, Ellipse: left, top, right, bottom. Polygon: x, y of each
  // point. MoveToEx: x, y, and 1 when it asks for the previous position.
  // LineTo: x, y.
  GdiArgs args;

  // "Ellipse(110,120,120,130)", "SelectObject(WHITE_PEN)", "Polygon(3: 1,2 3,4 5,6)".
  std::string text() const;
};

// Patches the module's import address table so that its calls are recorded
// into calls; returns how many of the seven entries it found. Several
// modules may be recorded at once, each call into its own module's list
// (the module the call returns to).
int attach_gdi_recorder(HMODULE module, std::vector<GdiCall>* calls);
// Puts the module's real functions back.
void detach_gdi_recorder(HMODULE module);

}  // namespace panel
