/*
 * Works out what each navigation receiver shows from the aircraft's place relative to its station,
 * and writes that into the variables. Radios::update() converts the GPS state once, replaces the
 * station of a failed receiver with null, and passes each one to read() or read_adf(). read()
 * checks the range and then chooses the VOR or ILS geometry; both start from offset_from(), a flat
 * north and east offset in metres. A default NavReading means no signal, so an early return shows
 * the flag with the needles centred.
 */
#include "sim/radios.h"

#include <cmath>
#include <numbers>

#include "sim/failures.h"
#include "sim/gps.h"
#include "sim/tokens.h"
#include "sim/variables.h"

namespace panel::sim {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Along the sample flight: the VOR on the extended centre line of the ILS,
// 8 km out; the NDB to the north-east.
constexpr Station kStations[] = {
    {"ZUG", StationKind::Vor, 47.3633, 8.6253, 450.0, 150000.0, 0.0, 0.0},
    {"IKL", StationKind::Ils, 47.42, 8.56, 432.0, 33000.0, 322.0, 3.0},
    {"RHN", StationKind::Ndb, 47.45, 8.72, 400.0, 100000.0, 0.0, 0.0},
};

// An angle brought to -180 .. 180 and to 0 .. 360.
double signed_angle(double a) { return std::remainder(a, 360.0); }
// fmod keeps the sign of its argument, so -10 stays -10 and needs a full turn added to become 350.
double compass_angle(double a) {
  const double r = std::fmod(a, 360.0);
  return r < 0.0 ? r + 360.0 : r;
}

// The aircraft seen from a station: metres north and east over the ground,
// on the GPS's sphere.
struct Offset {
  double north, east;
  double distance() const { return std::hypot(north, east); }
  // Degrees clockwise from north, from the station to the aircraft.
  double radial() const { return compass_angle(std::atan2(east, north) * kDegrees); }
};
Offset offset_from(const Station& s, const Aircraft& a) {
  // A degree of longitude shortens towards the poles, so the east scale is taken halfway between
  // station and aircraft.
  const double mid = (s.latitude + a.latitude) / 2.0;
  return {(a.latitude - s.latitude) * metres_per_degree_north(),
          signed_angle(a.longitude - s.longitude) * metres_per_degree_east(mid)};
}

double clamp_unit(double v) { return v > 1.0 ? 1.0 : v < -1.0 ? -1.0 : v; }

// With the OBS at 90 and the aircraft on radial 95, off is 5: FROM, deviation -0.5. With the OBS
// at 270, off is -175: TO, and the angle from the reciprocal course is 5, deviation +0.5. At
// exactly 90 degrees off neither branch runs, which leaves the flag and a centred needle.
NavReading read_vor(const Station& s, const Aircraft& a, double obs) {
  NavReading r;
  const Offset o = offset_from(s, a);
  const double radial = o.radial();
  const double off = signed_angle(radial - obs);
  const double height = a.altitude - s.elevation;
  // The cone widens with height: 1000 m above the station its radius is 1000 * tan(30 degrees),
  // about 577 m. Inside it only the flag changes; the deviation is kept.
  const bool over_station = o.distance() < std::fabs(height) * std::tan(kConeOfConfusion / kDegrees);
  if (std::fabs(off) < 90.0) {
    r.to_from = kFrom;
    r.deviation = clamp_unit(-off / kVorFullScale);
  } else if (std::fabs(off) > 90.0) {
    r.to_from = kTo;
    r.deviation = clamp_unit(signed_angle(radial - obs - 180.0) / kVorFullScale);
  }
  if (over_station) r.to_from = kNoSignal;
  return r;
}

NavReading read_ils(const Station& s, const Aircraft& a, bool with_glide_slope) {
  NavReading r;
  const Offset o = offset_from(s, a);
  // The station's bearing from the aircraft against the inbound course.
  const double off = signed_angle(o.radial() + 180.0 - s.course);
  if (!(std::fabs(off) < kLocalizerSector)) return r;
  r.to_from = kTo;
  r.deviation = clamp_unit(off / kLocalizerFullScale);
  if (with_glide_slope && std::fabs(off) < kGlideSlopeSector && o.distance() < kGlideSlopeRange) {
    // The angle at which the station sees the aircraft: 3.35 degrees against a 3 degree path gives
    // 0.35 / 0.7, or half scale above.
    const double elevation = std::atan2(a.altitude - s.elevation, o.distance()) * kDegrees;
    r.glide_slope_valid = true;
    r.glide_slope = clamp_unit((elevation - s.glide_path) / kGlideSlopeFullScale);
  }
  return r;
}

NavReading read(const Station* s, const Aircraft& a, double obs, bool with_glide_slope) {
  // Written as a negation so that a NaN distance also counts as out of range.
  if (!s || !(offset_from(*s, a).distance() <= s->range)) return {};
  switch (s->kind) {
    case StationKind::Vor: return read_vor(*s, a, obs);
    case StationKind::Ils: return read_ils(*s, a, with_glide_slope);
    case StationKind::Ndb: break;
  }
  return {};
}

}  // namespace

