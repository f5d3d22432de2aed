/* The records that a panel host and a gauge module exchange: gauge headers,
 * element records, variable bindings, calibration tables, failure lists, mouse
 * rectangles, the module's linkage and import table, and the host service
 * table's slots. Shared, byte for byte, by a module (which declares them as
 * static data) and by the panel host (which reads them and writes its working
 * state into the host fields).
 *
 * Plain C, usable from C99 and C++11 on; gauge_abi_cpp.h adds the C++
 * conveniences. Every record is packed to 4 bytes: 32-bit words throughout,
 * doubles on 4-byte boundaries, no hidden padding. Fields named host_* belong
 * to the host and are zero in the module's data. */
#ifndef GAUGE_ABI_H
#define GAUGE_ABI_H

#include <stddef.h>
#include <stdint.h>

/* Module functions that the host calls. */
#define GAUGE_CALL __stdcall
/* Host services that the module calls. The caller cleans the stack, so a host
 * can answer a slot it does not implement without knowing its arguments. */
#define HOST_CALL __cdecl

/* A named number of the contract: a typed constant in C++, an enumerator (a
 * constant expression for static initializers and case labels) in C. */
#ifdef __cplusplus
#define GAUGE_ABI_CONSTANT(type, name, value) constexpr type name = value;
#else
#define GAUGE_ABI_CONSTANT(type, name, value) enum { name = value };
#endif

/* A layout fact checked when the header is compiled. */
#if defined(__cplusplus)
#define GAUGE_ABI_ASSERT(condition) static_assert(condition, #condition)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define GAUGE_ABI_ASSERT(condition) _Static_assert(condition, #condition)
#else
#define GAUGE_ABI_JOIN2(a, b) a##b
#define GAUGE_ABI_JOIN(a, b) GAUGE_ABI_JOIN2(a, b)
#define GAUGE_ABI_ASSERT(condition) \
  typedef char GAUGE_ABI_JOIN(gauge_abi_assert_, __LINE__)[(condition) ? 1 : -1]
#endif

typedef union VAR_VALUE VAR_VALUE;
typedef struct MODULE_VAR MODULE_VAR;
typedef struct NONLINEARITY NONLINEARITY;
typedef struct FAILURE_RECORD FAILURE_RECORD;
typedef struct IMAGE IMAGE;
typedef struct ELEMENT_HEADER ELEMENT_HEADER;
typedef struct ELEMENT_STATIC_IMAGE ELEMENT_STATIC_IMAGE;
typedef struct ELEMENT_NEEDLE ELEMENT_NEEDLE;
typedef struct ELEMENT_STRING ELEMENT_STRING;
typedef struct ELEMENT_SLIDER ELEMENT_SLIDER;
typedef struct ELEMENT_ICON ELEMENT_ICON;
typedef struct ELEMENT_MOVING_IMAGE ELEMENT_MOVING_IMAGE;
typedef struct ELEMENT_SPRITE ELEMENT_SPRITE;
typedef union MOUSE_ACTION MOUSE_ACTION;
typedef struct MOUSERECT MOUSERECT;
typedef struct MOUSE_ARG MOUSE_ARG;
typedef struct MOUSE_CLICK MOUSE_CLICK;
typedef struct GAUGEHDR GAUGEHDR;
typedef struct LINKAGE_HEAD LINKAGE_HEAD;
typedef struct PANEL_SERVICES PANEL_SERVICES;
typedef struct IMPORT_TABLE IMPORT_TABLE;

#pragma pack(push, 4)

/* --- The three calling conventions -------------------------------------------- */

/* Value callbacks: the element's record in, the value the host uses out. */
typedef double(GAUGE_CALL* NEEDLE_CALLBACK)(ELEMENT_NEEDLE*);
typedef double(GAUGE_CALL* STRING_CALLBACK)(ELEMENT_STRING*);
typedef double(GAUGE_CALL* SLIDER_CALLBACK)(ELEMENT_SLIDER*);
typedef double(GAUGE_CALL* ICON_CALLBACK)(ELEMENT_ICON*);
typedef double(GAUGE_CALL* MOVING_IMAGE_CALLBACK)(ELEMENT_MOVING_IMAGE*);
typedef double(GAUGE_CALL* SPRITE_CALLBACK)(ELEMENT_SPRITE*);

