// String elements drawn with GDI: the callback's text in the record's font,
// colours and DrawText flags, into the element's box.
#pragma once

#include <string>

#include "gauge_abi.h"
#include "image/canvas.h"

namespace panel {

// Whether GDI has a font family of exactly that name.
bool font_face_installed(const std::string& face);

// The face GDI is asked for in place of a record's face: the face itself
// where the machine has it, else a metric-compatible one that it has (on
// Wine, "Courier New" is Liberation Mono), so that text keeps the width the
// gauge was designed for; the record's face where neither is there.
std::string text_font_face(const char* requested);

// The element's box at the display scale with the text drawn in it, from at
// most the characters its text buffer holds, its edges smoothed (drawn four
// times larger and averaged down). The background colour is left undrawn
// when it is black.
Picture render_text(const ELEMENT_STRING* element, double scale);

}  // namespace panel
