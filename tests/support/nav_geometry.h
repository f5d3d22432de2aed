// Shared by the receiver and navigation gauge tests: the aircraft placed by
// its radial and distance from a station, and put where the world's GPS has it.
#pragma once

#include <cmath>
#include <numbers>

#include "sim/radios.h"
#include "sim/world.h"

namespace nav {

// The aircraft at a distance in metres on a radial (degrees) of a station,
// at a height above it, heading as given.
inline panel::sim::Aircraft on_radial(const panel::sim::Station& s, double radial, double metres, double height,
                                      double heading = 0.0) {
  const double r = radial * std::numbers::pi / 180.0;
  const double lat = s.latitude + metres * std::cos(r) / panel::sim::metres_per_degree_north();
  const double mid = (s.latitude + lat) / 2.0;
  return {lat, s.longitude + metres * std::sin(r) / panel::sim::metres_per_degree_east(mid), s.elevation + height,
          heading};
}

// Puts the aircraft where the GPS keeps it, standing still.
inline void place(panel::sim::World& world, const panel::sim::Aircraft& a) {
  world.gps().latitude = panel::sim::latitude_from_degrees(a.latitude);
  world.gps().longitude = panel::sim::longitude_from_degrees(a.longitude);
  world.gps().altitude = panel::sim::altitude_from_metres(a.altitude);
  world.gps().track = a.heading * std::numbers::pi / 180.0;
  world.gps().ground_speed = 0.0;
}

}  // namespace nav