/* Mouse function: the click record and the click's mouse flags; a truth value. */
typedef int32_t(GAUGE_CALL* MOUSE_FUNCTION)(MOUSE_CLICK*, uint32_t mouse_flags);

/* Gauge callback: the gauge header, a service id and an extra value. */
typedef void(GAUGE_CALL* GAUGE_CALLBACK)(GAUGEHDR*, int32_t service_id, uint32_t extra);

/* The standard routines and the module's entry points. */
typedef void(GAUGE_CALL* GAUGE_ROUTINE)(void);
typedef void(GAUGE_CALL* GAUGE_ROUTINE_VALUE)(uint32_t);
typedef void(GAUGE_CALL* MODULE_ENTRY)(void);

/* Tooltip argument callbacks. */
typedef double(GAUGE_CALL* TOOLTIP_NUMBER_CALLBACK)(MOUSE_ARG*, GAUGEHDR*);
typedef const char*(GAUGE_CALL* TOOLTIP_TEXT_CALLBACK)(MOUSE_ARG*, GAUGEHDR*);

/* Gauge callback service ids the module acts on. */
GAUGE_ABI_CONSTANT(int32_t, PANEL_SERVICE_PRE_UPDATE, 6)
GAUGE_ABI_CONSTANT(int32_t, PANEL_SERVICE_PRE_DRAW, 10)

/* --- Variables ------------------------------------------------------------------ */

/* The current and previous value of a variable: a double, or for an */
/* integer-valued token an integer in the first bytes. */
union VAR_VALUE {
  double d;
  int32_t i32;
  uint32_t u32;
  uint16_t u16;
  uint8_t bytes[8];
};
GAUGE_ABI_ASSERT(sizeof(VAR_VALUE) == 8);

/* A binding to one host variable. */
struct MODULE_VAR {
  uint32_t token;      /* the host's id of the variable; 0 for no source */
  void* value_ptr;     /* host: after initialize_var_by_name, the named record */
  uint32_t value_type; /* host: VAR_TYPE_* of the current value */
  uint32_t host_flags; /* host: bit 0 set once the host has refreshed it */
  VAR_VALUE value;     /* host: the current value */
  VAR_VALUE previous;  /* host: the value before the last refresh */
};
GAUGE_ABI_ASSERT(offsetof(MODULE_VAR, token) == 0);
GAUGE_ABI_ASSERT(offsetof(MODULE_VAR, value_ptr) == 4);
GAUGE_ABI_ASSERT(offsetof(MODULE_VAR, value_type) == 8);
GAUGE_ABI_ASSERT(offsetof(MODULE_VAR, value) == 16);
GAUGE_ABI_ASSERT(offsetof(MODULE_VAR, previous) == 24);
GAUGE_ABI_ASSERT(sizeof(MODULE_VAR) == 32);

/* How the host stores a variable's value (MODULE_VAR::value_type). */
GAUGE_ABI_CONSTANT(uint32_t, VAR_TYPE_DOUBLE, 0)
GAUGE_ABI_CONSTANT(uint32_t, VAR_TYPE_INT32, 1)
GAUGE_ABI_CONSTANT(uint32_t, VAR_TYPE_INT16, 2)

/* --- Calibration points and failure lists ---------------------------------------- */

/* One calibration point of a needle. */
struct NONLINEARITY {
  int32_t x, y;       /* design pixels on the gauge face */
  double value;       /* the needle value at this point */
  double host_angle;  /* host: degrees clockwise from +x, seen from the needle's position */
};
GAUGE_ABI_ASSERT(offsetof(NONLINEARITY, value) == 8);
GAUGE_ABI_ASSERT(offsetof(NONLINEARITY, host_angle) == 16);
GAUGE_ABI_ASSERT(sizeof(NONLINEARITY) == 24);

GAUGE_ABI_CONSTANT(uint32_t, FAILURE_ACTION_NONE, 0)
GAUGE_ABI_CONSTANT(uint32_t, FAILURE_ACTION_FREEZE, 1)
GAUGE_ABI_CONSTANT(uint32_t, FAILURE_ACTION_ZERO, 2)
GAUGE_ABI_CONSTANT(uint32_t, FAILURE_ACTION_NOT_DRAWN, 3)

