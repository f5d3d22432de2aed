// The aircraft's radio navigation receivers: two navigation receivers and an
// automatic direction finder, each tuned to one station of a small list
// placed along the sample flight. From where the aircraft is (the GPS's
// position, altitude and track, which the flight model keeps when there is
// one) and the course each pilot has set, they write what their instruments
// show into the world's variables.
//
// NAV 1 (NAV1_COURSE_DEVIATION, NAV1_TO_FROM, NAV1_GLIDE_SLOPE_DEVIATION and
// NAV1_GLIDE_SLOPE_RECEIVED against its course, NAV1_COURSE) and NAV 2
// (NAV2_COURSE_DEVIATION, NAV2_TO_FROM against NAV2_COURSE):
// - on a VOR, the radial the aircraft is on against the OBS: FROM while the
//   OBS lies within 90 degrees of that radial, TO while it lies beyond, the
//   flag in the cone of confusion over the station; the needle full scale
//   at 10 degrees off, deflected toward the side the course lies on;
// - on an ILS, the localizer whatever the OBS (TO, full scale 2.5 degrees
//   off the centre line, received within 35 degrees of it), and on NAV 1
//   the glide slope (full scale 0.7 degrees off the path, received within
//   8 degrees of the centre line and 18.5 km): positive when the aircraft is
//   above the path, which puts the bar below the centre;
// - out of range, untuned or failed: the flag, the needles centred.
// NAV 1 also tells its signal (NAV1_SIGNAL_STRENGTH: 1 receiving, 0 not),
// and writes its window tokens beside the states (NAV1_TO_FROM_WINDOW the
// TO-FROM state as NAV1_TO_FROM; NAV1_GLIDE_SLOPE_FLAG at 1 while the glide
// slope flag shows).
// ADF (ADF_RELATIVE_BEARING): the bearing of the NDB clockwise from the nose, 0 to 360;
// with no signal the pointer parks at 90.
// A receiver fails (sim/failures.h) with its own failure key, and with the
// electrical or avionics bus that feeds it.
//
// No magnetic variation: courses and bearings are true, as the headings are.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string_view>

namespace panel::sim {

class Gps;
class Variables;

enum class StationKind { Vor, Ils, Ndb };

struct Station {
  const char* ident;
  StationKind kind;
  double latitude, longitude;  // degrees
  double elevation;            // metres above sea level
  double range;                // metres: no signal beyond
  double course;               // ILS: the localizer's inbound course, degrees
  double glide_path;           // ILS: degrees above the horizontal
};

// Every station, and one by its ident (null for none).
std::span<const Station> stations();
const Station* find_station(std::string_view ident);

// Where the aircraft is: degrees, metres above sea level, degrees true.
struct Aircraft {
  double latitude, longitude, altitude, heading;
};
Aircraft aircraft_from(const Gps& gps);

inline constexpr double kVorFullScale = 10.0;        // degrees off the radial
inline constexpr double kLocalizerFullScale = 2.5;   // degrees off the centre line
inline constexpr double kLocalizerSector = 35.0;     // degrees either side, received
inline constexpr double kGlideSlopeFullScale = 0.7;  // degrees off the path
inline constexpr double kGlideSlopeSector = 8.0;     // degrees either side of the centre line
inline constexpr double kGlideSlopeRange = 18500.0;  // metres
inline constexpr double kConeOfConfusion = 30.0;     // degrees from the vertical over a VOR
inline constexpr double kAdfParked = 90.0;           // where the bearing pointer rests without a signal

inline constexpr int32_t kNoSignal = 0;
inline constexpr int32_t kTo = 1;
inline constexpr int32_t kFrom = 2;

// What a navigation receiver shows.
struct NavReading {
  double deviation = 0.0;  // -1 full left to 1 full right: the course lies that way
  int32_t to_from = kNoSignal;
  bool glide_slope_valid = false;
  double glide_slope = 0.0;  // -1 to 1, positive above the path
};

// A navigation receiver tuned to a station (or to none) with the OBS at obs degrees.
NavReading read_nav(const Station* station, const Aircraft& aircraft, double obs);
// The ADF's bearing, degrees clockwise from the nose, kAdfParked without a signal.
double read_adf(const Station* station, const Aircraft& aircraft);

class Radios {
 public:
  // NAV 1 on the ILS, NAV 2 on the VOR, the ADF on the NDB.
  Radios();

  const Station* nav1;
  const Station* nav2;
  const Station* adf;

  // Reads the aircraft and the OBS settings, writes what the receivers
  // show; a receiver that the active failures stop receives nothing.
  void update(const Gps& gps, Variables& vars, const std::set<uint32_t>& failures) const;
};

}  // namespace panel::sim
