// "RadioAP2": the autopilot's control panel. Five push-buttons along the top,
// the A/P rocker at the lower left, the NAV rocker at the lower right, each
// drawn pressed or switched while its variable says so; the host sends their
// events itself. The roll knob in the middle banks the aircraft: turned to L
// or R with the autopilot on, the module sends a roll command every update
// until the bank passes 20 in the knob's direction, then holds it between 20
// and 22; centred or pulled, it stops.
//
//   panel face 384
//   ├── roll knob      401..403  roll_knob_icon_cb
//   ├── HDG SEL        386  token::autopilot_heading_select  ap_lamp_cb
//   ├── NAV INT        386  token::autopilot_nav_intercept  ap_lamp_cb
//   ├── NAV TRK        386  token::autopilot_nav_track  ap_lamp_cb
//   ├── BACK CRS       386  token::autopilot_back_course  ap_lamp_cb
//   ├── A/P rocker     387  token::autopilot_engaged  ap_lamp_cb
//   ├── NAV rocker     388  token::nav_source  ap_lamp_cb
//   └── HI SENS        386  token::autopilot_high_sensitivity  ap_inverted_lamp_cb
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

constexpr int8_t kKnobLeft = 0;
constexpr int8_t kKnobCentre = 1;
constexpr int8_t kKnobRight = 2;

// The roll knob's state, one for the whole module, kept from load to unload
// whatever the host installs or kills.
constinit int8_t roll_knob_mode = kKnobCentre;
constinit int16_t roll_command = 0;
constinit uint8_t bank_latch = 0;
constinit MODULE_VAR bank_var = {.token = token::bank};
constinit MODULE_VAR autopilot_on_var = {.token = token::autopilot_engaged};

// Called by the host each update with the roll knob's icon: the image of
// the knob's position.
double GAUGE_CALL roll_knob_icon_cb(ELEMENT_ICON* /*knob*/) { return static_cast<double>(roll_knob_mode); }

// Called by the host each update with a button's or rocker's icon: its one
// image while the variable is 1, none while it is 0.
double GAUGE_CALL ap_lamp_cb(ELEMENT_ICON* lamp) { return lamp->source.value.d - 1.0; }

// Called by the host each update with the HI SENS button's icon: pressed
// while the variable is 0, released while it is 1.
double GAUGE_CALL ap_inverted_lamp_cb(ELEMENT_ICON* lamp) {
  double r = lamp->source.value.d;
  if (r == 0.0) r = 0.0;
  if (r == 1.0) r = -1.0;
  return r;
}

// Called at each pre-update while the knob is at R and the autopilot is on:
// sends the command stored by the previous update, then picks the next one
// from the bank b.
void roll_knob_hold_right(double b) {
  host::trigger_key_event(event::autopilot_roll_command, static_cast<int32_t>(roll_command));
  if (b < -20.0) bank_latch = 1;
  if (b < -20.0 && bank_latch == 1) roll_command = veldan::roll_knob::right_in_band;
  if (b > -20.0 && bank_latch == 1) roll_command = veldan::roll_knob::right_back;
  if (b < -22.0 && bank_latch == 1) roll_command = 0;
}

// Called at each pre-update while the knob is at L and the autopilot is on;
// the mirror image of the R side, with 512 in the band.
void roll_knob_hold_left(double b) {
  host::trigger_key_event(event::autopilot_roll_command, static_cast<int32_t>(roll_command));
  if (b > 20.0) bank_latch = 1;
  if (b > 20.0 && bank_latch == 1) roll_command = veldan::roll_knob::left_in_band;
  if (b < 20.0 && bank_latch == 1) roll_command = veldan::roll_knob::left_back;
  if (b > 22.0 && bank_latch == 1) roll_command = 0;
}

// The gauge callback: at each pre-update, one step of the roll controller
// while the knob is at L or R and the autopilot is on.
void GAUGE_CALL roll_knob_update(GAUGEHDR* /*gauge*/, int32_t service_id, uint32_t /*extra*/) {
  if (service_id != PANEL_SERVICE_PRE_UPDATE) return;
  host::lookup_var(&bank_var);
  host::lookup_var(&autopilot_on_var);
  const double b = bank_var.value.d;
  const bool on = autopilot_on_var.value.d == 1.0;
  if (roll_knob_mode == kKnobRight && on) {
    roll_knob_hold_right(b);
  }
  if (roll_knob_mode == kKnobLeft && on) {
    roll_knob_hold_left(b);
  }
}

// Called by the host on a click on the knob's left flank.
int32_t GAUGE_CALL roll_knob_left(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  roll_command = veldan::roll_knob::left_turn_in;
  host::trigger_key_event(event::attitude_hold, 1);
  bank_latch = 0;
  roll_knob_mode = kKnobLeft;
  return 0;
}

// Called by the host on a click on the knob's upper half.
int32_t GAUGE_CALL roll_knob_centre(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  host::trigger_key_event(event::autopilot_roll_command, 0);
  host::trigger_key_event(event::attitude_hold, 1);
  roll_command = 0;
  bank_latch = 0;
  roll_knob_mode = kKnobCentre;
  return 0;
}