/* One entry of a failure list; a list ends with an all-zero record. */
struct FAILURE_RECORD {
  uint32_t key;
  uint32_t action;
  uint32_t reserved;
};
GAUGE_ABI_ASSERT(sizeof(FAILURE_RECORD) == 12);

/* --- Elements --------------------------------------------------------------------- */

GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_STATIC_IMAGE, 0)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_NEEDLE, 1)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_STRING, 2)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_SLIDER, 3)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_ICON, 4)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_MOVING_IMAGE, 5)
GAUGE_ABI_CONSTANT(uint32_t, ELEMENT_TYPE_SPRITE, 6)

/* Image flags. */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_KEYED, 0x1)             /* host draw flag */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_OVERLAY, 0x2)           /* host draw flag */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_BRIGHT, 0x4)            /* host draw flag */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_FACE, 0x10)             /* host draw flag */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_DRAWING_SURFACE, 0x20)  /* host gives a surface and a device context */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_SMOOTH, 0x80)           /* host draw flag */
GAUGE_ABI_CONSTANT(uint32_t, IMAGE_RADIO, 0x4000)          /* host draw flag */
/* Cleared by the module after drawing a surface (past the range of a C enumerator). */
#ifdef __cplusplus
constexpr uint32_t IMAGE_SURFACE_DIRTY = 0x80000000u;
#else
#define IMAGE_SURFACE_DIRTY 0x80000000u
#endif

/* The host's picture of a drawing surface. */
struct IMAGE {
  uint32_t format;  /* host: pixel format (32-bit BGRX) */
  int32_t width;    /* pixels */
  int32_t height;   /* pixels */
  int32_t pitch;    /* host: bytes per row */
  void* bits;       /* host: first row, top-down */
};
GAUGE_ABI_ASSERT(offsetof(IMAGE, width) == 4);
GAUGE_ABI_ASSERT(offsetof(IMAGE, height) == 8);

/* The fields that every element kind begins with. */
struct ELEMENT_HEADER {
  uint32_t element_type;           /* ELEMENT_TYPE_* */
  int32_t bitmap_id;               /* resource id; -1 for a string */
  int32_t position_x, position_y;  /* design pixels from the gauge's top-left corner */
  void* host_image;                /* host: the decoded bitmap it draws */
  uint32_t host_state;             /* host: HOST_ELEMENT_* bits */
  int32_t offset_x, offset_y;      /* needle pivot, sprite texture centre, else 0 */
  GAUGEHDR* gauge;                 /* the element's own gauge */
  ELEMENT_HEADER* host_parent;     /* host: the element this one is drawn on */
  ELEMENT_HEADER* const* children; /* null-terminated, or null */
  const FAILURE_RECORD* failures;  /* zero-terminated, or null */
  uint32_t image_flags;            /* IMAGE_* */
  uint32_t special_flags;          /* special instrumentation, 0 */
  uint32_t reserved;
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, element_type) == 0);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, bitmap_id) == 4);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, position_x) == 8);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, position_y) == 12);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, offset_x) == 24);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, offset_y) == 28);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, gauge) == 32);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, children) == 40);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, failures) == 44);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, image_flags) == 48);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_HEADER, special_flags) == 52);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_HEADER) == 60);

/* ELEMENT_HEADER::host_state bits. */
GAUGE_ABI_CONSTANT(uint32_t, HOST_ELEMENT_UPDATED, 0x1)  /* values computed at least once */
GAUGE_ABI_CONSTANT(uint32_t, HOST_ELEMENT_HIDDEN, 0x2)   /* a failure keeps it from being drawn */

struct ELEMENT_STATIC_IMAGE {
  ELEMENT_HEADER header;
  IMAGE* surface;           /* host: the drawing surface's image (flag 0x20) */
  void* host_dib_bits;      /* host: pixels of the surface's DIB section */
  void* host_dib_section;   /* host: the surface's bitmap handle */
  void* host_old_bitmap;    /* host: the bitmap the device context held before */
  uint32_t host_reserved;
  void* device_context;     /* host: the surface's device context (flag 0x20) */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_STATIC_IMAGE, surface) == sizeof(ELEMENT_HEADER));