std::span<const Station> stations() { return kStations; }

const Station* find_station(std::string_view ident) {
  for (const Station& s : kStations) {
    if (ident == s.ident) return &s;
  }
  return nullptr;
}

Aircraft aircraft_from(const Gps& gps) {
  return {latitude_degrees(gps.latitude), longitude_degrees(gps.longitude), altitude_metres(gps.altitude),
          compass_angle(gps.track * kDegrees)};
}

NavReading read_nav(const Station* station, const Aircraft& aircraft, double obs) {
  return read(station, aircraft, obs, true);
}

double read_adf(const Station* station, const Aircraft& aircraft) {
  if (!station || station->kind != StationKind::Ndb) return kAdfParked;
  const Offset o = offset_from(*station, aircraft);
  if (!(o.distance() <= station->range)) return kAdfParked;
  // On radial 200 the station bears 380 degrees; with heading 35 the difference is 345, just left
  // of the nose.
  return compass_angle(o.radial() + 180.0 - aircraft.heading);
}

Radios::Radios() : nav1(find_station("IKL")), nav2(find_station("ZUG")), adf(find_station("RHN")) {}

void Radios::update(const Gps& gps, Variables& vars, const std::set<uint32_t>& failures) const {
  const Aircraft a = aircraft_from(gps);
  // A failed receiver reads as an untuned one, so its outputs are overwritten with the no-signal
  // values instead of keeping old ones.
  auto tuned = [&](const Station* s, Equipment receiver) { return working(failures, receiver) ? s : nullptr; };
  const NavReading n1 = read(tuned(nav1, kNav1Receiver), a, vars.get(token::nav1_course), true);
  vars.set(token::nav1_course_deviation, n1.deviation);
  vars.set(token::nav1_to_from, n1.to_from);
  vars.set(token::nav1_to_from_window, n1.to_from);
  vars.set(token::nav1_signal_strength, n1.to_from != kNoSignal ? 1.0 : 0.0);
  vars.set(token::nav1_glide_slope_deviation, n1.glide_slope);
  vars.set(token::nav1_glide_slope_received, n1.glide_slope_valid ? 1.0 : 0.0);
  vars.set(token::nav1_glide_slope_flag, n1.glide_slope_valid ? 0.0 : 1.0);

  const NavReading n2 = read(tuned(nav2, kNav2Receiver), a, vars.get(token::nav2_course), false);
  // The second indicator's scale is signed 8-bit: full scale left -128, right 127.
  vars.set(token::nav2_course_deviation, n2.deviation * (n2.deviation < 0.0 ? 128.0 : 127.0));
  vars.set(token::nav2_to_from, n2.to_from);

  vars.set(token::adf_relative_bearing, read_adf(tuned(adf, kAdfReceiver), a));
}

}  // namespace panel::sim
