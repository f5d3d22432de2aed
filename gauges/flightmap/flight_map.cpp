// "FlightMap": the GPS moving map. A black screen in a bezel, the aircraft
// fixed near the centre pointing up, the flight plan around it as white
// circles joined by lines, the next waypoint filled; the map turns so that
// the GPS's up direction points up, at 200 m per design pixel. The module
// draws the screen itself with GDI into the drawing surface's device context
// at every pre-draw. Hovering shows speed, track, next waypoint and distance;
// a click appends a waypoint at the clicked spot through the GPS request.
#include <windows.h>


#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "gps_link.h"
#include "numeric.h"
#include "platform_math.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

// --- Map geometry ------------------------------------------------------------

// Design size of the drawing surface and the aircraft's place on it.
constexpr double kMapWidth = 230.0;
constexpr double kMapHeight = 259.0;
constexpr double kCentreX = 115.0;
constexpr double kCentreY = 130.0;
// Design pixels per metre.
constexpr double kMapScale = 0.005;
// Radius of a waypoint circle, surface pixels.
constexpr int32_t kWaypointRadius = 5;

// The aircraft symbol, design pixels from the centre, nose up.
struct SymbolPoint {
  int32_t x, y;
};
constexpr SymbolPoint aircraft_symbol[17] = {
    {0, -6}, {2, -5}, {2, -2}, {6, 0},  {6, 2},   {2, 1},   {2, 4},   {4, 4},  {4, 6},
    {-4, 6}, {-4, 4}, {-2, 4}, {-2, 1}, {-6, 2},  {-6, 0},  {-2, -2}, {-2, -5},
};