GAUGE_ABI_ASSERT(offsetof(ELEMENT_STATIC_IMAGE, device_context) == sizeof(ELEMENT_HEADER) + 5 * 4);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_STATIC_IMAGE) == 84);

struct ELEMENT_NEEDLE {
  ELEMENT_HEADER header;
  MODULE_VAR source;
  NONLINEARITY* table;          /* calibration points, or null */
  uint32_t table_count;
  int32_t max_degrees_per_tick; /* 0: turn at once */
  NEEDLE_CALLBACK callback;     /* or null */
  double host_value;            /* host: the needle value of the last update */
  double host_angle;            /* host: the angle drawn, degrees clockwise from the bitmap's +x */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_NEEDLE, source) == 60);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_NEEDLE) == 124);

struct ELEMENT_STRING {
  ELEMENT_HEADER header;
  MODULE_VAR sources[3];
  char* text;                   /* host: the buffer the callback writes into */
  int32_t box_width, box_height;
  uint32_t foreground, background, highlight;  /* COLORREF 0x00BBGGRR */
  char font_face[32];
  int32_t font_weight;
  uint32_t char_set;
  uint32_t format_flags;        /* DrawText flags */
  uint32_t char_count;
  STRING_CALLBACK callback;
  double host_value;            /* host: the callback's last result */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_STRING, sources) == 60);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_STRING, text) == 156);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_STRING, font_face) == 180);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_STRING) == 240);

struct ELEMENT_SLIDER {
  ELEMENT_HEADER header;
  MODULE_VAR x_source;
  double x_scale;
  MODULE_VAR y_source;
  double y_scale;
  SLIDER_CALLBACK x_callback;   /* or null */
  SLIDER_CALLBACK y_callback;   /* or null */
  double host_x, host_y;        /* host: the axis values of the last update */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_SLIDER, x_scale) == 92);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_SLIDER, y_source) == 100);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_SLIDER) == 164);

struct ELEMENT_ICON {
  ELEMENT_HEADER header;
  MODULE_VAR source;
  uint32_t switch_type;         /* 0 */
  uint32_t switch_word;         /* host-defined; 3 on the fuel selector */
  int32_t picture_count;        /* images id .. id + count - 1 */
  double scale;                 /* 0 */
  double offset;                /* 0 */
  ICON_CALLBACK callback;       /* or null */
  int32_t host_index;           /* host: the image index of the last update */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_ICON, switch_word) == sizeof(ELEMENT_HEADER) + sizeof(MODULE_VAR) + 4);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_ICON) == 128);

struct ELEMENT_MOVING_IMAGE {
  ELEMENT_HEADER header;
  MODULE_VAR x_source;
  double x_min, x_max;
  MODULE_VAR y_source;
  double y_min, y_max;
  MOVING_IMAGE_CALLBACK x_callback;
  MOVING_IMAGE_CALLBACK y_callback;
  double host_x, host_y;        /* host: the axis values of the last update */
};
GAUGE_ABI_ASSERT(sizeof(ELEMENT_MOVING_IMAGE) == 180);

struct ELEMENT_SPRITE {
  ELEMENT_HEADER header;
  MODULE_VAR x_source;
  double x_scale;
  MODULE_VAR y_source;
  double y_scale;
  MODULE_VAR rotation_source;
  double rotation_scale;
  float texture_scale_x, texture_scale_y;
  SPRITE_CALLBACK x_callback;
  SPRITE_CALLBACK y_callback;
  SPRITE_CALLBACK rotation_callback;
  double host_x, host_y, host_rotation;  /* host: the axis values of the last update */
};
GAUGE_ABI_ASSERT(offsetof(ELEMENT_SPRITE, rotation_source) == 140);
GAUGE_ABI_ASSERT(offsetof(ELEMENT_SPRITE, texture_scale_x) == 180);
GAUGE_ABI_ASSERT(sizeof(ELEMENT_SPRITE) == 224);

/* --- Mouse rectangles ----------------------------------------------------------------- */

GAUGE_ABI_CONSTANT(uint32_t, MOUSE_RECT_END, 0)
GAUGE_ABI_CONSTANT(uint32_t, MOUSE_RECT_PARENT, 1)
GAUGE_ABI_CONSTANT(uint32_t, MOUSE_RECT_CHILD, 2)
GAUGE_ABI_CONSTANT(uint32_t, MOUSE_RECT_PARENT_END, 3)
GAUGE_ABI_CONSTANT(uint32_t, MOUSE_RECT_TOOLTIP, 4)

