// Drawing gauges: every element kind drawn from its module's bitmaps the way
// its record means it, in tree order, at any display scale; the gauges of a
// panel's several modules each from its own.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/bitmaps.h"
#include "image/canvas.h"
#include "image/composite.h"
#include "core/panel_host.h"

namespace panel {

class Renderer {
 public:
  explicit Renderer(PanelHost& host);

  // The gauge's extent in design pixels: its top element's bitmap, placed at
  // the top element's position.
  bool design_size(const GAUGEHDR* gauge, int* width, int* height);
  // Displayed pixels per design pixel that give the header's design width.
  double default_scale(const GAUGEHDR* gauge);

  // The most pixels a side of a picture the renderer makes.
  static constexpr int kMaxPictureSide = 16384;
  // The picture's size at a scale; false when a side would be larger than
  // kMaxPictureSide (the sizes it would have are given all the same).
  bool picture_size(const GAUGEHDR* gauge, double scale, int* width, int* height);

  // Draws an installed gauge as the last frame left it.
  Canvas render(GAUGEHDR* gauge, double scale);

  // Bitmap ids that elements named but the module does not carry.
  const std::vector<int>& missing_bitmaps() const { return missing_; }

  // Called when a module is replaced or unloaded while the renderer lives
  // on: the pictures it keeps of gauges (by their records' addresses, which
  // a module loaded later may take) are forgotten.
  void forget_pictures() { grounds_.clear(); }

  // The first module's store: a picture put there stands in for the module's.
  BitmapStore& bitmaps() { return host_.module().bitmaps(); }

 private:
  // One element of each kind, as the last frame left it.
  void draw_element(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_static_image(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_icon(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_slider(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_moving_image(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_sprite(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_needle(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  void draw_string(Canvas& canvas, ELEMENT_HEADER* element, double scale);
  // The bitmaps of the module whose gauge is being drawn (drawing_), and one of them.
  BitmapStore& store();
  const PaddedPicture* bitmap(int id);
  // Makes canvas (width x height) the gauge's top element drawn alone on a
  // clear ground, where it is a plain static image: drawn once for each scale
  // and kept, since nothing of it moves. False, with canvas left as it is,
  // where it cannot be kept.
  bool draw_ground(const GAUGEHDR* gauge, const ELEMENT_HEADER* top, double scale, int width, int height,
                   Canvas* canvas);
  // The moving picture of a sprite or moving image seen through its window,
  // then the window's own markings over it.
  void draw_behind_window(Canvas& canvas, const PaddedPicture& picture, const Affine& map,
                          const ELEMENT_HEADER* element, const PaddedPicture& window, double scale);

  PanelHost& host_;
  // The module of the gauge being measured or drawn: set as each begins.
  HostedModule* drawing_;
  std::vector<int> missing_;
  // A top element as draw_ground drew it, with what it was drawn from.
  struct Ground {
    const ELEMENT_HEADER* top = nullptr;
    const PaddedPicture* picture = nullptr;
    uint64_t version = 0;
    int x = 0, y = 0;
    Canvas canvas;
  };
  std::map<std::pair<const GAUGEHDR*, double>, Ground> grounds_;
};

// The render with every mouse rectangle outlined and labelled with its
// cursor, help id and action: a drawing aid for panel authors.
Canvas outline_mouse_rects(const Canvas& render, const GAUGEHDR* gauge, double scale, int design_width,
                           int design_height);

}  // namespace panel