// Called by the host on a click on the knob's lower half, where it reads PULL TURN.
int32_t GAUGE_CALL roll_knob_pull(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  host::lookup_var(&autopilot_on_var);
  if (autopilot_on_var.value.d == 1.0) host::trigger_key_event(event::autopilot_disengage, 1);
  roll_command = 0;
  bank_latch = 0;
  roll_knob_mode = kKnobCentre;
  return 0;
}

// Called by the host on a click on the knob's right flank.
int32_t GAUGE_CALL roll_knob_right(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  roll_command = veldan::roll_knob::right_turn_in;
  host::trigger_key_event(event::attitude_hold, 1);
  bank_latch = 0;
  roll_knob_mode = kKnobRight;
  return 0;
}

// Every icon of the panel: switch type, scale and offset 0, one child list
// of none, drawn over the face.
constexpr ELEMENT_ICON autopilot_icon(int32_t bitmap_id, int32_t x, int32_t y, uint32_t token,
                                      int32_t picture_count, ICON_CALLBACK callback) {
  return ELEMENT_ICON{
      .header = {.element_type = ELEMENT_TYPE_ICON,
                 .bitmap_id = bitmap_id,
                 .position_x = x,
                 .position_y = y,
                 .offset_x = 0,
                 .offset_y = 0,
                 .gauge = &autopilot_gauge,
                 .children = nullptr,
                 .failures = nullptr,
                 .image_flags = IMAGE_KEYED | IMAGE_OVERLAY},
      .source = {.token = token},
      .switch_type = 0,
      .switch_word = 0,
      .picture_count = picture_count,
      .scale = 0.0,
      .offset = 0.0,
      .callback = callback,
  };
}

constinit ELEMENT_ICON roll_knob_icon = autopilot_icon(401, 137, 63, 0, 3, roll_knob_icon_cb);
constinit ELEMENT_ICON hdg_sel_icon = autopilot_icon(386, 99, 35, token::autopilot_heading_select, 1, ap_lamp_cb);
constinit ELEMENT_ICON nav_int_icon = autopilot_icon(386, 133, 35, token::autopilot_nav_intercept, 1, ap_lamp_cb);
constinit ELEMENT_ICON nav_trk_icon = autopilot_icon(386, 167, 35, token::autopilot_nav_track, 1, ap_lamp_cb);
constinit ELEMENT_ICON back_crs_icon = autopilot_icon(386, 234, 35, token::autopilot_back_course, 1, ap_lamp_cb);
constinit ELEMENT_ICON ap_switch_icon = autopilot_icon(387, 83, 94, token::autopilot_engaged, 1, ap_lamp_cb);
constinit ELEMENT_ICON nav_switch_icon = autopilot_icon(388, 267, 94, token::nav_source, 1, ap_lamp_cb);
constinit ELEMENT_ICON hi_sens_icon = autopilot_icon(386, 201, 35, token::autopilot_high_sensitivity, 1, ap_inverted_lamp_cb);

constinit ELEMENT_HEADER* const autopilot_face_children[] = {
    &roll_knob_icon.header, &hdg_sel_icon.header,    &nav_int_icon.header,    &nav_trk_icon.header,
    &back_crs_icon.header,  &ap_switch_icon.header,  &nav_switch_icon.header, &hi_sens_icon.header,
    nullptr,
};

constinit ELEMENT_STATIC_IMAGE autopilot_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 384,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &autopilot_gauge,
               .children = autopilot_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const autopilot_elements[] = {&autopilot_face.header};

constinit const MOUSERECT autopilot_mouse_rects[] = {
    mouse_parent(),
    mouse_parent(99, 34, 34, 25, 0xad87),
    mouse_event(0, 0, 33, 24, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_heading_select_button),
    mouse_parent_end(),
    mouse_parent(134, 34, 34, 25, 0xad83),
    mouse_event(0, 0, 33, 24, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_nav_intercept_button),
    mouse_parent_end(),
    mouse_parent(168, 34, 34, 25, 0xad85),
    mouse_event(0, 0, 33, 24, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_nav_track_button),
    mouse_parent_end(),
    mouse_parent(234, 34, 34, 25, 0xad82),
    mouse_event(0, 0, 33, 24, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_back_course_button),
    mouse_parent_end(),
    mouse_parent(78, 91, 23, 37, 0xab0e),
    mouse_event(0, 0, 22, 36, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_switch),
    mouse_parent_end(),
    mouse_parent(262, 92, 23, 37, 0xab4d),
    mouse_event(0, 0, 22, 36, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::nav_source_switch),
    mouse_parent_end(),
    mouse_event(201, 35, 34, 25, CURSOR_HAND, MOUSE_LEFT_SINGLE, event::autopilot_high_sensitivity_button),
    mouse_parent(137, 65, 92, 100, 0),
    mouse_call(0, 10, 20, 80, CURSOR_LEFT_ARROW, roll_knob_left),
    mouse_call(30, 10, 25, 35, CURSOR_HAND, roll_knob_centre),
    mouse_call(30, 50, 25, 35, CURSOR_GRAB, roll_knob_pull),
    mouse_call(70, 10, 20, 80, CURSOR_RIGHT_ARROW, roll_knob_right),
    mouse_parent_end(),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR autopilot_gauge =
    gauge_header(gauge::autopilot, "RadioAP2", autopilot_elements, autopilot_mouse_rects, roll_knob_update);
