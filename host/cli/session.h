// What the running commands share: the options that set up the world
// (variables, failures, the GPS), the frames they run, and a session that
// loads the module (or a panel's several), finds the gauge and installs it.
#pragma once

#include "cli/arguments.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "image/canvas.h"
#include "sim/world.h"

namespace panel::cli {

struct WorldOptions {
  std::vector<std::string> vars;   // TOKEN=VALUE, checked
  std::vector<uint32_t> failures;  // failure keys made active
  bool no_gps = false;
  std::string gps_size;            // "" or a checked unsigned 32-bit number
};

// --var, --failure, --no-gps, --gps-size, and --force (cli/contract_checks.h).
void add_world_options(Arguments& command, WorldOptions& options);
// --frames N (1 to 1000000) and --step SECONDS (0 to 60), the simulated
// time each frame lets pass.
void add_frames_option(Arguments& command, int& frames, double& step);
// --scale S: displayed pixels per design pixel (above 0, at most kMaxScale).
inline constexpr double kMaxScale = 32.0;
void add_scale_option(Arguments& command, double& scale);

// What every command that runs one gauge takes: MODULE and GAUGE, the world
// options and the frames; scale 0 means the header's design width.
struct GaugeOptions {
  std::string module;
  std::string gauge;
  WorldOptions world;
  int frames = 1;
  double step = 0.0;  // seconds per frame; 0: the world stands still
  double scale = 0.0;
};
// MODULE GAUGE, the world options and --frames; --scale where with_scale.
void add_gauge_options(Arguments& command, GaugeOptions& options, bool with_scale);
// X Y: a displayed point of the gauge.
void add_point_arguments(Arguments& command, int& x, int& y);

// Empty for a displayed point inside a gauge of that design size at that
// scale; else "the point lies outside the gauge (W x H displayed pixels)".
std::string outside_note(int design_width, int design_height, double scale, int x, int y);

// Makes the folder (and those above it) unless it is there; false, after
// "panelhost COMMAND: cannot make the folder DIR: REASON" on stderr, when it
// cannot be made or is no folder.
bool make_folder(const std::string& command, const std::string& dir);
// Writes the canvas as a PNG at path, making its folder first; false, after
// "panelhost COMMAND: cannot write PATH: REASON" on stderr, when it cannot.
bool write_png_file(const std::string& command, const Canvas& canvas, const std::string& path);
// A file name that ends in .png (the host writes PNG only), for OUT arguments.
ValueCheck png_file_name();

// A world and a host over it with the module loaded.
struct Session {
  sim::World world;
  PanelHost host{world};

  // Loads the module; on failure prints "panelhost: PATH: REASON", sets
  // *status (2 for a file that cannot be read as a module, 1 for a module
  // that will not load) and returns false.
  bool open(const std::string& path, int* status = nullptr);
  // The same for any module of the host (one of a panel's several).
  bool open(LoadedModule& module, const std::string& path, int* status = nullptr);
  // The gauge of that name; null, after printing which gauges there are, when none.
  GAUGEHDR* gauge(const std::string& name);
  // A module with a flight map flies the sample flight; then the options' variables,
  // failures and GPS settings.
  void apply(const WorldOptions& options);
  // Installs the gauge at the scale (0: the header's design width, which
  // becomes *scale) and runs the frames.
  // False, with nothing run, when the gauge cannot be installed.
  bool start(GAUGEHDR* gauge, double* scale, int frames, double step);
  // Runs frames, each letting step seconds of simulated time pass.
  void run_frames(int frames, double step);
  // The module loaded, the gauge found and its contract checks passed
  // (cli/contract_checks.h), the world options applied, the
  // gauge installed at the options' scale (else its design width, into
  // *scale) and the frames run. Null, with *status set, on failure.
  GAUGEHDR* begin(const GaugeOptions& options, double* scale, int* status);

  // The service slots each module called against its contract, what its
  // callbacks did against it and the faults of calls into it, printed, each
  // line naming its module; the exit status of a running command.
  int report_violations(std::FILE* out = stdout);
  // The exit status of a command that ends with status, after what the module
  // did against its contract is reported.
  int finish(int status);
};

}  // namespace panel::cli
