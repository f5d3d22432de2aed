// A 32-bit top-down DIB section selected into a memory device context: what
// the host draws text into, and what it gives a gauge as a drawing surface.
#pragma once

#include <windows.h>

#include <cstdint>

namespace panel {

class DibSurface {
 public:
  DibSurface(int width, int height);
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  bool ok() const { return bits_ != nullptr; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels, rows top-down, each blue, green, red, unused; GDI's pending
  // drawing is flushed first.
  uint8_t* bits() const;

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
};

}  // namespace panel
