// The module's bitmaps, loaded by id from its resources and decoded once.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "image/canvas.h"
#include "image/composite.h"

namespace panel {

class BitmapStore {
 public:
  explicit BitmapStore(HMODULE module = nullptr) : module_(module) {}
  void reset(HMODULE module);

  // The bitmap of that id, or null when the module has none.
  const Picture* get(int id);
  // The same, made ready for compositing (decoded and padded once).
  const PaddedPicture* padded(int id);
  // The markings of the window picture of that id (its opening made clear),
  // worked out once; null when there is no such bitmap.
  const PaddedPicture* markings(int id);
  // Why get(id) gave nothing, in words; empty when it gave a picture or was not asked.
  std::string problem(int id) const;
  // Puts a picture under an id, in place of the module's.
  void put(int id, Picture picture);
  // Counts the changes of the pictures (put, reset): what was drawn from
  // them at one count still holds while the count stays.
  uint64_t version() const { return version_; }

 private:
  struct Entry {
    Picture picture;
    PaddedPicture padded;
    PaddedPicture markings;
    bool has_markings = false;
  };
  Entry* entry(int id);

  HMODULE module_;
  uint64_t version_ = 0;
  std::map<int, Entry> cache_;
  std::map<int, bool> missing_;
  std::map<int, std::string> why_;
};

// The most pixels a side of a bitmap the host decodes.
inline constexpr int kMaxBitmapSide = 16384;

// What keeps a device-independent bitmap without file header from being
// decoded, in words ("claims 65536 x 65537 pixels ..."); empty when nothing.
std::string dib_problem(const void* data, size_t size);

// Decodes a device-independent bitmap without file header (8, 24 or 32 bits
// per pixel, uncompressed, either row order). Pure black becomes alpha 0.
bool decode_dib(const void* data, size_t size, Picture* out);

}  // namespace panel
