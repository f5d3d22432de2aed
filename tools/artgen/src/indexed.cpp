/*
 * Reads the pixels of a cairo surface, maps them to byte indices into a short palette, and
 * serialises the result as BMP bytes or paints it back onto a surface. quantize comes first: its
 * IndexedImage feeds both encode_bmp and to_surface, and write_file puts finished bytes on disk.
 * Colours are compared through a packed integer key, which also fixes the palette order. Pure
 * black and (1, 1, 1) get special care, because pure black marks clear pixels.
 */
#include "indexed.h"

#include <libimagequant.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace artgen {

namespace {

// Packs a colour as 0xRRGGBB, so sorting by key orders by red, then green, then blue; (1, 1, 1)
// gives 0x010101.
std::uint32_t key(Colour c) { return (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2]; }

constexpr Colour kPureBlack{0, 0, 0};
constexpr Colour kNearBlackC{1, 1, 1};

std::vector<Colour> read_pixels(cairo_surface_t* surface, int& w, int& h) {
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(surface);
  w = cairo_image_surface_get_width(surface);
  h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<Colour> out(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, since cairo may pad a row beyond w * 4 bytes; the output has no
    // such gaps.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];  // opaque, so no un-premultiplying
      out[std::size_t(y) * w + x] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
    }
  }
  return out;
}

std::vector<Colour> quantized_palette(const std::vector<Colour>& px, int w, int h, int colours,
                                bool has_black, bool has_near_black) {
  std::vector<unsigned char> rgba(px.size() * 4);
  for (std::size_t i = 0; i < px.size(); ++i) {
    rgba[i * 4 + 0] = px[i][0];
    rgba[i * 4 + 1] = px[i][1];
    rgba[i * 4 + 2] = px[i][2];
    rgba[i * 4 + 3] = 255;
  }
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, colours);
  liq_set_speed(attr, 3);
  // The image refers to the rgba buffer rather than copying it, so the buffer has to outlive img.
  // A gamma of 0 selects the library's default.
  liq_image* img = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
  if (!img) throw std::runtime_error("libimagequant: cannot create image");
  // Fixed colours go into the palette unaveraged, which lets these pixels find an exact match
  // later.
  if (has_black) liq_image_add_fixed_color(img, liq_color{0, 0, 0, 255});
  if (has_near_black) liq_image_add_fixed_color(img, liq_color{1, 1, 1, 255});
  liq_result* res = nullptr;
  if (liq_image_quantize(img, attr, &res) != LIQ_OK)
    throw std::runtime_error("libimagequant: quantization failed");
  // The palette belongs to res, so its entries are copied out before res is destroyed.
  const ::liq_palette* pal = liq_get_palette(res);
  std::vector<Colour> out;
  for (unsigned i = 0; i < pal->count; ++i)
    out.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
  liq_result_destroy(res);
  liq_image_destroy(img);
  liq_attr_destroy(attr);
  return out;
}

