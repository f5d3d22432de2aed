// "Control_Surfaces": four control positions, each a pointer sliding along a
// scale: the trim column at the left (token::elevator_trim), and at the
// right, in the shape of a capital I, a top bar (token::aileron_position), a
// middle bar (token::elevator_position) and a bottom bar
// (token::rudder_position). Pure data: the host moves each pointer by value
// times scale.
//
//   control_surfaces_face        static image 4864 at (0, 0)
//   ├── control_surfaces_trim    slider 5120 at (20, 44), y: elevator trim x -100
//   ├── control_surfaces_top     slider 5376 at (95, 6), x: aileron x 100
//   ├── control_surfaces_middle  slider 5632 at (98, 46), y: elevator x -70
//   └── control_surfaces_bottom  slider 5888 at (94, 83), x: rudder x 80
#include "control_surfaces_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::control_surfaces;

// A pointer that slides along one axis of its geometry, moved by the token.
constexpr ELEMENT_SLIDER control_surfaces_pointer(int32_t bitmap_id, const geo::Slider& s, uint32_t token) {
  return ELEMENT_SLIDER{
      .header = {.element_type = ELEMENT_TYPE_SLIDER,
                 .bitmap_id = bitmap_id,
                 .position_x = s.rest.x,
                 .position_y = s.rest.y,
                 .offset_x = 0,
                 .offset_y = 0,
                 .gauge = &control_surfaces_gauge,
                 .children = nullptr,
                 .failures = nullptr,
                 .image_flags = IMAGE_OVERLAY | IMAGE_KEYED},
      .x_source = {.token = s.along_x ? token : 0},
      .x_scale = s.along_x ? s.scale : 0.0,
      .y_source = {.token = s.along_x ? 0 : token},
      .y_scale = s.along_x ? 0.0 : s.scale,
      .x_callback = nullptr,
      .y_callback = nullptr,
  };
}

constinit ELEMENT_SLIDER control_surfaces_trim = control_surfaces_pointer(5120, geo::kTrim, token::elevator_trim);
constinit ELEMENT_SLIDER control_surfaces_top = control_surfaces_pointer(5376, geo::kAileron, token::aileron_position);
constinit ELEMENT_SLIDER control_surfaces_middle = control_surfaces_pointer(5632, geo::kElevator, token::elevator_position);
constinit ELEMENT_SLIDER control_surfaces_bottom = control_surfaces_pointer(5888, geo::kRudder, token::rudder_position);

constinit ELEMENT_HEADER* const control_surfaces_face_children[] = {
    &control_surfaces_trim.header, &control_surfaces_top.header, &control_surfaces_middle.header,
    &control_surfaces_bottom.header, nullptr};

constinit ELEMENT_STATIC_IMAGE control_surfaces_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 4864,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &control_surfaces_gauge,
               .children = control_surfaces_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const control_surfaces_elements[] = {&control_surfaces_face.header};

// The gauge-wide parent holds one help area per scale; none answers a click.
constinit const MOUSERECT control_surfaces_mouse_rects[] = {
    mouse_parent(),
    mouse_parent(0, 0, 44, 94, 0xab53),
    mouse_parent_end(),
    mouse_parent(60, 0, 76, 16, 0xab5c),
    mouse_parent_end(),
    mouse_parent(82, 16, 32, 62, 0xab53),
    mouse_parent_end(),
    mouse_parent(60, 78, 76, 16, 0xab78),
    mouse_parent_end(),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR control_surfaces_gauge =
    gauge_header(gauge::control_surfaces, "Control_Surfaces", control_surfaces_elements, control_surfaces_mouse_rects, nullptr);