GAUGE_ABI_CONSTANT(int32_t, CURSOR_NONE, -1)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_UP_ARROW, 1)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_DOWN_ARROW, 2)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_LEFT_ARROW, 3)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_RIGHT_ARROW, 4)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_HAND, 5)
GAUGE_ABI_CONSTANT(int32_t, CURSOR_GRAB, 7)

GAUGE_ABI_CONSTANT(uint32_t, MOUSE_LEFT_SINGLE, 0x20000000)
GAUGE_ABI_CONSTANT(uint32_t, MOUSE_REPEAT, 0x00200000)

/* The function word of a mouse rectangle: a child's function, or a tooltip's format. */
union MOUSE_ACTION {
  MOUSE_FUNCTION function;
  const char* tooltip_format;
};

struct MOUSERECT {
  uint32_t type;                 /* MOUSE_RECT_* */
  int32_t x, y, width, height;   /* design pixels, relative to the enclosing parent */
  int32_t cursor;                /* CURSOR_* */
  uint32_t help_id;              /* 0 for none */
  uint32_t mouse_flags;          /* MOUSE_*; 0 on records that answer nothing */
  uint32_t event_id;             /* child: event sent by the host; tooltip: argument count */
  MOUSE_ACTION action;           /* child: function called; tooltip: format text */
  const MOUSE_ARG* api_data;     /* tooltip: the argument table */
};
GAUGE_ABI_ASSERT(offsetof(MOUSERECT, cursor) == 20);
GAUGE_ABI_ASSERT(offsetof(MOUSERECT, event_id) == 32);
GAUGE_ABI_ASSERT(offsetof(MOUSERECT, action) == 36);
GAUGE_ABI_ASSERT(offsetof(MOUSERECT, api_data) == 40);
GAUGE_ABI_ASSERT(sizeof(MOUSERECT) == 44);

/* One tooltip argument: all zero but the callback slot it uses. */
struct MOUSE_ARG {
  uint32_t host_words[15];
  TOOLTIP_NUMBER_CALLBACK number_callback;
  uint32_t host_word;
  TOOLTIP_TEXT_CALLBACK text_callback;
};
GAUGE_ABI_ASSERT(offsetof(MOUSE_ARG, number_callback) == 60);
GAUGE_ABI_ASSERT(offsetof(MOUSE_ARG, text_callback) == 68);
GAUGE_ABI_ASSERT(sizeof(MOUSE_ARG) == 72);

/* What the host hands a mouse function. */
struct MOUSE_CLICK {
  int32_t x, y;      /* displayed pixels relative to the rectangle's top-left corner */
  GAUGEHDR* gauge;   /* the clicked gauge */
};
GAUGE_ABI_ASSERT(sizeof(MOUSE_CLICK) == 12);

/* --- Gauge header ------------------------------------------------------------------------ */

GAUGE_ABI_CONSTANT(uint32_t, GAUGE_HEADER_VERSION, 800)

struct GAUGEHDR {
  uint32_t version;                     /* 800 */
  const char* name;
  ELEMENT_HEADER* const* element_list;  /* exactly one entry: the top element */
  GAUGE_ROUTINE query;
  GAUGE_ROUTINE_VALUE install;
  GAUGE_ROUTINE initialize;
  GAUGE_ROUTINE update;
  GAUGE_ROUTINE_VALUE generate;
  GAUGE_ROUTINE draw;
  GAUGE_ROUTINE kill;
  uint32_t reserved;
  uint32_t design_width;                /* displayed width at scale 1, design pixels */
  uint32_t word_48;
  float display_scale_x;                /* host: displayed pixels per design pixel */
  float display_scale_y;                /* host */
  uint32_t host_words[5];               /* host: [0] installed, [1] frame count */
  const MOUSERECT* mouse_rects;
  GAUGE_CALLBACK callback;              /* or null */
  uint32_t user_data;                   /* 0 */
  uint32_t host_position_x;             /* host: where the gauge stands on the panel */
  uint32_t host_position_y;             /* host */
};
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, name) == 4);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, element_list) == 8);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, query) == 12);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, kill) == 36);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, reserved) == 40);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, design_width) == 44);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, display_scale_x) == 52);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, display_scale_y) == 56);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, host_words) == 60);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, mouse_rects) == 80);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, callback) == 84);
GAUGE_ABI_ASSERT(offsetof(GAUGEHDR, user_data) == 88);
GAUGE_ABI_ASSERT(sizeof(GAUGEHDR) == 100);

