// Reading the built module's resources as data: the raw bytes of a resource
// and its bitmaps decoded to colours.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

struct Rgb8 {
  std::uint8_t r, g, b;
  bool operator==(const Rgb8&) const = default;
  bool clear() const { return r == 0 && g == 0 && b == 0; }
  int brightest() const { return std::max({int(r), int(g), int(b)}); }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb8& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The module mapped as a data file, for the whole test program.
inline HMODULE module_data() {
  static HMODULE m = LoadLibraryExA(module_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return m;
}

// Bytes of a resource in language 1033; empty if there is none.
inline std::vector<std::uint8_t> resource_bytes(LPCSTR type, int id) {
  HMODULE m = module_data();
  HRSRC r = FindResourceExA(m, type, MAKEINTRESOURCEA(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (!r) return {};
  HGLOBAL g = LoadResource(m, r);
  const auto* p = static_cast<const std::uint8_t*>(LockResource(g));
  return std::vector<std::uint8_t>(p, p + SizeofResource(m, r));
}

// An 8-bit bitmap resource decoded, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> index;

  Rgb8 at(int x, int y) const { return palette.at(index.at(std::size_t(y) * width + x)); }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline Picture load_picture(int id) {
  Picture p;
  const std::vector<std::uint8_t> bytes = resource_bytes(RT_BITMAP, id);
  if (bytes.size() < sizeof(BITMAPINFOHEADER) + 4) {
    ADD_FAILURE() << "no bitmap " << id;
    return p;
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes.data(), sizeof h);
  p.width = h.biWidth;
  p.height = h.biHeight;
  const std::size_t colours = h.biClrUsed ? h.biClrUsed : 256;
  const std::uint8_t* pal = bytes.data() + h.biSize;
  for (std::size_t i = 0; i < colours; ++i) p.palette.push_back({pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]});
  const std::size_t row = (std::size_t(p.width) + 3) & ~std::size_t(3);
  if (p.width <= 0 || p.height <= 0 || colours > 256 ||
      bytes.size() < h.biSize + 4 * colours + row * std::size_t(p.height)) {
    ADD_FAILURE() << "bitmap " << id << " is shorter than its header says";
    return Picture{};
  }
  const std::uint8_t* bits = pal + 4 * colours;
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* src = bits + row * std::size_t(p.height - 1 - y);
    p.index.insert(p.index.end(), src, src + p.width);
  }
  return p;
}
