// A picture compared with a kept one within a tolerance: how far each
// channel of a pixel may differ, and how many pixels may differ further.
// compare, a scenario's picture steps with a kept picture and the report
// all judge by this one rule.
#pragma once

#include <string>

#include "image/canvas.h"

namespace panel {

struct PictureTolerance {
  int channel = 0;   // the largest difference of a channel (0 to 255) that counts as the same
  int pixels = 0;    // how many pixels may differ by more and the pictures still pass
};

struct PictureComparison {
  bool same_size = true;
  long differing = 0;     // pixels with a channel further off than the tolerance
  long changed = 0;       // pixels that differ at all
  int largest = 0;        // the largest difference of a channel
  int largest_x = 0, largest_y = 0;  // where
  bool passed = true;     // same size, and no more differing pixels than allowed
  // The actual picture faded to grey, the pixels that differ at all in
  // amber and those past the tolerance in red; both sizes' union, where
  // the pictures' sizes differ, with what only one covers in red.
  Canvas difference;
};

// Called once per comparison: kept is the reference, actual the new picture.
PictureComparison compare_pictures(const Canvas& kept, const Canvas& actual, PictureTolerance tolerance);

// The comparison in a line: "the same", "3 pixels differ by more than 0
// (the largest by 41 at (12, 80))", "300 x 200, the kept picture 300 x 201".
std::string describe(const PictureComparison& comparison, const Canvas& kept, const Canvas& actual,
                     PictureTolerance tolerance);

// Writes a picture as the kept one at path, its folder made if missing;
// false with why in error. Called where kept pictures are rewritten on
// purpose (--update).
bool keep_picture(const Canvas& picture, const std::string& path, std::string* error);

// Where the difference picture of the picture at path goes: its name with
// ".difference.png" in place of ".png".
std::string difference_path(const std::string& path);

// Reads a PNG file (any of the forms PNG allows) into a canvas; false, with
// why in error, for a file that cannot be read or is no PNG.
bool read_png_file(const std::string& path, Canvas* out, std::string* error);
// Reads a PNG or a BMP file (8, 24 or 32 bits a pixel, as an aircraft's
// panel pictures are) into a canvas; false, with why in error.
bool read_picture_file(const std::string& path, Canvas* out, std::string* error);

}  // namespace panel
