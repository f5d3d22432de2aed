// Turning a drawn picture into the module's bitmap format: an 8-bit palette
// image with a palette of an exact length, written as a bottom-up BMP.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

using Colour = std::array<std::uint8_t, 3>;  // r, g, b

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<Colour> palette;        // exactly the catalogued length
  std::vector<std::uint8_t> pixels;   // row-major, top row first

  Colour at(int x, int y) const { return palette[pixels[std::size_t(y) * width + x]]; }
};

// Reduces an opaque ARGB32 surface to at most `colours` colours and pads the
// palette to exactly that many entries. Pure black and near-black (1, 1, 1)
// pixels keep their exact values; no dithering, so a pixel's index depends
// only on its own colour.
IndexedImage quantize(cairo_surface_t* surface, int colours);

// The BMP file bytes: file header, 40-byte info header, palette, pixel rows
// bottom-up and padded to 4 bytes. biClrUsed is the palette length, or 0 for
// a full 256-entry palette.
std::vector<std::uint8_t> encode_bmp(const IndexedImage& image);

// An RGB24 cairo surface showing the indexed image (for the contact sheet).
cairo_surface_t* to_surface(const IndexedImage& image);

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
void write_file(const std::string& path, const std::string& text);

}  // namespace artgen
