/*
 * Gives the gauge commands their common steps: options bound to plain structs, output folders and
 * pictures written with a worded error, and a Session that loads a module and runs it.
 * Session::begin takes one gauge through the whole order: load, contract checks, lookup, world
 * options, install, frames. Panel commands go through similar steps one at a time. What the
 * modules do wrong on the way gathers in their logs, and finish turns those logs into the exit
 * status at the end.
 */
#include "cli/session.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <set>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/values.h"
#include "render/render.h"
#include "sim/tokens.h"
#include "support/near_miss.h"

namespace panel::cli {

// Variables and the GPS size stay text, checked at parsing and read again in Session::apply;
// failures are turned into key numbers at parsing. One value per flag keeps a repeatable option
// from taking the positionals that follow it.
void add_world_options(Arguments& command, WorldOptions& options) {
  command.add_option("--var", options.vars, "set a host variable before the frames (repeatable; panelhost tables lists the tokens)")
      ->type_name("TOKEN=VALUE")
      ->allow_extra_args(false)
      ->check(token_assignment());
  command.add_option("--failure", options.failures,
                     "make a failure key active, by number or name (repeatable; panelhost tables lists them)")
      ->type_name("KEY")
      ->allow_extra_args(false)
      ->transform(failure_key());
  command.add_flag("--no-gps", options.no_gps, "the host publishes no GPS records");
  command.add_option("--gps-size", options.gps_size, "the GPS data record claims to be N bytes long")
      ->type_name("N")
      ->check(uint32_value());
  add_force_option(command);
}

void add_frames_option(Arguments& command, int& frames, double& step) {
  command.add_option("--frames", frames, "frames to run first (default 1)")->type_name("N")->check(integer_in(1, 1000000));
  command.add_option("--step", step,
                     "simulated seconds each frame lets pass (default 0: the world stands still; 18 frames a second: 0.0556)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, true, 60.0));
}

void add_scale_option(Arguments& command, double& scale) {
  command.add_option("--scale", scale, "displayed pixels per design pixel (default: the header's design width)")
      ->type_name("S")
      ->check(number_in(0.0, false, kMaxScale));
}

void add_gauge_options(Arguments& command, GaugeOptions& options, bool with_scale) {
  command.add_option("MODULE", options.module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("GAUGE", options.gauge, "the gauge's name, as its header has it")->required();
  if (with_scale) add_scale_option(command, options.scale);
  add_world_options(command, options.world);
  add_frames_option(command, options.frames, options.step);
}

// Positionals are filled in the order they are added, so this goes after add_gauge_options to give
// MODULE GAUGE X Y. Negative values are accepted, which lets a point lie outside the gauge.
void add_point_arguments(Arguments& command, int& x, int& y) {
  command.add_option("X", x, "displayed pixels from the gauge's left edge")->required()->check(integer_in(-100000, 100000));
  command.add_option("Y", y, "displayed pixels from the gauge's top edge")->required()->check(integer_in(-100000, 100000));
}

// Empty for a point inside. The scale must be above 0, as it divides. The far edges are outside:
// at 200 x 100 design pixels and scale 1.5, x = 299 maps to 199.3 and is inside, while x = 300
// maps to 200 and is not; the note then says 300 x 150.
std::string outside_note(int design_width, int design_height, double scale, int x, int y) {
  const double px = x / scale, py = y / scale;
  if (px >= 0 && px < design_width && py >= 0 && py < design_height) return "";
  const int w = static_cast<int>(std::ceil(design_width * scale)), h = static_cast<int>(std::ceil(design_height * scale));
  return "the point lies outside the gauge (" + std::to_string(w) + " x " + std::to_string(h) + " displayed pixels)";
}

bool make_folder(const std::string& command, const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path = fs::path(dir);
  if (!fs::is_directory(path, error)) {
    error.clear();
    fs::create_directories(path, error);
    // The creation may report no error although a plain file holds the name, so the result is
    // looked at again.
    if (!error && !fs::is_directory(path)) error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return true;
  const bool taken = fs::exists(path) && !fs::is_directory(path);
  std::fprintf(stderr, "panelhost %s: cannot make the folder %s: %s\n", command.c_str(), dir.c_str(),
               taken ? "a file of that name is in the way" : error.message().c_str());
  return false;
}

bool write_png_file(const std::string& command, const Canvas& canvas, const std::string& path) {
  // A bare file name has an empty parent and needs no folder.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && !make_folder(command, parent.string())) return false;
  // write_png says only that it failed. Clearing errno first lets a nonzero value afterwards be
  // read as the reason, and zero as a failure to encode.
  errno = 0;
  if (canvas.write_png(path)) return true;
  // Saved at once, since later library calls may change errno.
  const int why = errno;
  std::fprintf(stderr, "panelhost %s: cannot write %s: %s\n", command.c_str(), path.c_str(),
               why ? std::strerror(why) : "the picture could not be encoded");
  return false;
}

// An empty return accepts the name. Only the last extension counts, in any case: a.PNG passes,
// a.png.txt does not.
ValueCheck png_file_name() {
  return ValueCheck{
      [](std::string& text) -> std::string {
        const std::string ext = std::filesystem::path(text).extension().string();
        std::string lower;
        // tolower is undefined for a negative char, hence the cast to unsigned char.
        for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == ".png") return "";
        return "\"" + text + "\" does not end in .png (the host writes PNG pictures only)";
      },
      ""};
}

// Null comes with *status set to a failure. The status is set back to kExitBadInput after each
// step that may have changed it, so that a failed lookup does not return what an earlier step left
// there.
GAUGEHDR* Session::begin(const GaugeOptions& options, double* scale, int* status) {
  *status = kExitBadInput;
  if (!open(options.module, status)) return nullptr;
  *status = kExitBadInput;
  // The module's checks even where it has no such gauge: what is wrong with it comes first.
  GAUGEHDR* found = host.module().find_gauge(options.gauge);
  // A gauge that was not found gives an empty list, not a null entry.
  if (!contract_checks_allow(nullptr, host, found ? std::vector<GAUGEHDR*>{found} : std::vector<GAUGEHDR*>{}, status)) {
    return nullptr;
  }
  *status = kExitBadInput;
  // Looked up a second time for the message: this call prints the names the module does have.
  GAUGEHDR* g = gauge(options.gauge);
  if (!g) return nullptr;
  apply(options.world);
  *scale = options.scale;
  if (!start(g, scale, options.frames, options.step)) {
    *status = report_violations();
    // A start can fail with nothing in the logs; null must not go out with kExitOk.
    if (*status == kExitOk) *status = kExitFailed;
    return nullptr;
  }
  *status = kExitOk;
  return g;
}

bool Session::open(const std::string& path, int* status) { return open(host.module(), path, status); }

// status may be null and is written only on failure. A file that cannot be read as a module counts
// as bad input, any other load problem as a failed run.
bool Session::open(LoadedModule& module, const std::string& path, int* status) {
  std::string error;
  if (module.load(path, &error)) return true;
  std::fprintf(stderr, "panelhost: %s: %s\n", path.c_str(), error.c_str());
  if (status) *status = module.load_problem() == LoadProblem::Unreadable ? kExitBadInput : kExitFailed;
  return false;
}

GAUGEHDR* Session::gauge(const std::string& name) {
  if (GAUGEHDR* g = host.module().find_gauge(name)) return g;
  std::string names;
  std::vector<std::string> known;
  for (GAUGEHDR* g : host.module().gauges()) {
    const std::string quoted = gauge_name(g);
    // gauge_name puts the name in quotes; the first and last characters are cut so that the hint
    // compares bare names.
    known.push_back(quoted.substr(1, quoted.size() - 2));
    names += (names.empty() ? "" : ", ") + known.back();
  }
  std::fprintf(stderr, "panelhost: the module has no gauge \"%s\" (it has: %s)%s\n", name.c_str(),
               names.empty() ? "none" : names.c_str(), did_you_mean(name, known).c_str());
  return nullptr;
}

// Call it before the gauges are installed and the frames run. The order inside matters too: sample
// flight, failures, variables, then the GPS changes, so a later step overrides an earlier one
// where they touch the same value.
void Session::apply(const WorldOptions& options) {
  // The GPS flies the sample flight; its records are offered by name to any
  // module that looks them up.
  sim::load_sample_flight(world.gps());
  // The failures act at once (a failed receiver shows its flag in the first
  // frame); a --var given beside them still has the last word.
  for (uint32_t key : options.failures) world.set_failure(key, true);
  for (const std::string& v : options.vars) {
    TokenValue tv{};
    if (!read_token_assignment(v, &tv)) continue;
    // Written first, then read back for the range check, so the warning judges the value as the
    // world holds it. The warning does not undo the write.
    world.write_raw(tv.token, tv.raw);
    // Kept as given, and told: a value the aircraft cannot take.
    const std::string why = sim::range_warning(tv.token, world.vars().get(tv.token));
    if (!why.empty()) std::fprintf(stderr, "panelhost: warning: --var %s: %s\n", v.c_str(), why.c_str());
  }
  if (options.no_gps) host.services().publish_gps(false);
  uint32_t size = 0;
  if (parse_uint32(options.gps_size, &size)) {
    // The size is captured by value because the function is kept in the world and outlives this
    // local.
    world.gps().tamper = [size](GPS_DATA& data) { data.size = size; };
  }
}

bool Session::start(GAUGEHDR* gauge, double* scale, int frames, double step) {
  // Written this way round, the test also sends a NaN to the default. The caller gets the scale in
  // use back through the pointer.
  if (!(*scale > 0)) *scale = Renderer(host).default_scale(gauge);
  if (!host.gauges().install(gauge, static_cast<float>(*scale))) return false;
  run_frames(frames, step);
  return true;
}

// Simulated time moves by frames times step: 36 frames at 0.0556 let about 2 seconds pass, and a
// step of 0 runs the frames with the clock standing still.
void Session::run_frames(int frames, double step) {
  for (int f = 0; f < frames; ++f) host.clock().tick(step);
}

// Goes through the log of each module in the host and returns kExitFailed if one of them holds an
// entry, whatever the number of lines printed.
int Session::report_violations(std::FILE* out) {
  host.module().check_heaps();
  bool clean = true;
  for (const auto& m : host.modules()) {
    const ModuleLog& log = m->module.log();
    // Each line names its module: "MYGAUGE: the update routine of "MyClock" ...".
    const std::string who = m->module.name().empty() ? std::string() : m->module.name() + ": ";
    // Each forbidden call once, however often it came.
    std::set<std::string> told;
    // The two lists run in parallel, but the one of calls may be shorter, so its index is tested.
    // Repeats are dropped by the finished line: slot 12 called three times in one routine prints
    // once, in two routines twice.
    for (size_t k = 0; k < log.violations().size(); ++k) {
      std::string line = "slot " + std::to_string(log.violations()[k]) + " called";
      if (k < log.violation_calls().size() && !log.violation_calls()[k].empty()) line += " (in " + log.violation_calls()[k] + ")";
      if (told.insert(line).second) std::fprintf(out, "  contract violation: %s%s\n", who.c_str(), line.c_str());
    }
    for (const std::string& what : log.element_violations()) std::fprintf(out, "  contract violation: %s%s\n", who.c_str(), what.c_str());
    for (const std::string& what : log.module_faults()) std::fprintf(out, "  fault: %s%s\n", who.c_str(), what.c_str());
    clean = clean && log.violations().empty() && log.element_violations().empty() && log.module_faults().empty();
  }
  std::fflush(out);
  return clean ? kExitOk : kExitFailed;
}

// The report is made even when status is already a failure, so its lines still get printed; the
// earlier failure then wins over the one from the logs.
int Session::finish(int status) {
  const int reported = report_violations();
  return status != kExitOk ? status : reported;
}

}  // namespace panel::cli
