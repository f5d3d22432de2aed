/* "MyAutopilot": a knob that switches the autopilot (the module sends the
 * event) and a lamp lit while it is engaged. */
#include "module.h"

/* These three are tentative definitions, which C lets the initialised ones below complete; the
   lists need the records' addresses before their contents are written. */
static ELEMENT_STATIC_IMAGE autopilot_knob;
static ELEMENT_ICON autopilot_lamp;
static ELEMENT_STATIC_IMAGE autopilot_face;
/* Drawn as parts of the face, whose header points here; the null ends the list, so a new child
   goes before it. */
static ELEMENT_HEADER* const autopilot_face_children[] = {&autopilot_knob.header, &autopilot_lamp.header, NULL};
static ELEMENT_HEADER* const autopilot_elements[] = {&autopilot_face.header};

/* The lamp: image 1 (lit) while the autopilot is engaged, else image 0. */
static double GAUGE_CALL autopilot_lamp_cb(ELEMENT_ICON* lamp) { return lamp->source.value.d == 1.0 ? 1.0 : 0.0; }

static ELEMENT_STATIC_IMAGE autopilot_knob = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = BITMAP_AUTOPILOT_KNOB, .position_x = 12,
               .position_y = 20, .gauge = &autopilot_gauge, .image_flags = IMAGE_KEYED},
};

/* The two pictures match the callback's only results, 0 and 1. */
static ELEMENT_ICON autopilot_lamp = {
    .header = {.element_type = ELEMENT_TYPE_ICON, .bitmap_id = BITMAP_AUTOPILOT_LAMP, .position_x = 88,
               .position_y = 30, .gauge = &autopilot_gauge, .image_flags = IMAGE_KEYED},
    .source = {.token = TOKEN_AUTOPILOT_ENGAGED},
    .picture_count = 2,
    .callback = autopilot_lamp_cb,
};

static ELEMENT_STATIC_IMAGE autopilot_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = BITMAP_AUTOPILOT_FACE, .gauge = &autopilot_gauge,
               .children = autopilot_face_children, .image_flags = IMAGE_KEYED},
};

/* A click on the knob: the module sends the autopilot switch event. */
static int32_t GAUGE_CALL autopilot_knob_click(MOUSE_CLICK* click, uint32_t mouse_flags) {
  (void)click;
  (void)mouse_flags;
  /* The click changes nothing in the module itself: the lamp follows the host's engaged token, not
     the click. */
  HOST_SERVICE(TRIGGER_KEY_EVENT, SLOT_TRIGGER_KEY_EVENT)(EVENT_AUTOPILOT_SWITCH, 0);
  return 0;
}

/* The child row stands between its parent's start and end rows. Its area, x 12 to 48 and y 20 to
   56, starts at the knob's position, so move both together; the lamp at x 88 lies outside it. */
static const MOUSERECT autopilot_mouse[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_CHILD, .x = 12, .y = 20, .width = 36, .height = 36, .cursor = CURSOR_HAND,
     .mouse_flags = MOUSE_LEFT_SINGLE, .action = {.function = autopilot_knob_click}},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END},
};

/* Must precede the header below, whose routine fields name the functions defined here. */
DEFINE_GAUGE_ROUTINES(autopilot, autopilot_elements[0])

GAUGEHDR autopilot_gauge = {
    .version = GAUGE_HEADER_VERSION,
    .name = "MyAutopilot",
    .element_list = autopilot_elements,
    GAUGE_ROUTINE_FIELDS(autopilot),
    .design_width = 120,
    .mouse_rects = autopilot_mouse,
};
