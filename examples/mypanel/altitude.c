/* "MyAltitude": the indicated altitude as text in a window. */
#include <windows.h>

#include "module.h"

static ELEMENT_STRING altitude_text;
static ELEMENT_STATIC_IMAGE altitude_face;
static ELEMENT_HEADER* const altitude_face_children[] = {&altitude_text.header, NULL};
static ELEMENT_HEADER* const altitude_elements[] = {&altitude_face.header};

/* The text: whole feet and the unit, or dashes for a value it cannot show. */
static double GAUGE_CALL altitude_text_cb(ELEMENT_STRING* text) {
  const double feet = text->sources[0].value.d;
  if (feet > -100000.0 && feet < 100000.0) {
    wsprintfA(text->text, "%d FT", (int)feet);
  } else {
    lstrcpyA(text->text, "----- FT");
  }
  return feet;
}

static ELEMENT_STRING altitude_text = {
    .header = {.element_type = ELEMENT_TYPE_STRING, .bitmap_id = -1, .position_x = 10, .position_y = 8,
               .gauge = &altitude_gauge, .image_flags = IMAGE_KEYED | IMAGE_BRIGHT},
    .sources = {{.token = TOKEN_INDICATED_ALTITUDE}},
    .box_width = 120,
    .box_height = 24,
    .foreground = 0x0040FF40, /* green: COLORREF is 0x00BBGGRR */
    .background = 0x00141210,
    .highlight = 0x00FFFFFF,
    .font_face = "Courier New",
    .font_weight = 700,
    .char_set = 1,
    .format_flags = 0x25, /* centred on one line */
    .char_count = 10,     /* "-99999 FT" and room to spare */
    .callback = altitude_text_cb,
};

static ELEMENT_STATIC_IMAGE altitude_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = BITMAP_ALTITUDE_FACE, .gauge = &altitude_gauge,
               .children = altitude_face_children, .image_flags = IMAGE_KEYED},
};

/* It answers no clicks: a parent for the whole gauge, its end, the end. */
static const MOUSERECT altitude_mouse[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END},
};

DEFINE_GAUGE_ROUTINES(altitude, altitude_elements[0])

GAUGEHDR altitude_gauge = {
    .version = GAUGE_HEADER_VERSION,
    .name = "MyAltitude",
    .element_list = altitude_elements,
    GAUGE_ROUTINE_FIELDS(altitude),
    .design_width = 140,
    .mouse_rects = altitude_mouse,
};
