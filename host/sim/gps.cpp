/*
 * Keeps a simulated aircraft's position in fixed point, moves it over a sphere and publishes it,
 * with its flight plan, in records a module reads. fly changes only the object's own fields;
 * nothing it does shows in the data record until update copies them there. Plans travel the other
 * way: update first takes a pending request into plan, then sizes both waypoint arrays for the
 * plan it now has. Longitude sums and differences are made in unsigned integers, so they wrap at
 * 180 degrees instead of overflowing.
 */
#include "sim/gps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panel::sim {

namespace {

// Fixed-point units per metre, for altitude and for latitude, which is held as metres from the
// equator.
constexpr double kTwoTo32 = 4294967296.0;
// Units in a full circle of longitude, so wrapping the 64 bits is exactly one turn.
constexpr double kTwoTo64 = 18446744073709551616.0;
// The sphere of the latitude format: 10001.75 km from the equator to a pole.
constexpr double kQuarterMeridianMetres = 10001750.0;
// East-west: 40075 km around the equator.
constexpr double kEastMetresPerDegree = 40075000.0 / 360.0;
constexpr double kPi = 3.14159265358979323846;

double latitude_radians(int64_t latitude) {
  return static_cast<double>(latitude) / kTwoTo32 / kQuarterMeridianMetres * (kPi / 2.0);
}

// A fixed-point value for a double, wrapping modulo 2^64.
int64_t wrap_to_fixed(double v) {
  const double m = std::fmod(v, kTwoTo64);
  const double r = m < 0 ? m + kTwoTo64 : m;
  // A tiny negative m plus 2^64 rounds to 2^64 itself, which no uint64_t holds; it is a whole
  // turn, so 0 stands for it. A NaN also ends here.
  if (!(r < kTwoTo64)) return 0;
  return static_cast<int64_t>(static_cast<uint64_t>(r));
}

}  // namespace

int64_t latitude_from_degrees(double degrees) {
  return static_cast<int64_t>(std::llround(degrees / 90.0 * kQuarterMeridianMetres * kTwoTo32));
}

// -90 and 270 degrees both give -2^62. 180 gives -2^63, which reads back as -180.
int64_t longitude_from_degrees(double degrees) { return wrap_to_fixed(degrees / 360.0 * kTwoTo64); }

int64_t altitude_from_metres(double metres) { return static_cast<int64_t>(metres * kTwoTo32); }

double latitude_degrees(int64_t latitude) { return latitude_radians(latitude) * (180.0 / kPi); }

double longitude_degrees(int64_t longitude) { return static_cast<double>(longitude) * (360.0 / kTwoTo64); }

double altitude_metres(int64_t altitude) { return static_cast<double>(altitude) / kTwoTo32; }

double metres_per_degree_north() { return kQuarterMeridianMetres / 90.0; }

double metres_per_degree_east(double latitude) {
  return kEastMetresPerDegree * std::cos(latitude * (kPi / 180.0));
}

GPS_WAYPOINT make_waypoint(const char* name, double latitude_degrees, double longitude_degrees,
                           double altitude_metres) {
  GPS_WAYPOINT w{};
  w.size = GPS_WAYPOINT_SIZE;
  w.latitude = latitude_from_degrees(latitude_degrees);
  w.longitude = longitude_from_degrees(longitude_degrees);
  w.altitude = altitude_from_metres(altitude_metres);
  w.altitude_double = altitude_metres;
  // The entry starts zeroed and its last name byte is left alone, so a name that is cut still ends
  // in a null.
  std::strncpy(w.name, name, sizeof w.name - 1);
  return w;
}

// The blocks are declared before the two pointers, so they exist when these initialisers call
// place.
Gps::Gps()
    : data_(static_cast<GPS_DATA*>(data_block_.place(sizeof(GPS_DATA)))),
      request_(static_cast<GPS_DATA*>(request_block_.place(sizeof(GPS_DATA)))) {
  update();
}

// A plan of 5 with most_waypoints at 3 counts as 3, and fly then advances no further than the
// third.
uint32_t Gps::published_count() const {
  return static_cast<uint32_t>(std::min<size_t>(plan.size(), layout.most_waypoints));
}

double Gps::distance_to(const GPS_WAYPOINT& waypoint) const {
  const double north = static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(waypoint.latitude) -
                                                                static_cast<uint64_t>(latitude))) /
                       kTwoTo32;
  // The wrapped difference, read as signed, is the short way round: from 179 to -179 degrees is 2
  // degrees east, not 358 west.
  const double east_degrees =
      static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(waypoint.longitude) -
                                               static_cast<uint64_t>(longitude))) *
      (360.0 / kTwoTo64);
  // One cosine, at the aircraft's latitude, scales the whole eastward leg, so this is a flat
  // approximation for short distances.
  const double east = east_degrees * kEastMetresPerDegree * std::cos(latitude_radians(latitude));
  return std::hypot(north, east);
}

