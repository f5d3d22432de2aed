/* "MyFuel": a needle over a dial, its scale uneven (a calibration table),
 * frozen while the fuel gauge fails, with a tooltip of the quantity. */
#include "module.h"

static ELEMENT_NEEDLE fuel_needle;
static ELEMENT_STATIC_IMAGE fuel_face;
static ELEMENT_HEADER* const fuel_face_children[] = {&fuel_needle.header, NULL};
static ELEMENT_HEADER* const fuel_elements[] = {&fuel_face.header};

/* Where each quantity's mark stands on the dial (the needle turns about
 * its position to point at it). */
static NONLINEARITY fuel_table[] = {
    {.x = 20, .y = 88, .value = 0.0},  {.x = 30, .y = 30, .value = 10.0}, {.x = 60, .y = 17, .value = 25.0},
    {.x = 90, .y = 30, .value = 40.0}, {.x = 100, .y = 88, .value = 50.0},
};

/* While the host's fuel gauge failure (key 10) is active the needle stays. */
static const FAILURE_RECORD fuel_failures[] = {{.key = 10, .action = FAILURE_ACTION_FREEZE}, {0, 0, 0}};

/* The needle: the quantity in gallons, held to the dial's 0 to 50. */
static double GAUGE_CALL fuel_needle_cb(ELEMENT_NEEDLE* needle) {
  const double gallons = needle->source.value.d;
  if (gallons < 0.0) return 0.0;
  if (gallons > 50.0) return 50.0;
  return gallons;
}

static ELEMENT_NEEDLE fuel_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE, .bitmap_id = BITMAP_FUEL_NEEDLE, .position_x = 60, .position_y = 60,
               .offset_x = 3, .offset_y = 3, .gauge = &fuel_gauge, .failures = fuel_failures,
               .image_flags = IMAGE_KEYED | IMAGE_SMOOTH},
    .source = {.token = TOKEN_FUEL_QUANTITY},
    .table = fuel_table,
    .table_count = sizeof fuel_table / sizeof fuel_table[0],
    .callback = fuel_needle_cb,
};

static ELEMENT_STATIC_IMAGE fuel_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = BITMAP_FUEL_FACE, .gauge = &fuel_gauge,
               .children = fuel_face_children, .image_flags = IMAGE_KEYED},
};

/* The quantity as the tooltip reads it: a variable of the module's own,
 * refreshed with lookup_var just before it is read (the host refreshes an
 * element's sources for its element's callbacks alone). */
static MODULE_VAR fuel_quantity_var = {.token = TOKEN_FUEL_QUANTITY};

/* The tooltip's one argument: the gallons in the tanks. */
static double GAUGE_CALL fuel_tooltip_gallons(MOUSE_ARG* arg, GAUGEHDR* gauge) {
  (void)arg;
  (void)gauge;
  HOST_SERVICE(LOOKUP_VAR, SLOT_LOOKUP_VAR)(&fuel_quantity_var);
  return fuel_quantity_var.value.d;
}

static const MOUSE_ARG fuel_tooltip_args[] = {{.number_callback = fuel_tooltip_gallons}};

static const MOUSERECT fuel_mouse[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_TOOLTIP, .cursor = CURSOR_NONE, .event_id = 1,
     .action = {.tooltip_format = "Fuel: %1!d! gallons"}, .api_data = fuel_tooltip_args},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END},
};

DEFINE_GAUGE_ROUTINES(fuel, fuel_elements[0])

GAUGEHDR fuel_gauge = {
    .version = GAUGE_HEADER_VERSION,
    .name = "MyFuel",
    .element_list = fuel_elements,
    GAUGE_ROUTINE_FIELDS(fuel),
    .design_width = 120,
    .mouse_rects = fuel_mouse,
};
