// "Attitude": the attitude indicator. A horizon card that moves with the
// pitch (token::pitch) and turns with the bank (token::bank), a bank ring that turns
// with it, both seen through the case.
//
//   case (4096, attitude_failures)
//   └── horizon card (4352, sprite: token::pitch, token::bank)
//       └── bank ring (4608, sprite: token::bank)
#include "attitude_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::attitude;

// Called by the host each update with the horizon card; limits the pitch
// the card shows to 43 either way.
double GAUGE_CALL attitude_pitch_cb(ELEMENT_SPRITE* card) {
  // Pitch is listed as a double in the token table, hence value.d. The card's y_source supplies
  // it, so the callback looks nothing up itself.
  const double v = card->y_source.value.d;
  // The limit applies to the pitch itself, not to pixels; y_scale is a separate field of the card.
  // A pitch of 50 gives 43, -60 gives -43 and 12.5 passes unchanged.
  if (v > geo::kPitchLimit) return geo::kPitchLimit;
  if (-geo::kPitchLimit > v) return -geo::kPitchLimit;
  return v;
}

// Shared by the case, the card and the ring. The row with key 0 ends the list, so a new failure
// goes before it.
constinit const FAILURE_RECORD attitude_failures[] = {
    {.key = failure::attitude_indicator, .action = FAILURE_ACTION_NONE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

// Elements are defined from the innermost outwards, because each child list needs the address of
// an element already declared. The ring follows bank alone: its x and y sources are token 0 with
// scale 0. The scale of -1 turns a bank of 20, left wing down, into -20.
constinit ELEMENT_SPRITE attitude_bank_ring = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 4608,
               .position_x = geo::kRingWindow.x,
               .position_y = geo::kRingWindow.y,
               .offset_x = geo::kDialCentre.x,
               .offset_y = geo::kDialCentre.y,
               .gauge = &attitude_gauge,
               .children = nullptr,
               .failures = attitude_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = 0},
    .y_scale = 0.0,
    .rotation_source = {.token = token::bank},
    .rotation_scale = -1.0,
    .texture_scale_x = geo::kRingTextureScale,
    .texture_scale_y = geo::kRingTextureScale,
    .x_callback = nullptr,
    .y_callback = nullptr,
    .rotation_callback = nullptr,
};

// Child lists carry no count and end with a null pointer.
constinit ELEMENT_HEADER* const attitude_card_children[] = {&attitude_bank_ring.header, nullptr};

// Has the same rotation source, scale and dial centre as the ring, which keeps the two turning
// together; change them in both. Only the card also shifts with pitch, through its y source and
// callback.
constinit ELEMENT_SPRITE attitude_horizon_card = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 4352,
               .position_x = geo::kCardWindow.x,
               .position_y = geo::kCardWindow.y,
               .offset_x = geo::kDialCentre.x,
               .offset_y = geo::kDialCentre.y,
               .gauge = &attitude_gauge,
               .children = attitude_card_children,
               .failures = attitude_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = token::pitch},
    .y_scale = geo::kPixelsPerPitch,
    .rotation_source = {.token = token::bank},
    .rotation_scale = -1.0,
    .texture_scale_x = geo::kCardTextureScale,
    .texture_scale_y = geo::kCardTextureScale,
    .x_callback = nullptr,
    .y_callback = attitude_pitch_cb,
    .rotation_callback = nullptr,
};

constinit ELEMENT_HEADER* const attitude_case_children[] = {&attitude_horizon_card.header, nullptr};

// The root of the drawing tree: the card and ring are reached only through its children.
constinit ELEMENT_STATIC_IMAGE attitude_case = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 4096,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &attitude_gauge,
               .children = attitude_case_children,
               .failures = attitude_failures,
               .image_flags = IMAGE_KEYED},
};

// Lists the root alone and, unlike the child lists, has no null at its end.
constinit ELEMENT_HEADER* const attitude_elements[] = {&attitude_case.header};

// The one region holds no event or call, so a click on this instrument triggers nothing here. Each
// mouse_parent needs its mouse_parent_end before the list ends.
constinit const MOUSERECT attitude_mouse_rects[] = {
    mouse_parent(0xab0d),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

// The elements hold this header's address and it holds theirs; constinit settles that circle
// before any code runs. The final null means no gauge callback, as the sprites' sources and
// attitude_pitch_cb do all the work.
constinit GAUGEHDR attitude_gauge =
    gauge_header(gauge::attitude, "Attitude", attitude_elements, attitude_mouse_rects, nullptr);
