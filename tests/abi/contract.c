/* A small gauge declared in plain C against the contract header: the build
 * compiles it as C99 and as C11 (strict, every warning an error), so a C
 * module's author can include gauge_abi.h as it is. */
#include "gauge_abi.h"

static double GAUGE_CALL needle_value(ELEMENT_NEEDLE* needle) { return needle->source.value.d * 2.0; }

static int32_t GAUGE_CALL knob_click(MOUSE_CLICK* click, uint32_t mouse_flags) {
  (void)click;
  return mouse_flags == MOUSE_LEFT_SINGLE;
}

static void GAUGE_CALL routine(void) {}
static void GAUGE_CALL routine_value(uint32_t value) { (void)value; }

extern GAUGEHDR c_gauge;

static NONLINEARITY needle_table[] = {
    {.x = 10, .y = 50, .value = 0.0},
    {.x = 90, .y = 50, .value = 100.0},
};

static ELEMENT_NEEDLE needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE, .bitmap_id = 2, .position_x = 50, .position_y = 50,
               .offset_x = 4, .offset_y = 4, .gauge = &c_gauge, .image_flags = IMAGE_KEYED | IMAGE_OVERLAY},
    .source = {.token = 74},
    .table = needle_table,
    .table_count = sizeof needle_table / sizeof needle_table[0],
    .callback = needle_value,
};

static ELEMENT_HEADER* const face_children[] = {&needle.header, NULL};

static ELEMENT_STATIC_IMAGE face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1, .gauge = &c_gauge,
               .children = face_children, .image_flags = IMAGE_KEYED},
};

static ELEMENT_HEADER* const top_element[] = {&face.header};

static const MOUSERECT mouse_list[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_CHILD, .x = 10, .y = 10, .width = 20, .height = 20, .cursor = CURSOR_HAND,
     .mouse_flags = MOUSE_LEFT_SINGLE, .action = {.function = knob_click}},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END},
};

GAUGEHDR c_gauge = {
    .version = GAUGE_HEADER_VERSION, .name = "CGauge", .element_list = top_element,
    .query = routine, .install = routine_value, .initialize = routine, .update = routine,
    .generate = routine_value, .draw = routine, .kill = routine,
    .design_width = 100, .mouse_rects = mouse_list,
};

IMPORT_TABLE c_imports = {.services_id = HOST_SERVICE_TABLE_ID};

const GAUGE_LINKAGE(1) c_linkage = {
    .module_id = 1, .version = LINKAGE_VERSION, .gauges = {&c_gauge, NULL},
};

GAUGE_ABI_ASSERT(sizeof c_linkage == sizeof(LINKAGE_HEAD) + 2 * sizeof(GAUGEHDR*));
GAUGE_ABI_ASSERT(IMAGE_SURFACE_DIRTY == 0x80000000u);

/* A host service called through its slot, as a C module calls the host. */
void c_lookup(MODULE_VAR* variable) {
  ((LOOKUP_VAR)c_imports.services->slot[SLOT_LOOKUP_VAR])(variable);
}

/* The constants are constant expressions: case labels. */
int c_is_parent(const MOUSERECT* rect) {
  switch (rect->type) {
    case MOUSE_RECT_PARENT: return 1;
    default: return 0;
  }
}