/* --- Linkage and import table ---------------------------------------------------------------- */

GAUGE_ABI_CONSTANT(uint32_t, LINKAGE_VERSION, 0x900)

/* The fields a linkage record begins with. The gauge table follows them in
 * the record itself (not a pointer to it): a pointer to each gauge header the
 * module has, in the module's order, then a null pointer. */
#define LINKAGE_FIELDS          \
  uint32_t module_id;           \
  MODULE_ENTRY module_init;     \
  MODULE_ENTRY module_deinit;   \
  uint32_t flags;               \
  uint32_t priority;            \
  uint32_t version; /* LINKAGE_VERSION */

/* A linkage record's fixed head, as the host reads it before the table. */
struct LINKAGE_HEAD {
  LINKAGE_FIELDS
};
GAUGE_ABI_ASSERT(offsetof(LINKAGE_HEAD, module_init) == 4);
GAUGE_ABI_ASSERT(offsetof(LINKAGE_HEAD, version) == 20);
GAUGE_ABI_ASSERT(sizeof(LINKAGE_HEAD) == 24);

/* The type of a linkage record with a table of `count` gauges and its null
 * end, for a module's own Linkage:
 *   GAUGE_LINKAGE(2) Linkage = {.module_id = 1, ..., .gauges = {&a, &b, NULL}}; */
#define GAUGE_LINKAGE(count) \
  struct {                   \
    LINKAGE_FIELDS           \
    GAUGEHDR* gauges[(count) + 1]; \
  }

GAUGE_ABI_CONSTANT(uint32_t, HOST_SERVICE_TABLE_ID, 0xF)

/* A generic entry of the host service table; each slot is cast to its own type. */
typedef void(HOST_CALL* HOST_ENTRY)(void);
GAUGE_ABI_CONSTANT(uint32_t, HOST_SERVICE_SLOTS, 48)

/* The host's table of entry points, addressed by slot number. */
struct PANEL_SERVICES {
  HOST_ENTRY slot[HOST_SERVICE_SLOTS];
};

/* The module's import table: one (id, pointer) entry and the (0, null) end. */
struct IMPORT_TABLE {
  uint32_t services_id;        /* 0xF */
  PANEL_SERVICES* services;    /* written by the host */
  uint32_t end_id;             /* 0 */
  void* end_ptr;               /* null */
};
GAUGE_ABI_ASSERT(sizeof(IMPORT_TABLE) == 16);

/* Slots of the host service table. */
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_QUERY, 24)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_INSTALL, 25)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_INITIALIZE, 26)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_UPDATE, 27)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_GENERATE, 28)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_PLOT, 29)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_ELEMENT_LIST_KILL, 31)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_PANEL_WINDOW_TOGGLE, 35)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_TRIGGER_KEY_EVENT, 36)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_INITIALIZE_VAR_BY_NAME, 39)
GAUGE_ABI_CONSTANT(uint32_t, SLOT_LOOKUP_VAR, 40)

/* The signature of each slot the module calls. */
typedef void(HOST_CALL* ELEMENT_LIST_SERVICE)(ELEMENT_HEADER*);
typedef void(HOST_CALL* ELEMENT_LIST_SERVICE_VALUE)(ELEMENT_HEADER*, uint32_t);
typedef int32_t(HOST_CALL* PANEL_WINDOW_TOGGLE)(uint32_t window_id);
typedef void(HOST_CALL* TRIGGER_KEY_EVENT)(uint32_t event_id, int32_t value);
typedef void(HOST_CALL* INITIALIZE_VAR_BY_NAME)(MODULE_VAR*, const char* name);
typedef void(HOST_CALL* LOOKUP_VAR)(MODULE_VAR*);

#pragma pack(pop)

#endif /* GAUGE_ABI_H */