// Sums of surface coordinates wrap instead of overflowing: a broken GPS
// value projects to -2^31, and the device context clips whatever results.
constexpr int32_t add_wrapping(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

struct MapOffset {
  int32_t x, y;
};

// The waypoint's offset in surface pixels from the aircraft's place on the
// map, with the map turned so that direction angle (radians clockwise from
// north) points up.
MapOffset project_to_map(int64_t aircraft_latitude, int64_t aircraft_longitude, int64_t waypoint_latitude,
                         int64_t waypoint_longitude, double angle, double sx, double sy) {
  const double e = degrees_to_east_metres(
      longitude_offset_to_degrees(fixed_subtract(waypoint_longitude, aircraft_longitude)),
      latitude_to_radians(aircraft_latitude));
  const double n = fixed_to_real(fixed_subtract(waypoint_latitude, aircraft_latitude));
  const double sn = platform_sin(angle);
  const double cs = platform_cos(angle);
  const double x = e * cs - n * sn;
  const double y = (-e) * sn - n * cs;
  return {to_int32((x * sx) * kMapScale), to_int32((y * sy) * kMapScale)};
}

void select_stock(HDC dc, int brush) {
  SelectObject(dc, GetStockObject(brush));
  SelectObject(dc, GetStockObject(WHITE_PEN));
}

// The gauge callback: at each pre-draw, the whole screen redrawn.
void GAUGE_CALL map_draw(GAUGEHDR* gauge, int32_t service_id, uint32_t /*extra*/) {
  if (service_id != PANEL_SERVICE_PRE_DRAW) return;
  ELEMENT_HEADER* const* children = gauge->element_list[0]->children;
  auto* surface = children ? reinterpret_cast<ELEMENT_STATIC_IMAGE*>(children[0]) : nullptr;
  bind_gps_data();
  // A surface whose image the host has not made yet is no surface.
  if (!surface || !surface->surface) return;
  HDC dc = static_cast<HDC>(surface->device_context);
  const int32_t w = surface->surface->width;
  const int32_t h = surface->surface->height;
  if (!dc) return;

  const double sx = w / kMapWidth;
  const double sy = h / kMapHeight;
  const int32_t cx = to_int32(kCentreX * sx);
  const int32_t cy = to_int32(kCentreY * sy);

  // The black screen in a one-pixel white frame.
  select_stock(dc, BLACK_BRUSH);
  Rectangle(dc, 0, 0, w, h);

  // The aircraft, filled white.
  POINT symbol[17];
  for (int i = 0; i < 17; ++i) {
    symbol[i].x = add_wrapping(to_int32(aircraft_symbol[i].x * sx), cx);
    symbol[i].y = add_wrapping(to_int32(aircraft_symbol[i].y * sy), cy);
  }
  select_stock(dc, WHITE_BRUSH);
  Polygon(dc, symbol, 17);

  // The plan: a circle for each valid entry, the next one filled, each joined
  // to the one drawn before it.
  if (gps_data_usable()) {
    bool drawn_before = false;
    int32_t last_x = 0, last_y = 0;
    for (uint32_t j = 0; j < gps_data->waypoint_count; ++j) {
      const GPS_WAYPOINT* waypoints = gps_data->waypoints;
      if (!waypoints || waypoints[j].size != GPS_WAYPOINT_SIZE) continue;
      const MapOffset offset = project_to_map(gps_data->latitude, gps_data->longitude, waypoints[j].latitude,
                                              waypoints[j].longitude, gps_data->up_angle, sx, sy);
      const int32_t px = add_wrapping(offset.x, cx);
      const int32_t py = add_wrapping(offset.y, cy);
      select_stock(dc, j == gps_data->active_index ? WHITE_BRUSH : NULL_BRUSH);
      Ellipse(dc, add_wrapping(px, -kWaypointRadius), add_wrapping(py, -kWaypointRadius),
              add_wrapping(px, kWaypointRadius), add_wrapping(py, kWaypointRadius));
      if (drawn_before) {
        MoveToEx(dc, last_x, last_y, nullptr);
        LineTo(dc, px, py);
      }
      drawn_before = true;
      last_x = px;
      last_y = py;
    }
  }
  surface->header.image_flags &= ~IMAGE_SURFACE_DIRTY;
}

// --- Tooltip -------------------------------------------------------------------

constexpr double kKnotsPerMetrePerSecond = 1.943844;
constexpr double kDegreesPerRadian = 57.29578;
constexpr double kNauticalMilesPerMetre = 0.000539957;

// The tooltip's numbers and name; none of them binds gps_data.
double GAUGE_CALL map_ground_speed_cb(MOUSE_ARG*, GAUGEHDR*) {
  return gps_data_usable() ? gps_data->ground_speed * kKnotsPerMetrePerSecond : 0.0;
}

double GAUGE_CALL map_track_cb(MOUSE_ARG*, GAUGEHDR*) {
  return gps_data_usable() ? gps_data->track * kDegreesPerRadian : 0.0;
}

double GAUGE_CALL map_distance_cb(MOUSE_ARG*, GAUGEHDR*) {
  return gps_data_usable() && gps_data->next_valid != 0 ? gps_data->next_distance * kNauticalMilesPerMetre : 0.0;
}

// The next waypoint's name inside the host's record, or "---".
const char* GAUGE_CALL map_waypoint_name_cb(MOUSE_ARG*, GAUGEHDR*) {
  if (!gps_data_usable() || gps_data->next_valid == 0 || gps_data->active_index >= gps_data->waypoint_count ||
      !gps_data->waypoints) {
    return "---";
  }
  const GPS_WAYPOINT& next = gps_data->waypoints[gps_data->active_index];
  return next.size == GPS_WAYPOINT_SIZE ? next.name : "---";
}

// In code page 1252: 0xB0 is the degree sign.
constinit const char map_tooltip_format[] =
    "Ground Speed: %1!d! knots, Track: %2!d!\xB0, Next Waypoint: %3!s!, Distance: %4!.1f! nm";

constinit const MOUSE_ARG map_tooltip_args[4] = {
    {.number_callback = map_ground_speed_cb},
    {.number_callback = map_track_cb},
    {.text_callback = map_waypoint_name_cb},
    {.number_callback = map_distance_cb},
};

// --- Click -----------------------------------------------------------------------

// Appends a waypoint at the clicked spot to the end of the plan: the host's
// current plan and the new entry go into the request, which the host takes
// over. Nothing is written unless both records are bound, the data record is
// long enough to hold its waypoint array, both arrays exist and the plan has
// at least two entries; a plan already at the limit is re-submitted unchanged.
int32_t GAUGE_CALL map_click(MOUSE_CLICK* click, uint32_t /*mouse_flags*/) {
  const double dx =
      static_cast<double>(static_cast<float>(click->x) / click->gauge->display_scale_x) - kCentreX;
  const double dy =
      static_cast<double>(static_cast<float>(click->y) / click->gauge->display_scale_y) - kCentreY;
  bind_gps_data();
  bind_gps_request();
  GPS_DATA* data = gps_data;
  GPS_DATA* request = gps_request;
  if (!data || !request || data->size < GPS_DATA_MIN_SIZE || !data->waypoints || !request->waypoints ||
      data->waypoint_count < 2) {
    return 0;
  }

  request->request_code = GPS_REQUEST_SET_PLAN;
  __builtin_memcpy(&request->latitude, &data->latitude, 24);  // latitude, longitude, altitude
  request->request_replace = 1;
  request->request_options = 0;
  request->active_index = data->active_index;
  request->waypoint_count = data->waypoint_count;
  for (uint32_t i = 0; i < data->waypoint_count; ++i) {
    __builtin_memcpy(&request->waypoints[i], &data->waypoints[i], sizeof(GPS_WAYPOINT));
  }
  if (request->waypoint_count >= GPS_MAX_WAYPOINTS) return 0;

  const uint32_t n = request->waypoint_count;
  request->waypoint_count = n + 1;
  GPS_WAYPOINT* added = &request->waypoints[n];
  const GPS_WAYPOINT* last = &request->waypoints[n - 1];
  added->size = GPS_WAYPOINT_SIZE;

  // Map metres right of and below the aircraft, turned back to the ground.
  const double ux = dx / kMapScale;
  const double uy = dy / kMapScale;
  const double sn = platform_sin(data->up_angle);
  const double cs = platform_cos(data->up_angle);
  const double east = ux * cs - uy * sn;
  const double north = (-ux) * sn - uy * cs;

  const double r = latitude_to_radians(data->latitude);
  const int64_t longitude =
      fixed_add(data->longitude, degrees_to_longitude_offset(east_metres_to_degrees(east, r)));
  const int64_t latitude = fixed_add(data->latitude, real_to_fixed(north));
  const int64_t altitude = real_to_fixed(last->altitude_double);
  added->latitude = latitude;
  added->longitude = longitude;
  added->altitude = altitude;
  // The two host doubles and altitude_double, bit for bit.
  __builtin_memcpy(&added->host_magvar, &last->host_magvar, 3 * sizeof(double));
  copy_waypoint_name(added, "???");
  return 0;
}

constinit const MOUSERECT map_mouse_rects[] = {
    mouse_parent(),
    {.type = MOUSE_RECT_TOOLTIP,
     .cursor = CURSOR_NONE,
     .event_id = 4,
     .action = {.tooltip_format = map_tooltip_format},
     .api_data = map_tooltip_args},
    mouse_call(25, 35, 230, 259, CURSOR_HAND, map_click),
    mouse_parent_end(),
    mouse_list_end(),
};

// --- Elements ----------------------------------------------------------------------

constinit ELEMENT_STATIC_IMAGE map_surface = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 9729,
               .position_x = 25,
               .position_y = 35,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &flight_map_gauge,
               .children = nullptr,
               .failures = nullptr,
               .image_flags = IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_DRAWING_SURFACE},
};

constinit ELEMENT_HEADER* const map_bezel_children[] = {&map_surface.header, nullptr};

constinit ELEMENT_STATIC_IMAGE map_bezel = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 9728,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &flight_map_gauge,
               .children = map_bezel_children,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const map_elements[] = {&map_bezel.header};

}  // namespace

constinit GAUGEHDR flight_map_gauge = gauge_header(gauge::flight_map, "FlightMap", map_elements, map_mouse_rects, map_draw);
