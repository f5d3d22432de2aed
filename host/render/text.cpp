/*
 * Draws a string element's text through GDI into a picture of its own. render_text fills a surface
 * four times the box's size each way, lets DrawText lay the text out there, and averages each 4 x
 * 4 block into one pixel. It takes the face from text_font_face, which asks font_face_installed
 * and keeps the answer in a map that lives as long as the process.
 */
#include "render/text.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/text_buffer.h"
#include "image/dib_surface.h"

namespace panel {

namespace {

// Faces that gauges name, and the faces of the same metrics that a machine
// without them tends to have.
struct Substitute {
  const char* face;
  const char* compatible;
};
constexpr Substitute kSubstitutes[] = {
    {"Courier New", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
};

// Runs at the first font that matches; returning 0 ends the enumeration there, since one match is
// enough.
int CALLBACK note_found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

bool font_face_installed(const std::string& face) {
  LOGFONTA query{};
  query.lfCharSet = DEFAULT_CHARSET;
  // The query starts zeroed and its last byte is never written, so a longer name is cut but still
  // ends in a null.
  std::strncpy(query.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExA(dc, &query, note_found, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

std::string text_font_face(const char* requested) {
  // A face is looked up once: a font installed later is not noticed for a name already in the map.
  static std::map<std::string, std::string> chosen;
  const std::string face(requested);
  auto it = chosen.find(face);
  if (it != chosen.end()) return it->second;
  std::string use = face;
  if (!font_face_installed(face)) {
    for (const Substitute& s : kSubstitutes) {
      if (_stricmp(s.face, face.c_str()) == 0 && font_face_installed(s.compatible)) use = s.compatible;
    }
  }
  return chosen[face] = use;
}

// Text is drawn this many times larger in each direction and averaged down,
// so that its edges come out smooth whether or not the system's own font
// smoothing is on (Wine draws bitmap-edged glyphs without it).
constexpr int kTextSupersample = 4;

Picture render_text(const ELEMENT_STRING* e, double scale) {
  Picture out;
  // At least one pixel a side, so a box of width 0 still gives a valid surface; width 50 at scale
  // 1.5 gives 75, drawn 300 wide.
  const int w = std::max(1, static_cast<int>(std::lround(e->box_width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(e->box_height * scale)));
  constexpr int k = kTextSupersample;
  DibSurface surface(w * k, h * k);
  if (!surface.ok()) return out;
  HDC dc = surface.dc();
  RECT box{0, 0, w * k, h * k};
  HBRUSH background = CreateSolidBrush(e->background);
  FillRect(dc, &box, background);
  DeleteObject(background);
  // One byte longer than the record's field, so a face name that fills the field is still
  // terminated.
  char requested[sizeof e->font_face + 1] = {};
  std::memcpy(requested, e->font_face, sizeof e->font_face);
  const std::string face = text_font_face(requested);
  // A negative height asks for the character height without internal leading. A box 20 high at
  // scale 1 gives 16, then -64 on the enlarged surface.
  HFONT font = CreateFontA(-static_cast<int>(std::lround(e->box_height * scale * 0.8)) * k, 0, 0, 0, e->font_weight,
                           FALSE, FALSE, FALSE, e->char_set, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, e->foreground);
  SetBkMode(dc, TRANSPARENT);
  const int length = e->text ? static_cast<int>(strnlen(e->text, text_capacity(e))) : 0;
  DrawTextA(dc, e->text ? e->text : "", length, &box, e->format_flags);
  // The font has to leave the device context before it is deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  const uint8_t* px = surface.bits();
  const size_t stride = static_cast<size_t>(w) * k * 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum[3] = {0, 0, 0};
      for (int sy = 0; sy < k; ++sy) {
        const uint8_t* p = px + (static_cast<size_t>(y) * k + sy) * stride + static_cast<size_t>(x) * k * 4;
        for (int sx = 0; sx < k; ++sx, p += 4)
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
      }
      // Half the divisor is added to round to nearest: a sum of 40 over 16 samples gives 3, not 2.
      const auto mean = [&](int c) { return static_cast<uint8_t>((sum[c] + k * k / 2) / (k * k)); };
      const uint8_t b = mean(0), g = mean(1), r = mean(2);
      // Alpha is 0 or 255, nothing between: a mean of pure black is what leaves a black background
      // undrawn.
      out.pixels[static_cast<size_t>(y) * w + x] = Rgba{r, g, b, static_cast<uint8_t>(r || g || b ? 255 : 0)};
    }
  }
  return out;
}

}  // namespace panel
