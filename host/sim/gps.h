// The host's GPS: the aircraft's position and motion and a flight plan of up
// to 32 waypoints, published through the two named records "FS2002 GPS DATA"
// (kept up to date each frame) and "FS2002 GPS DATA REQUEST" (a plan a gauge
// leaves there is taken over at the next frame).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gps_records.h"
#include "sim/guarded_memory.h"

namespace panel::sim {

// Positions in the records' fixed-point formats.
int64_t latitude_from_degrees(double degrees);
int64_t longitude_from_degrees(double degrees);
int64_t altitude_from_metres(double metres);
// And back.
double latitude_degrees(int64_t latitude);
double longitude_degrees(int64_t longitude);
double altitude_metres(int64_t altitude);

// The GPS's sphere: metres over the ground per degree of latitude, and per
// degree of longitude at a latitude in degrees.
double metres_per_degree_north();
double metres_per_degree_east(double latitude);

// A valid waypoint entry; the name is cut to 7 characters.
GPS_WAYPOINT make_waypoint(const char* name, double latitude_degrees, double longitude_degrees,
                           double altitude_metres);

// How the GPS lays out what it hands a module. Each record and each
// waypoint array lies against memory no one may touch (sim/guarded_memory.h):
// the data record's array holds exactly its waypoint_count entries, the
// request's room for the plan and, below GPS_MAX_WAYPOINTS, one more, the
// least the module may rely on. The validator varies the rest.
struct GpsLayout {
  // The most waypoints of the plan the data record holds.
  uint32_t most_waypoints = GPS_MAX_WAYPOINTS;
  // Whether each record has its array (else its pointer is null), and which
  // of its ends meets the guard.
  bool data_array = true;
  bool request_array = true;
  Placement data_placement = Placement::End;
  Placement request_placement = Placement::End;
};

class Gps {
 public:
  Gps();
  Gps(const Gps&) = delete;
  Gps& operator=(const Gps&) = delete;

  // The aircraft, fixed point.
  int64_t latitude = 0;
  int64_t longitude = 0;
  int64_t altitude = 0;
  double ground_speed = 0.0;  // metres per second
  double track = 0.0;         // radians clockwise from north
  // The map's up direction: north, or else the track.
  bool north_up = false;

  // The flight plan (the first layout.most_waypoints entries count) and the
  // index of the waypoint being flown to.
  std::vector<GPS_WAYPOINT> plan;
  uint32_t active = 0;
  // Within this many metres of the active waypoint the GPS moves on to the
  // next one as the aircraft flies.
  double capture_radius = 500.0;

  // Where the records' arrays lie; the next update applies a change.
  GpsLayout layout;

  // Flies the aircraft along its track at its ground speed.
  void fly(double seconds);

  // One frame: a plan left in the request record is taken over, then the
  // data record is brought up to date.
  void update();

  // Called with the data record after each update: where a test or a
  // command breaks the record the way a faulty host would.
  std::function<void(GPS_DATA&)> tamper;

  // The records stay where they are for the GPS's lifetime.
  GPS_DATA* data() { return data_; }
  GPS_DATA* request() { return request_; }
  // How many requests have been taken over.
  uint32_t requests_taken() const { return requests_taken_; }

  // Metres from the aircraft to a waypoint.
  double distance_to(const GPS_WAYPOINT& waypoint) const;

 private:
  void take_request();
  // The plan's entries that count.
  uint32_t published_count() const;

  GuardedBlock data_block_{"the GPS data record"};
  GuardedBlock request_block_{"the GPS request record"};
  GuardedBlock data_waypoints_{"the GPS data record's waypoint array", GPS_WAYPOINT_SIZE};
  GuardedBlock request_waypoints_{"the GPS request record's waypoint array", GPS_WAYPOINT_SIZE};
  GPS_DATA* const data_;
  GPS_DATA* const request_;
  uint32_t requests_taken_ = 0;
};

// A flight near the Alps with a plan of five waypoints, the third one next,
// the aircraft between the second and the third.
void load_sample_flight(Gps& gps);

}  // namespace panel::sim
