// The module's bitmap catalogue: every picture the gauges name, with the size
// and palette length it must have. This one table drives the artwork
// generator (which pictures to draw, how to quantize them, the resource
// script it writes) and the resource tests that read the built DLL.
//
// Plain constexpr data with no dependencies, so that both the native
// generator and the Windows-side tests can include it.
#pragma once

#include <array>
#include <cstddef>

namespace veldan::art {

struct BitmapEntry {
  int id;
  int width;
  int height;
  int palette;       // number of palette entries the DIB carries
  const char* name;  // short name of the picture, for listings and the contact sheet
};

// In gauge table order.
inline constexpr std::array<BitmapEntry, 66> kBitmaps{{
    // "Attitude"
    {4096, 300, 309, 256, "attitude case"},
    {4352, 256, 256, 13, "attitude horizon card"},
    {4353, 163, 163, 256, "attitude card window"},
    {4608, 256, 256, 256, "attitude bank ring"},
    {4609, 245, 206, 256, "attitude ring window"},
    // "Control_Surfaces"
    {4864, 136, 94, 82, "control surfaces face"},
    {5120, 6, 10, 256, "trim pointer"},
    {5376, 10, 6, 256, "top surface pointer"},
    {5632, 6, 10, 256, "middle surface pointer"},
    {5888, 10, 6, 256, "bottom surface pointer"},
    // "Fuel"
    {6144, 302, 302, 256, "fuel dial face"},
    {8192, 112, 25, 256, "fuel needle"},
    // "Fuel_Selector"
    {8448, 39, 44, 207, "fuel selector OFF"},
    {8449, 39, 44, 210, "fuel selector L"},
    {8450, 39, 44, 207, "fuel selector B"},
    {8451, 39, 44, 212, "fuel selector R"},
    // "Temperature"
    {8704, 152, 59, 256, "temperature face"},
    {8960, 25, 25, 18, "unit sign F"},
    {8961, 25, 25, 33, "unit sign C"},
    // "Whiskey"
    {9216, 118, 124, 225, "compass housing"},
    {9472, 651, 30, 256, "compass card strip"},
    {9473, 75, 30, 256, "compass strip window"},
    // "FlightMap"
    {9728, 276, 312, 256, "map bezel"},
    {9729, 230, 259, 256, "map drawing surface"},
    // "Altimetro"
    {304, 307, 311, 251, "altimeter dial face"},
    {305, 81, 33, 256, "altimeter ten-thousands pointer"},
    {306, 104, 27, 256, "altimeter thousands pointer"},
    {307, 174, 17, 256, "altimeter hundreds pointer"},
    {309, 261, 262, 132, "altimeter pressure scale"},
    {310, 36, 53, 2, "altimeter pressure window"},
    // "VSI"
    {256, 302, 302, 256, "vsi dial face"},
    {257, 159, 16, 256, "vsi pointer"},
    // "turn"
    {337, 302, 302, 256, "turn coordinator face"},
    {338, 27, 37, 256, "turn ball"},
    {339, 25, 31, 256, "turn flag window"},
    {340, 25, 31, 256, "turn flag OFF"},
    {341, 196, 50, 256, "turn aircraft symbol"},
    // "vor1"
    {9984, 302, 302, 256, "nav 1 face"},
    {9985, 154, 7, 256, "nav course bar"},
    {9987, 31, 28, 256, "nav TO"},
    {9988, 31, 28, 256, "nav FROM"},
    {9989, 31, 28, 256, "nav TO-FROM flag"},
    {9991, 30, 22, 256, "glide slope flag"},
    {9992, 30, 22, 256, "glide slope plate"},
    {9993, 256, 256, 256, "nav compass card"},
    {9994, 267, 263, 238, "nav 1 inner face"},
    // "vor2"
    {352, 302, 302, 256, "nav 2 face"},
    {353, 19, 19, 256, "nav 2 course index"},
    {354, 154, 7, 256, "nav 2 course bar"},
    {356, 31, 28, 256, "nav 2 TO"},
    {357, 31, 28, 256, "nav 2 FROM"},
    {358, 31, 28, 256, "nav 2 TO-FROM flag"},
    {360, 256, 256, 256, "nav 2 compass card"},
    {361, 265, 265, 166, "nav 2 inner face"},
    // "Adf"
    {12592, 302, 302, 256, "adf face"},
    {12593, 302, 302, 13, "adf index marks"},
    {12594, 179, 15, 256, "adf bearing pointer"},
    {12596, 256, 256, 256, "adf compass card"},
    {12597, 269, 265, 33, "adf inner face"},
    // "RadioAP2"
    {384, 368, 163, 256, "autopilot panel face"},
    {386, 32, 25, 123, "autopilot button pressed"},
    {387, 22, 33, 256, "A/P rocker ON"},
    {388, 22, 33, 256, "NAV rocker 2"},
    {401, 96, 96, 256, "roll knob L"},
    {402, 96, 96, 256, "roll knob centre"},
    {403, 96, 96, 256, "roll knob R"},
}};

// Ids whose pictures are the same pixels. The first id of each group is the
// one that is drawn; the others are copies of it.
struct SharedPicture {
  int source;
  int copy;
};
inline constexpr std::array<SharedPicture, 3> kSharedPictures{{
    {9985, 354},    // course bar
    {9987, 356},    // TO window
    {9993, 360},    // the course indicators' compass card
}};

// Ids inside the module's numbering that no element asks for and that the
// module must not carry.
inline constexpr std::array<int, 6> kAbsentIds{{308, 355, 359, 9986, 9990, 12595}};

// The one picture that is pure black everywhere: the map's drawing surface.
inline constexpr int kAllBlackId = 9729;

// Resource id and language of everything the module carries.
inline constexpr int kVersionResourceId = 1;
inline constexpr int kResourceLanguage = 1033;  // English, United States

constexpr const BitmapEntry* find_bitmap(int id) {
  for (const auto& e : kBitmaps) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Returns the id whose picture `id` copies, or `id` itself.
constexpr int picture_source(int id) {
  for (const auto& s : kSharedPictures) {
    if (s.copy == id) return s.source;
  }
  return id;
}

namespace detail {
constexpr bool ids_unique() {
  for (std::size_t i = 0; i < kBitmaps.size(); ++i)
    for (std::size_t j = i + 1; j < kBitmaps.size(); ++j)
      if (kBitmaps[i].id == kBitmaps[j].id) return false;
  return true;
}
constexpr bool shared_pictures_consistent() {
  for (const auto& s : kSharedPictures) {
    const BitmapEntry* a = find_bitmap(s.source);
    const BitmapEntry* b = find_bitmap(s.copy);
    if (!a || !b || a->width != b->width || a->height != b->height || a->palette != b->palette)
      return false;
  }
  return true;
}
constexpr bool absent_ids_absent() {
  for (int id : kAbsentIds)
    if (find_bitmap(id)) return false;
  return true;
}
constexpr bool palettes_valid() {
  for (const auto& e : kBitmaps)
    if (e.palette < 2 || e.palette > 256 || e.width <= 0 || e.height <= 0) return false;
  return true;
}
}  // namespace detail

static_assert(detail::ids_unique(), "bitmap ids repeat");
static_assert(detail::shared_pictures_consistent(), "shared pictures differ in format");
static_assert(detail::absent_ids_absent(), "an id that must be missing is catalogued");
static_assert(detail::palettes_valid(), "palette or size out of range");

}  // namespace veldan::art
