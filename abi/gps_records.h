// The GPS records that the host publishes by name: "FS2002 GPS DATA", which
// the host keeps up to date with the aircraft's position and motion and the
// flight plan, and "FS2002 GPS DATA REQUEST", through which a gauge hands the
// host a changed plan. Shared, byte for byte, by the module (which reads and
// writes them in place) and by our panel host (which owns them).
//
// Fixed-point positions:
// - latitude: metres north of the equator x 2^32, on a sphere whose quarter
//   meridian measures 10001.75 km;
// - longitude: 2^64 units to the full circle, east positive, wrapping;
// - altitude: 32 fraction bits.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

inline constexpr char GPS_DATA_NAME[] = "FS2002 GPS DATA";
inline constexpr char GPS_REQUEST_NAME[] = "FS2002 GPS DATA REQUEST";

// One waypoint of a plan.
inline constexpr uint32_t GPS_WAYPOINT_SIZE = 64;

struct GPS_WAYPOINT {
  uint32_t size;           // GPS_WAYPOINT_SIZE in a valid entry
  uint32_t host_flags;     // host: waypoint kind
  int64_t latitude;
  int64_t longitude;
  int64_t altitude;        // altitude_double x 2^32, truncated
  double host_magvar;      // host: magnetic variation, degrees
  double host_leg_course;  // host: course of the leg to this waypoint, radians
  double altitude_double;  // the altitude's integer unit, as a double
  char name[8];            // NUL-terminated, at most 7 characters
};
static_assert(offsetof(GPS_WAYPOINT, latitude) == 8);
static_assert(offsetof(GPS_WAYPOINT, longitude) == 16);
static_assert(offsetof(GPS_WAYPOINT, altitude) == 24);
static_assert(offsetof(GPS_WAYPOINT, host_magvar) == 32);
static_assert(offsetof(GPS_WAYPOINT, host_leg_course) == 40);
static_assert(offsetof(GPS_WAYPOINT, altitude_double) == 48);
static_assert(offsetof(GPS_WAYPOINT, name) == 56);
static_assert(sizeof(GPS_WAYPOINT) == GPS_WAYPOINT_SIZE);

// The request code that submits a complete plan.
inline constexpr uint32_t GPS_REQUEST_SET_PLAN = 2;
// The most waypoints a plan holds.
inline constexpr uint32_t GPS_MAX_WAYPOINTS = 32;
// The end of `waypoints`: a data record whose size is below this is too
// short to read.
inline constexpr uint32_t GPS_DATA_MIN_SIZE = 176;

// The data record and the request record share one layout.
struct GPS_DATA {
  uint32_t size;              // bytes in the record
  uint32_t request_code;      // request: GPS_REQUEST_SET_PLAN; data: 0
  int64_t latitude;           // aircraft
  int64_t longitude;          // aircraft
  int64_t altitude;           // aircraft
  uint32_t host_words_32[2];  // host
  double ground_speed;        // metres per second
  double up_angle;            // radians clockwise from north: the map's up
  double track;               // ground track, radians
  uint32_t request_replace;   // request: 1, the plan replaces the current one
  uint32_t next_valid;        // nonzero when there is a next waypoint
  uint32_t request_options;   // request: 0
  uint32_t active_index;      // the waypoint being flown to
  uint32_t host_words_80[12]; // host
  double next_distance;       // metres to the next waypoint
  uint32_t host_words_136[8]; // host
  uint32_t waypoint_count;
  GPS_WAYPOINT* waypoints;    // waypoint_count entries, or null
};
static_assert(offsetof(GPS_DATA, request_code) == 4);
static_assert(offsetof(GPS_DATA, latitude) == 8);
static_assert(offsetof(GPS_DATA, longitude) == 16);
static_assert(offsetof(GPS_DATA, altitude) == 24);
static_assert(offsetof(GPS_DATA, ground_speed) == 40);
static_assert(offsetof(GPS_DATA, up_angle) == 48);
static_assert(offsetof(GPS_DATA, track) == 56);
static_assert(offsetof(GPS_DATA, request_replace) == 64);
static_assert(offsetof(GPS_DATA, next_valid) == 68);
static_assert(offsetof(GPS_DATA, request_options) == 72);
static_assert(offsetof(GPS_DATA, active_index) == 76);
static_assert(offsetof(GPS_DATA, next_distance) == 128);
static_assert(offsetof(GPS_DATA, waypoint_count) == 168);
static_assert(offsetof(GPS_DATA, waypoints) == 172);
static_assert(sizeof(GPS_DATA) == GPS_DATA_MIN_SIZE);

#pragma pack(pop)
