/*
 * Builds a memory device context around a bitmap whose pixels the host can reach directly.
 */
#include "image/dib_surface.h"

namespace panel {

DibSurface::DibSurface(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  // A negative height makes the rows top-down.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!bitmap_) return;
  old_bitmap_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint8_t*>(bits);
}

DibSurface::~DibSurface() {
  // GDI cannot delete a bitmap still selected, so the old one goes back first.
  if (dc_ && old_bitmap_) SelectObject(dc_, old_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

uint8_t* DibSurface::bits() const {
  GdiFlush();
  return bits_;
}

}  // namespace panel
