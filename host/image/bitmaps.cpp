/*
 * Turns bitmap resources into RGBA pictures on first request and keeps them, along with the
 * failures and their reasons. The getters go through entry, which looks in the cache, then in the
 * module, and hands a decoded picture to put, the one place that fills the cache. decode_dib
 * relies on dib_problem to check the header and the total size before it reads a palette or pixel
 * byte. A reset drops everything kept, so pointers handed out before it no longer hold.
 */
#include "image/bitmaps.h"

#include <cstdio>
#include <cstring>

namespace panel {

std::string dib_problem(const void* data, size_t size) {
  char text[200];
  if (size < sizeof(BITMAPINFOHEADER)) {
    std::snprintf(text, sizeof text, "%u bytes, shorter than a bitmap header", static_cast<unsigned>(size));
    return text;
  }
  BITMAPINFOHEADER info;
  std::memcpy(&info, data, sizeof info);
  const int bpp = info.biBitCount;
  if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biSize > size) {
    std::snprintf(text, sizeof text, "a header that claims %lu bytes", static_cast<unsigned long>(info.biSize));
    return text;
  }
  if (info.biCompression != BI_RGB) return "compressed (the host reads uncompressed bitmaps)";
  if (bpp != 8 && bpp != 24 && bpp != 32) {
    std::snprintf(text, sizeof text, "%d bits per pixel (the host reads 8, 24 and 32)", bpp);
    return text;
  }
  const long long width = info.biWidth;
  // Widened before the sign change, because the lowest 32-bit height has no positive counterpart
  // in 32 bits.
  const long long height = info.biHeight < 0 ? -static_cast<long long>(info.biHeight) : info.biHeight;
  if (width <= 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    std::snprintf(text, sizeof text, "claims %lld x %lld pixels (the host takes 1 to %d a side)", width,
                  static_cast<long long>(info.biHeight), kMaxBitmapSide);
    return text;
  }
  // A count of zero in an 8-bit header means the full 256 colours; the deeper formats are read
  // without a palette.
  const uint64_t colours = bpp == 8 ? (info.biClrUsed ? info.biClrUsed : 256) : 0;
  if (colours > 256) {
    std::snprintf(text, sizeof text, "a palette of %lu colours (at most 256)", static_cast<unsigned long>(info.biClrUsed));
    return text;
  }
  // Sizes in 64 bits: a header may claim dimensions whose product wraps 32.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  // An 8-bit picture of 10 x 4 with a 40-byte header and a full palette has rows of 12 bytes, so
  // it needs 40 + 1024 + 48 = 1112.
  const uint64_t need = uint64_t{info.biSize} + colours * 4 + stride * static_cast<uint64_t>(height);
  if (need > size) {
    std::snprintf(text, sizeof text, "%lld x %lld pixels and %u colours need %llu bytes, the resource holds %u", width, height,
                  static_cast<unsigned>(colours), static_cast<unsigned long long>(need), static_cast<unsigned>(size));
    return text;
  }
  return {};
}

// On false the output may already hold a partly filled picture, since a bad palette index only
// shows while the pixels are read.
bool decode_dib(const void* data, size_t size, Picture* out) {
  if (!dib_problem(data, size).empty()) return false;
  BITMAPINFOHEADER info;
  std::memcpy(&info, data, sizeof info);
  const int bpp = info.biBitCount;
  const int width = info.biWidth;
  const bool bottom_up = info.biHeight > 0;
  const int height = bottom_up ? info.biHeight : -info.biHeight;
  const uint64_t colours = bpp == 8 ? (info.biClrUsed ? info.biClrUsed : 256) : 0;
  // Sizes in 64 bits: a header may claim dimensions whose product wraps 32.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  const uint64_t pixels_at = uint64_t{info.biSize} + colours * 4;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint8_t* palette = bytes + info.biSize;
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0});
  for (int y = 0; y < height; ++y) {
    // A positive height stores the last row first: with 4 rows, y = 0 reads stored row 3.
    const uint8_t* row = bytes + pixels_at + stride * (bottom_up ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      uint8_t b, g, r;
      if (bpp == 8) {
        const size_t index = row[x];
        if (index >= colours) return false;
        b = palette[index * 4], g = palette[index * 4 + 1], r = palette[index * 4 + 2];
      } else {
        const uint8_t* px = row + x * (bpp / 8);
        b = px[0], g = px[1], r = px[2];
      }
      const bool pure_black = r == 0 && g == 0 && b == 0;
      out->pixels[static_cast<size_t>(y) * width + x] = Rgba{r, g, b, static_cast<uint8_t>(pure_black ? 0 : 255)};
    }
  }
  return true;
}

void BitmapStore::reset(HMODULE module) {
  ++version_;
  module_ = module;
  cache_.clear();
  missing_.clear();
  why_.clear();
}

std::string BitmapStore::problem(int id) const {
  if (id <= 0 || id > 0xFFFF) return "no resource id (1 to 65535)";
  auto it = why_.find(id);
  return it == why_.end() ? std::string() : it->second;
}

// Also reached on a first load from the module, so that raises the version too. Replacing an entry
// keeps its address, but its markings must be worked out again from the new picture.
void BitmapStore::put(int id, Picture picture) {
  ++version_;
  Entry& e = cache_[id];
  // Padded first, because the move below gives the picture away.
  e.padded = pad_picture(picture);
  e.picture = std::move(picture);
  e.markings = {};
  e.has_markings = false;
}

const Picture* BitmapStore::get(int id) {
  const Entry* e = entry(id);
  return e ? &e->picture : nullptr;
}

const PaddedPicture* BitmapStore::padded(int id) {
  const Entry* e = entry(id);
  return e ? &e->padded : nullptr;
}

const PaddedPicture* BitmapStore::markings(int id) {
  Entry* e = entry(id);
  if (!e) return nullptr;
  if (!e->has_markings) {
    e->markings = window_markings(e->picture);
    e->has_markings = true;
  }
  return &e->markings;
}

BitmapStore::Entry* BitmapStore::entry(int id) {
  if (auto it = cache_.find(id); it != cache_.end()) return &it->second;
  // A failed id is not tried again until a reset; a picture supplied through put is still found,
  // by the cache lookup above.
  if (missing_.count(id) || !module_ || id <= 0 || id > 0xFFFF) return nullptr;
  HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
  HGLOBAL loaded = found ? LoadResource(module_, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  Picture picture;
  if (!data || !decode_dib(data, SizeofResource(module_, found), &picture)) {
    missing_[id] = true;
    const std::string problem = data ? dib_problem(data, SizeofResource(module_, found)) : "";
    // With data present and no header problem, decode_dib can only have stopped at a palette index
    // out of range.
    why_[id] = !data ? "not in the module" : problem.empty() ? "a pixel names a colour past its palette" : problem;
    return nullptr;
  }
  put(id, std::move(picture));
  return &cache_[id];
}

}  // namespace panel