// Weighted squared distance, with green counting most and blue least. Black to (1, 1, 1) gives 3 +
// 4 + 2 = 9; the maximum, 9 * 255 * 255 = 585225, fits an int.
int distance2(Colour a, Colour b) {
  const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

IndexedImage quantize(cairo_surface_t* surface, int colours) {
  IndexedImage out;
  const std::vector<Colour> px = read_pixels(surface, out.width, out.height);

  std::map<std::uint32_t, Colour> unique;  // ordered: the palette order is stable
  for (const Colour& c : px) unique.emplace(key(c), c);
  const bool has_black = unique.count(key(kPureBlack)) != 0;
  const bool has_near_black = unique.count(key(kNearBlackC)) != 0;

  std::vector<Colour> palette;
  // With few enough distinct colours the palette holds them all exactly, already in key order, and
  // every pixel matches at distance 0.
  if (unique.size() <= std::size_t(colours)) {
    for (const auto& [k, c] : unique) palette.push_back(c);
  } else {
    palette = quantized_palette(px, out.width, out.height, colours, has_black, has_near_black);
    // Sorting gives the same key order as the exact branch and brings equal entries together,
    // which std::unique needs.
    std::sort(palette.begin(), palette.end(), [](Colour a, Colour b) { return key(a) < key(b); });
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    // A picture without clear pixels must not gain any through quantization.
    if (!has_black)
      for (Colour& c : palette)
        if (c == kPureBlack) c = kNearBlackC;
  }
  if (palette.size() > std::size_t(colours)) throw std::runtime_error("palette too long");

  // Caches the nearest index per distinct colour, so the palette is searched once for each.
  // Indices are bytes, so the palette may not exceed 256 entries.
  std::unordered_map<std::uint32_t, std::uint8_t> lookup;
  out.pixels.resize(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint32_t k = key(px[i]);
    auto it = lookup.find(k);
    if (it == lookup.end()) {
      int best = 0, best_d = distance2(px[i], palette[0]);
      for (std::size_t j = 1; j < palette.size(); ++j) {
        const int d = distance2(px[i], palette[j]);
        // The strict comparison keeps the lowest index on a tie, so a repeated palette entry is
        // never chosen over its first occurrence.
        if (d < best_d) best = int(j), best_d = d;
      }
      it = lookup.emplace(k, std::uint8_t(best)).first;
    }
    out.pixels[i] = it->second;
  }

  // Padding entries are never referenced by a pixel.
  while (palette.size() < std::size_t(colours)) palette.push_back(kPureBlack);
  out.palette = std::move(palette);
  return out;
}

namespace {
// Low byte first, as BMP requires: 0x1234 is written as 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
}  // namespace

std::vector<std::uint8_t> encode_bmp(const IndexedImage& image) {
  const std::uint32_t colours = std::uint32_t(image.palette.size());
  // Rounds the width up to a multiple of 4: 302 becomes 305 & ~3 = 304, so two padding bytes per
  // row.
  const std::uint32_t row_bytes = (std::uint32_t(image.width) + 3u) & ~3u;
  const std::uint32_t pixel_bytes = row_bytes * std::uint32_t(image.height);
  // Pixel data starts after both headers and the four-byte palette entries; 256 colours give 54 +
  // 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + colours * 4;
  std::vector<std::uint8_t> b;
  b.reserve(offset + pixel_bytes);
  // BITMAPFILEHEADER
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + pixel_bytes);
  put32(b, 0);
  put32(b, offset);
  // BITMAPINFOHEADER
  put32(b, 40);
  put32(b, std::uint32_t(image.width));
  put32(b, std::uint32_t(image.height));  // positive: bottom-up
  put16(b, 1);                            // planes
  put16(b, 8);                            // bits per pixel
  put32(b, 0);                            // BI_RGB
  put32(b, pixel_bytes);
  put32(b, 2835);  // 72 dpi
  put32(b, 2835);
  put32(b, colours == 256 ? 0 : colours);  // biClrUsed
  put32(b, 0);                             // biClrImportant: all
  for (const Colour& c : image.palette) {
    // BMP stores palette entries as blue, green, red and a reserved zero.
    b.push_back(c[2]);
    b.push_back(c[1]);
    b.push_back(c[0]);
    b.push_back(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.pixels.data() + std::size_t(y) * image.width;
    b.insert(b.end(), row, row + image.width);
    for (std::uint32_t pad = std::uint32_t(image.width); pad < row_bytes; ++pad) b.push_back(0);
  }
  return b;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* to_surface(const IndexedImage& image) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const Colour c = image.at(x, y);
      row[x] = 0xFF000000u | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    }
  }
  // Tells cairo the memory was changed directly, so it drops anything cached from before.
  cairo_surface_mark_dirty(s);
  return s;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, const std::string& text) {
  // Goes through the binary overload, so line endings are written unchanged.
  write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace artgen
