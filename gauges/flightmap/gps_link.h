// The flight map's link to the host's GPS: the two bound records, their lazy
// binding, and the conversions between the records' fixed-point positions and
// metres, degrees and radians.
//
// The conversions are pure and bit-exact as written: IEEE double arithmetic
// in the order given, every double-to-integer conversion defined for every
// input.
#pragma once

#include <cstdint>

#include "gps_records.h"
#include "platform_math.h"

// The host's GPS data record and request record; null until bound. Once
// bound, a pointer is kept until the module is unloaded.
extern GPS_DATA* gps_data;
extern GPS_DATA* gps_request;

// Binds gps_data (gps_request) by name if it is still null; a failed binding
// leaves it null, and the next call tries again.
void bind_gps_data();
void bind_gps_request();

// Whether gps_data is bound and long enough to read.
inline bool gps_data_usable() { return gps_data && gps_data->size >= GPS_DATA_MIN_SIZE; }

// --- Conversions -----------------------------------------------------------

inline constexpr double kRadiansPerLatitudeUnit = 3.656655283481889e-17;
inline constexpr double kTwoToMinus32 = 2.3283064365386963e-10;
inline constexpr double kDegreesPerLongitudeUnit32 = 8.381903171539307e-8;   // 360 / 2^32
inline constexpr double kLongitudeUnits32PerDegree = 11930464.711111112;     // 2^32 / 360
inline constexpr double kTwoTo32 = 4294967296.0;
inline constexpr double kEastMetresPerDegree = 111319.44444444444;
inline constexpr double kDegreesPerEastMetre = 8.983156581409856e-6;

// a + b and a - b in signed 64-bit arithmetic, wrapping.
constexpr int64_t fixed_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t fixed_subtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// The value moved down to a multiple of 65536: at most 48 significant bits,
// so that it converts to a double exactly.
constexpr int64_t clear_low_16_bits(int64_t v) {
  return static_cast<int64_t>(static_cast<uint64_t>(v) & ~uint64_t{0xFFFF});
}

// A latitude difference in metres north.
constexpr double fixed_to_real(int64_t v) { return static_cast<double>(clear_low_16_bits(v)) * kTwoToMinus32; }

constexpr double latitude_to_radians(int64_t v) {
  return static_cast<double>(clear_low_16_bits(v)) * kRadiansPerLatitudeUnit;
}

// A longitude difference in degrees east.
constexpr double longitude_offset_to_degrees(int64_t v) { return fixed_to_real(v) * kDegreesPerLongitudeUnit32; }

// A double as a signed 64-bit integer, truncated toward zero. A value that is
// not a number, or lies outside the signed 64-bit range, gives -2^63.
constexpr int64_t to_int64(double v) {
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<int64_t>(v);
  return INT64_MIN;
}

constexpr int64_t real_to_fixed(double x) { return to_int64(x * kTwoTo32); }

constexpr int64_t degrees_to_longitude_offset(double degrees) {
  return real_to_fixed(degrees * kLongitudeUnits32PerDegree);
}

inline double degrees_to_east_metres(double degrees, double latitude_radians) {
  return degrees * kEastMetresPerDegree * platform_cos(latitude_radians);
}

inline double east_metres_to_degrees(double metres, double latitude_radians) {
  return metres * kDegreesPerEastMetre / platform_cos(latitude_radians);
}

// Copies a NUL-terminated text of at most 7 characters, with its NUL, into
// the entry's name; a longer text is cut to 7. Never writes past the name.
constexpr void copy_waypoint_name(GPS_WAYPOINT* entry, const char* text) {
  uint32_t i = 0;
  for (; i + 1 < sizeof entry->name && text[i] != '\0'; ++i) entry->name[i] = text[i];
  entry->name[i] = '\0';
}
