/*
 * Judges two canvases pixel by pixel, putting the verdict in counts, a one-line text and a picture
 * of the differences, and moves canvases to and from picture files. Both readers go through
 * read_picture, which loads the whole file into memory and decodes it with stb_image into four
 * channels. The body of stb_image is compiled here, so no other source of the program may define
 * STB_IMAGE_IMPLEMENTATION as well.
 */
#include "image/picture_compare.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/files.h"

namespace panel {

namespace {

// The largest difference of the four channels of two pixels.
int channel_difference(const Rgba& a, const Rgba& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// A pixel of the actual picture faded toward grey, as the background of a difference.
Rgba faded(const Rgba& c) {
  // The weights 3, 6 and 1 add up to 10, so grey stays within 0 to 255 and v within 160 to 255.
  // Pure red gives grey 76 and v 188; even black comes out as 160, light enough for the marked
  // pixels to stand out.
  const int grey = (c.r * 3 + c.g * 6 + c.b) / 10;
  const auto v = static_cast<uint8_t>(160 + grey * 95 / 255);
  return {v, v, v, 255};
}

constexpr Rgba kChanged{255, 176, 0, 255};  // differs within the tolerance
constexpr Rgba kPast{220, 0, 0, 255};       // differs past it, or only one picture covers it

}  // namespace

PictureComparison compare_pictures(const Canvas& kept, const Canvas& actual, PictureTolerance tolerance) {
  PictureComparison out;
  out.same_size = kept.width() == actual.width() && kept.height() == actual.height();
  const int w = std::max(kept.width(), actual.width()), h = std::max(kept.height(), actual.height());
  // Starting out all red, the pixels that only one picture covers need no painting: the loop
  // counts them and moves on. They leave largest alone, as there is no second pixel to measure
  // against.
  out.difference = Canvas(w, h, kPast);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in_kept = x < kept.width() && y < kept.height();
      const bool in_actual = x < actual.width() && y < actual.height();
      if (!in_kept || !in_actual) {
        ++out.differing, ++out.changed;
        continue;
      }
      const int d = channel_difference(kept.at(x, y), actual.at(x, y));
      // Strictly greater, so among equal differences the first in row order gives the position.
      if (d > out.largest) out.largest = d, out.largest_x = x, out.largest_y = y;
      Rgba& shown = out.difference.at(x, y);
      if (d == 0) {
        shown = faded(actual.at(x, y));
      } else if (d <= tolerance.channel) {
        ++out.changed;
        shown = kChanged;
      } else {
        ++out.changed, ++out.differing;
        shown = kPast;
      }
    }
  }
  // Pictures of unequal size fail however many pixels the tolerance allows.
  out.passed = out.same_size && out.differing <= tolerance.pixels;
  return out;
}

std::string describe(const PictureComparison& c, const Canvas& kept, const Canvas& actual, PictureTolerance tolerance) {
  char text[200];
  if (!c.same_size) {
    std::snprintf(text, sizeof text, "%d x %d pixels, the kept picture %d x %d", actual.width(), actual.height(),
                  kept.width(), kept.height());
  } else if (c.changed == 0) {
    std::snprintf(text, sizeof text, "the same");
  } else {
    std::snprintf(text, sizeof text, "%ld %s by more than %d, %ld in all (the largest by %d at (%d, %d))",
                  c.differing, c.differing == 1 ? "pixel differs" : "pixels differ", tolerance.channel, c.changed, c.largest,
                  c.largest_x, c.largest_y);
  }
  return text;
}

bool keep_picture(const Canvas& picture, const std::string& path, std::string* error) {
  const size_t slash = path.find_last_of("/\\");
  // A path without a folder, or with its only slash in front, has no folder to make.
  if (slash != std::string::npos && slash > 0 && !support::make_folders(path.substr(0, slash), error)) return false;
  const std::vector<unsigned char> bytes = picture.png();
  if (bytes.empty()) {
    *error = "cannot encode the picture";
    return false;
  }
  return support::write_file(path, bytes, error);
}

std::string difference_path(const std::string& path) {
  // "a.png" becomes "a.difference.png". The ending is matched in lower case only, and any other
  // name keeps its whole self before the suffix.
  const std::string stem = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 ? path.substr(0, path.size() - 4) : path;
  return stem + ".difference.png";
}

namespace {

// Reads a picture file into a canvas: PNG only, or a PNG or a BMP.
bool read_picture(const std::string& path, bool bmp_too, Canvas* out, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = std::strerror(errno);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  // Asked before fclose, since the stream's error state is gone once it is closed; fread returns 0
  // both at the end and on an error.
  const bool read_whole = !std::ferror(f);
  std::fclose(f);
  if (!read_whole) {
    *error = "cannot read the file";
    return false;
  }
  // stb_image takes the length as an int, so a longer file would not survive the cast below.
  if (bytes.size() > 0x7FFFFFFF) {
    *error = "too large for a picture";
    return false;
  }
  static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The decoder is built for BMP too and goes by content, so this signature test is what keeps a
  // BMP out of a PNG-only read.
  const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = png || bmp_too ? stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4)
                                         : nullptr;
  if (!pixels) {
    *error = std::string(bmp_too ? "not a PNG or BMP picture" : "not a PNG picture") + " (" +
             (png || bmp_too ? stbi_failure_reason() : "no PNG signature") + ")";
    return false;
  }
  *out = Canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
      out->at(x, y) = {p[0], p[1], p[2], p[3]};
    }
  }
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool read_png_file(const std::string& path, Canvas* out, std::string* error) {
  return read_picture(path, false, out, error);
}

bool read_picture_file(const std::string& path, Canvas* out, std::string* error) {
  return read_picture(path, true, out, error);
}

}  // namespace panel