void Gps::fly(double seconds) {
  if (!(seconds > 0.0)) return;
  const double travelled = ground_speed * seconds;
  const double north = travelled * std::cos(track);
  const double east = travelled * std::sin(track);
  // Taken before latitude moves, so the eastward part uses the latitude the step began at.
  const double c = std::cos(latitude_radians(latitude));
  latitude += static_cast<int64_t>(north * kTwoTo32);
  // At a pole a degree of longitude has no length and the division would blow up, so longitude
  // stays as it is.
  if (c > 1e-9) {
    longitude = static_cast<int64_t>(static_cast<uint64_t>(longitude) +
                                     static_cast<uint64_t>(wrap_to_fixed(east / (kEastMetresPerDegree * c) / 360.0 *
                                                                         kTwoTo64)));
  }
  // One long step may pass several waypoints, each measured from the new position; the last
  // published one stays active however close it is.
  const uint32_t count = published_count();
  while (active + 1 < count && distance_to(plan[active]) < capture_radius) ++active;
}

// The host's own array is read, whatever the request's pointer says, and
// no further than its room.
void Gps::take_request() {
  const auto* entries = static_cast<const GPS_WAYPOINT*>(request_waypoints_.data());
  const uint32_t room = static_cast<uint32_t>(request_waypoints_.size() / sizeof(GPS_WAYPOINT));
  const uint32_t count = std::min({request_->waypoint_count, room, GPS_MAX_WAYPOINTS});
  plan.assign(entries, entries + count);
  // Taken as given: update reports no valid next waypoint while the index is not below the count.
  active = request_->active_index;
  // Cleared so that the next update does not take the same request again.
  request_->request_code = 0;
  ++requests_taken_;
}

void Gps::update() {
  // This must come before the request's array is placed below, because a new size zeroes or moves
  // the entries it reads.
  if (request_->request_code == GPS_REQUEST_SET_PLAN) take_request();
  const uint32_t count = published_count();
  // A plan of 5 gets room for 6, so a module can add one waypoint to it.
  const uint32_t room = count < GPS_MAX_WAYPOINTS ? count + 1 : count;
  request_->size = sizeof(GPS_DATA);
  request_->waypoints = static_cast<GPS_WAYPOINT*>(
      request_waypoints_.place(room * sizeof(GPS_WAYPOINT), layout.request_placement));
  if (!layout.request_array) request_->waypoints = nullptr;

  auto* entries = static_cast<GPS_WAYPOINT*>(data_waypoints_.place(count * sizeof(GPS_WAYPOINT), layout.data_placement));
  std::copy_n(plan.begin(), count, entries);
  data_->size = sizeof(GPS_DATA);
  data_->request_code = 0;
  data_->latitude = latitude;
  data_->longitude = longitude;
  data_->altitude = altitude;
  data_->ground_speed = ground_speed;
  data_->track = track;
  data_->up_angle = north_up ? 0.0 : track;
  data_->waypoint_count = count;
  data_->waypoints = layout.data_array ? entries : nullptr;
  data_->active_index = active;
  // With no such waypoint, plan is not indexed and the distance is 0.
  data_->next_valid = active < count ? 1 : 0;
  data_->next_distance = active < count ? distance_to(plan[active]) : 0.0;
  // Last, so that what it changes stays in the record until the next update.
  if (tamper) tamper(*data_);
}

void load_sample_flight(Gps& gps) {
  gps.latitude = latitude_from_degrees(47.30);
  gps.longitude = longitude_from_degrees(8.55);
  gps.altitude = altitude_from_metres(1500.0);
  gps.ground_speed = 61.7;           // 120 knots
  gps.track = 35.0 * kPi / 180.0;    // north-east
  gps.north_up = false;
  gps.plan = {
      make_waypoint("BERN", 47.18, 8.38, 600.0),   make_waypoint("ALBIS", 47.25, 8.45, 900.0),
      make_waypoint("ZUGER", 47.36, 8.63, 1200.0), make_waypoint("KLOTEN", 47.42, 8.56, 1500.0),
      make_waypoint("RHEIN", 47.45, 8.72, 1500.0),
  };
  // ZUGER, about 9 km off and so well outside the capture radius.
  gps.active = 2;
  gps.update();
}

}  // namespace panel::sim
