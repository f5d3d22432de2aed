#include "bench/bench.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "core/wall_clock.h"
#include "gps_records.h"
#include "inspect/module_info.h"
#include "panel/panel_drawing.h"
#include "probe/allocations.h"
#include "probe/guard.h"
#include "probe/page_heap.h"
#include "probe/resume_point.h"
#include "render/render.h"
#include "scenario/player.h"
#include "scenario/scenario.h"
#include "scenario/scenario_panel.h"
#include "sim/guarded_memory.h"
#include "support/files.h"
#include "support/handles.h"

namespace panel::bench {

namespace {

// When the measuring's time is up (now_seconds), and what a frame of every
// gauge and a call into the module took on average where they were timed:
// what the later parts estimate their time from.
double g_deadline = 0;
double g_frame_seconds = 0, g_call_seconds = 0;

double time_left() { return std::max(0.0, g_deadline - now_seconds()); }

// How many repeats of something that takes each seconds fit in at_most
// seconds (and in the time left), between 1 and wanted.
int fitting(int wanted, double each, double at_most) {
  if (each <= 0) return wanted;
  const double room = std::min(at_most, time_left()) / each;
  return static_cast<int>(std::clamp(room, 1.0, static_cast<double>(wanted)));
}

// Called where a part would not end in the time left: says so on stderr.
void left_out(const std::string& what, double needed) {
  std::fprintf(stderr, "panelhost bench: %s left out: it would take about %.0f s, past the %.0f s left for measuring\n",
               what.c_str(), needed, time_left());
}

// The seconds one frame of the host takes, timed once.
double one_frame(PanelHost& host) {
  const double t0 = now_seconds();
  host.clock().tick(1.0 / 18);
  return now_seconds() - t0;
}

// The median of runs of f, each timed whole, in seconds.
double median_seconds(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double t0 = now_seconds();
    f();
    times.push_back(now_seconds() - t0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The floor of every call the host makes: an indirect call of a function
// that does nothing, through a pointer the compiler cannot see through.
__attribute__((noinline)) void empty_function() { asm volatile(""); }
void (*volatile g_empty)() = empty_function;

double empty_call_seconds() {
  constexpr int kCalls = 1000000;
  return median_seconds(5, [] {
           for (int i = 0; i < kCalls; ++i) g_empty();
         }) /
         kCalls;
}

std::string gauge_label(const GAUGEHDR* g) { return g && g->name ? g->name : "?"; }

// Installs every gauge of the module's table, for the figures of a whole panel.
void install_every_gauge(PanelHost& host) {
  for (GAUGEHDR* g : host.module().gauges()) host.gauges().install(g);
}

// Per gauge, installed alone: a frame in which no time passes, against as
// many empty indirect calls as the frame makes into the module.
void measure_gauge_frames(const Opener& open, double empty_call, int runs, std::vector<Figure>* out) {
  for (size_t i = 0;; ++i) {
    const ReadyHost r = open("", true);
    if (!r.host || i >= r.host->module().table_length()) return;
    PanelHost& host = *r.host;
    GAUGEHDR* g = host.module().gauge(i);
    if (!g || !host.gauges().install(g)) continue;
    const double first = one_frame(host);
    for (int k = fitting(20, first, 0.5); k > 1; --k) host.clock().tick();
    const int kFrames = fitting(200, first, 1.0 / runs);
    const uint64_t calls0 = module_calls_made();
    const double t = median_seconds(runs, [&] {
                       for (int k = 0; k < kFrames; ++k) host.clock().tick();
                     }) /
                     kFrames;
    const double calls = static_cast<double>(module_calls_made() - calls0) / (kFrames * runs);
    char floor_name[64];
    std::snprintf(floor_name, sizeof floor_name, "%.0f empty indirect calls", calls);
    out->push_back({.name = "frame of " + gauge_label(g), .value = t * 1e6, .unit = "us", .floor = calls * empty_call * 1e6,
                    .floor_name = floor_name});
  }
}

// The first waypoint of the plan the session flies, where the bench's plans start.
GPS_WAYPOINT plan_start(const sim::Gps& gps) {
  return gps.plan.empty() ? sim::make_waypoint("WPT", 47.4, 8.6, 500) : gps.plan.front();
}

// A plan of count waypoints spiralling out from first.
void lay_plan(sim::Gps& gps, const GPS_WAYPOINT& first, int count) {
  gps.plan.clear();
  for (int k = 0; k < count; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "W%02d", k);
    const double lat = sim::latitude_degrees(first.latitude) + 0.01 * k * std::sin(k * 0.7);
    const double lon = sim::longitude_degrees(first.longitude) + 0.01 * k * std::cos(k * 0.7);
    gps.plan.push_back(sim::make_waypoint(name, lat, lon, 500));
  }
  gps.active = count > 2 ? 2 : 0;
}

// The frame of a gauge that reads the GPS records (index in the table) with
// a plan of 32 waypoints, its GPS records against their guards, against the
// same frame with the records in ordinary memory (a module loaded afresh for each).
void measure_map_guards(const Opener& open, size_t index, int runs, std::vector<Figure>* out) {
  double seconds[2] = {0, 0};
  std::string name;
  for (const bool guarded : {true, false}) {
    sim::set_guard_pages(guarded);
    const ReadyHost r = open("", true);
    sim::set_guard_pages(true);
    if (!r.host) return;
    PanelHost& host = *r.host;
    GAUGEHDR* map = host.module().gauge(index);
    if (!map || !host.gauges().install(map)) return;
    name = gauge_label(map);
    sim::Gps& gps = host.world().gps();
    lay_plan(gps, plan_start(gps), 32);
    for (int k = 0; k < 5; ++k) host.clock().tick();
    const int kFrames = fitting(50, g_frame_seconds, 1.0 / runs);
    seconds[guarded ? 0 : 1] = median_seconds(runs, [&] {
                                 for (int k = 0; k < kFrames; ++k) host.clock().tick();
                               }) /
                               kFrames;
  }
  out->push_back({.name = "map frame, 32 waypoints, guarded GPS", .value = seconds[0] * 1e6,
                  .unit = "us", .floor = seconds[1] * 1e6, .floor_name = "the same, GPS in ordinary memory",
                  .note = "gauge " + name});
}

// The frame of a gauge that reads the GPS records (index in the table) with
// its plan at 0, 5, 16 and 32 waypoints, against the same GDI calls made
// directly on the same surfaces.
void measure_map(const Opener& open, size_t index, int runs, std::vector<Figure>* out) {
  const ReadyHost r = open("", true);
  if (!r.host) return;
  PanelHost& host = *r.host;
  GAUGEHDR* map = host.module().gauge(index);
  if (!map || !host.gauges().install(map)) return;
  sim::Gps& gps = host.world().gps();
  const GPS_WAYPOINT first = plan_start(gps);
  for (int count : {0, 5, 16, 32}) {
    lay_plan(gps, first, count);
    for (int k = 0; k < 5; ++k) host.clock().tick();
    const int kFrames = fitting(50, g_frame_seconds, 1.0 / runs);
    const double frame = median_seconds(runs, [&] {
                           for (int k = 0; k < kFrames; ++k) host.clock().tick();
                         }) /
                         kFrames;
    host.log().clear_gdi_calls();
    host.clock().tick();
    const std::vector<GdiCall> calls = host.log().gdi_calls();
    std::vector<std::vector<POINT>> polygons;
    for (const GdiCall& c : calls) {
      if (c.op != GdiOp::Polygon) continue;
      std::vector<POINT> points;
      for (size_t k = 0; k + 1 < c.args.size(); k += 2) points.push_back({c.args[k], c.args[k + 1]});
      polygons.push_back(std::move(points));
    }
    const double direct = median_seconds(runs, [&] {
                            for (int k = 0; k < kFrames; ++k) {
                              size_t polygon = 0;
                              for (const GdiCall& c : calls) {
                                const int32_t* a = c.args.data();
                                switch (c.op) {
                                  case GdiOp::GetStockObject: GetStockObject(a[0]); break;
                                  case GdiOp::SelectObject:
                                    if (a[0] >= 0) SelectObject(c.dc, GetStockObject(a[0]));
                                    break;
                                  case GdiOp::Rectangle: Rectangle(c.dc, a[0], a[1], a[2], a[3]); break;
                                  case GdiOp::Ellipse: Ellipse(c.dc, a[0], a[1], a[2], a[3]); break;
                                  case GdiOp::Polygon: {
                                    const auto& p = polygons[polygon++];
                                    Polygon(c.dc, p.data(), static_cast<int>(p.size()));
                                    break;
                                  }
                                  case GdiOp::MoveToEx: MoveToEx(c.dc, a[0], a[1], nullptr); break;
                                  case GdiOp::LineTo: LineTo(c.dc, a[0], a[1]); break;
                                }
                              }
                              GdiFlush();
                            }
                          }) /
                          kFrames;
    char name[64], floor_name[64];
    std::snprintf(name, sizeof name, "map frame, %d waypoints", count);
    std::snprintf(floor_name, sizeof floor_name, "its %u GDI calls made directly", static_cast<unsigned>(calls.size()));
    out->push_back({.name = name, .value = frame * 1e6, .unit = "us", .floor = direct * 1e6, .floor_name = floor_name,
                    .note = "gauge " + gauge_label(map)});
  }
}

// Every gauge installed: the renderer per output pixel at three scales and
// PNG encoding, against a plain copy of the same pixels, and PNG files
// against writing their bytes alone; allocations per
// steady-state frame; one guarded call against an empty one.
void measure_panel(const Opener& open, const std::string& out_dir, int runs, std::vector<Figure>* out) {
  const ReadyHost r = open("", true);
  if (!r.host) return;
  PanelHost& host = *r.host;
  install_every_gauge(host);
  const double first = one_frame(host);
  for (int k = fitting(20, first, 0.5); k > 1; --k) host.clock().tick(1.0 / 18);
  Renderer renderer(host);
  const std::vector<GAUGEHDR*> gauges = host.gauges().installed();
  for (double scale : {0.5, 1.0, 2.0}) {
    std::vector<Canvas> pictures;
    for (GAUGEHDR* g : gauges) pictures.push_back(renderer.render(g, scale));
    double pixels = 0;
    size_t most = 0;
    for (const Canvas& c : pictures) {
      pixels += static_cast<double>(c.width()) * c.height();
      most = std::max(most, c.pixels().size());
    }
    const double drawn = median_seconds(runs, [&] {
      for (GAUGEHDR* g : gauges) renderer.render(g, scale);
    });
    std::vector<Rgba> copy(most);
    const double copied = median_seconds(runs * 4, [&] {
      for (const Canvas& c : pictures) std::memcpy(copy.data(), c.pixels().data(), c.pixels().size() * sizeof(Rgba));
    });
    char name[64];
    std::snprintf(name, sizeof name, "renderer at scale %g", scale);
    char note[96];
    std::snprintf(note, sizeof note, "%d gauges, %.0f pixels in %.1f ms", static_cast<int>(gauges.size()), pixels, drawn * 1e3);
    out->push_back({.name = name, .value = drawn / pixels * 1e9, .unit = "ns/pixel", .floor = copied / pixels * 1e9,
                    .floor_name = "a plain copy of the same pixels", .limit = scale >= 1.0 ? 20.0 : 0.0, .note = note,
                    .with_module = true});
    if (scale == 2.0) {
      // A renderer of its own for each picture: the gauges' backgrounds drawn too.
      const double first = median_seconds(runs, [&] {
        for (GAUGEHDR* g : gauges) Renderer(host).render(g, scale);
      });
      out->push_back({.name = "renderer at scale 2, first picture", .value = first / pixels * 1e9, .unit = "ns/pixel",
                      .floor = copied / pixels * 1e9, .floor_name = "a plain copy of the same pixels",
                      .note = "each gauge's background drawn as well"});
    }
    if (scale == 1.0) {
      // Encoding alone, then whole files: against the same bytes written to the same files.
      const double encoded = median_seconds(runs, [&] {
        for (const Canvas& c : pictures) c.png();
      });
      out->push_back({.name = "PNG encoding at scale 1", .value = encoded / pixels * 1e9, .unit = "ns/pixel",
                      .floor = copied / pixels * 1e9, .floor_name = "a plain copy of the same pixels",
                      .note = "zlib at its fastest level"});
      std::vector<std::vector<unsigned char>> files;
      for (const Canvas& c : pictures) files.push_back(c.png());
      const std::string path = out_dir + "/bench_picture.png";
      const double written = median_seconds(runs, [&] {
        for (const Canvas& c : pictures) c.write_png(path);
      });
      const double bare = median_seconds(runs, [&] {
        for (const auto& bytes : files) support::write_file(path, bytes);
      });
      std::filesystem::remove(path);
      out->push_back({.name = "PNG files written at scale 1", .value = written / pixels * 1e9, .unit = "ns/pixel",
                      .floor = bare / pixels * 1e9, .floor_name = "the same bytes written to the same files",
                      .note = "one file per gauge"});
    }
  }
  // Steady state: long enough for the module's logs to have filled to their bounds once.
  for (int k = fitting(3000, first, 3.0); k > 0; --k) host.clock().tick(1.0 / 18);
  const int kFrames = fitting(50, first, 1.0);
  const uint64_t before = heap_allocations();
  for (int k = 0; k < kFrames; ++k) host.clock().tick(1.0 / 18);
  const double allocations = static_cast<double>(heap_allocations() - before) / kFrames;
  char per_gauge[64];
  std::snprintf(per_gauge, sizeof per_gauge, "%.1f per gauge", allocations / std::max<size_t>(1, gauges.size()));
  out->push_back({.name = "heap allocations per frame", .value = allocations, .unit = "", .floor = 0,
                  .floor_name = "none", .note = per_gauge});

  // One guarded call of a function that does nothing, the way every call into the module is made.
  constexpr int kCalls = 100000;
  // Kept for the call site: it outlives the module's note of the frames' calls.
  static const std::string what = "the bench's empty call";
  // Inside a frame, as a value callback is called (the heaps are walked at
  // the frame's end as often as a twentieth of the time allows).
  const double guarded_call = median_seconds(runs, [&] {
                                host.module().begin_frame();
                                for (int k = 0; k < kCalls; ++k) host.module().call_kept_name(what, [] { g_empty(); });
                                host.module().end_frame();
                              }) /
                              kCalls;
  out->push_back({.name = "one guarded call", .value = guarded_call * 1e9, .unit = "ns", .floor = empty_call_seconds() * 1e9,
                  .floor_name = "an empty indirect call", .target = 5.0});
  // What the guard keeps, made directly: a resume point for a fault, the
  // floating-point controls read before and after the call and compared,
  // and the x87 unit's exception flags read after it.
  volatile bool changed = false;
  const double kept = median_seconds(runs, [&] {
                        for (int k = 0; k < kCalls; ++k) {
                          ResumePoint resume;
                          const FpuState before = read_fpu_state();
                          if (set_resume_point(&resume) == 0) g_empty();
                          changed = changed | fpu_controls_differ(before, read_fpu_state()) | x87_exceptions_pending();
                        }
                      }) /
                      kCalls;
  out->push_back({.name = "guarded call, against its checks", .value = guarded_call * 1e9, .unit = "ns",
                  .floor = kept * 1e9, .floor_name = "a resume point and the FPU reads"});
}

// The panel file's main window as the live window draws it, a frame of the
// world and its gauges and then the drawing, against the 18 Hz budget.
void measure_panel_frame(const Opener& open, const std::string& panel_path, int runs, std::vector<Figure>* out) {
  const ReadyHost r = open(panel_path, true);
  if (!r.host) return;
  PanelHost& host = *r.host;
  Renderer renderer(host);
  std::string error;
  const PanelWindow* main = r.panel.main_window();
  if (!main || !install_panel(host, r.panel, &error)) {
    std::fprintf(stderr, "panelhost bench: %s: no main window can be drawn (the panel frame is left out) %s\n",
                 panel_path.c_str(), error.c_str());
    return;
  }
  auto panel_frame = [&] {
    host.clock().tick(1.0 / 18);
    return draw_window(renderer, host, *main);
  };
  for (int k = 0; k < 5; ++k) panel_frame();
  const Canvas panel = panel_frame();
  const double frame = median_seconds(runs, [&] { panel_frame(); });
  char note[64];
  std::snprintf(note, sizeof note, "%d x %d pixels", panel.width(), panel.height());
  out->push_back({.name = "full panel frame, drawn", .value = frame * 1e3, .unit = "ms", .floor = 1e3 / 18,
                  .floor_name = "the 18 Hz frame budget", .target = 1.0, .note = note, .with_module = true});
}

// The sample flight with and without its pictures, against the budget of
// a thousand times real time.
void measure_flight(const Opener& open, const std::string& path, const std::string& out_dir, std::vector<Figure>* out) {
  scenario::Scenario flight;
  std::string error;
  if (!scenario::read_file(path, scenario::host_names(), &flight, &error)) {
    std::fprintf(stderr, "panelhost bench: %s (the flight is left out)\n", error.c_str());
    return;
  }
  const double seconds = scenario::seconds_for(flight.total_frames);
  const std::string dir = out_dir + "/bench_flight";
  std::filesystem::create_directories(dir);
  const std::string panel_path = scenario::panel_file_for(path, flight);
  const double needed = 2.0 * static_cast<double>(flight.total_frames) * g_frame_seconds;
  if (needed > time_left()) {
    left_out("the flight " + path, needed);
    return;
  }
  auto fly = [&](const scenario::Scenario& f) {
    const ReadyHost r = open(panel_path, false);
    if (!r.host) return -1.0;
    const double t0 = now_seconds();
    const scenario::FlightResult result = scenario::fly(*r.host, f, dir, nullptr, panel_path.empty() ? nullptr : &r.panel);
    const double t = now_seconds() - t0;
    if (!result.passed) std::fprintf(stderr, "panelhost bench: the flight did not pass: %s\n", result.message.c_str());
    return t;
  };
  scenario::Scenario bare = flight;
  std::erase_if(bare.steps, [](const scenario::Step& s) { return s.action == scenario::Action::Png; });
  const double with = fly(flight), without = fly(bare);
  const std::string name = std::filesystem::path(path).stem().string();
  char note[96];
  for (auto [label, t] : {std::pair{" with its pictures", with}, std::pair{" without its pictures", without}}) {
    if (t <= 0) continue;
    std::snprintf(note, sizeof note, "%.0f s of flight at %.0f times real time", seconds, seconds / t);
    out->push_back({.name = name + label, .value = t, .unit = "s", .floor = seconds / 1000,
                    .floor_name = "a thousand times real time", .target = 1.0, .note = note, .with_module = true});
  }
}

// Runs panelhost itself with these arguments, its output thrown away; the
// seconds it took, or a negative number when it could not start or was
// ended at the end of the time left for measuring (said on stderr).
double run_self(const std::string& program, const std::string& arguments) {
  std::string line = "\"" + program + "\" " + arguments;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const support::Handle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = nul.get();
  start.hStdError = nul.get();
  PROCESS_INFORMATION process{};
  const double t0 = now_seconds();
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
    return -1;
  }
  const support::Handle thread(process.hThread), child(process.hProcess);
  if (WaitForSingleObject(child.get(), static_cast<DWORD>(time_left() * 1000) + 1) == WAIT_TIMEOUT) {
    TerminateProcess(child.get(), 1);
    WaitForSingleObject(child.get(), INFINITE);
    std::fprintf(stderr, "panelhost bench: panelhost %s ended after %.0f s, at the end of the time for measuring\n",
                 arguments.c_str(), now_seconds() - t0);
    return -1;
  }
  return now_seconds() - t0;
}

void measure_validation(const Settings& o, std::vector<Figure>* out) {
  const std::string quoted = "\"" + o.module + "\"";
  const double children = run_self(o.program, "validate " + quoted);
  const double in_process = run_self(o.program, "validate " + quoted + " --in-process");
  if (children <= 0 || in_process <= 0) return;
  out->push_back({.name = "validate", .value = children, .unit = "s", .floor = in_process,
                  .floor_name = "validate --in-process", .target = 2.0, .note = "whole processes, start-up included",
                  .with_module = true});
}

// A fuzz of a million cases (a whole process, its children at once)
// against as many guarded calls of an empty function with the heaps
// walked after each, as the fuzz walks them, one after another here.
void measure_fuzz(const Settings& o, const Opener& open, std::vector<Figure>* out) {
  constexpr double kCases = 1e6;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const double needed = kCases * g_call_seconds / std::max<DWORD>(1, info.dwNumberOfProcessors);
  if (needed > time_left() / 2) {
    left_out("validate --fuzz 1000000", needed);
    return;
  }
  const double fuzz = run_self(o.program, "validate \"" + o.module + "\" --fuzz 1000000 --seed 0x5EED");
  if (fuzz <= 0) return;
  const ReadyHost r = open("", false);
  if (!r.host) return;
  PanelHost& host = *r.host;
  host.module().set_heap_checks(LoadedModule::HeapChecks::EveryCall);
  constexpr int kCalls = 20000;
  static const std::string what = "the bench's empty call";
  const double t0 = now_seconds();
  for (int k = 0; k < kCalls; ++k) host.module().call_kept_name(what, [] { g_empty(); });
  const double per_call = (now_seconds() - t0) / kCalls;
  char rate[64];
  std::snprintf(rate, sizeof rate, "%.0f cases/s, whole processes", kCases / fuzz);
  out->push_back({.name = "validate --fuzz 1000000", .value = fuzz, .unit = "s", .floor = per_call * kCases,
                  .floor_name = "10^6 empty guarded calls, heaps walked after each", .note = rate});
}

BOOL CALLBACK add_resource_size(HMODULE m, LPCSTR type, LPSTR name, LONG_PTR sum) {
  if (HRSRC r = FindResourceA(m, name, type)) *reinterpret_cast<double*>(sum) += SizeofResource(m, r);
  return TRUE;
}

void measure_file(PanelHost& host, const std::string& module, std::vector<Figure>* out) {
  std::error_code error;
  const double size = static_cast<double>(std::filesystem::file_size(module, error));
  if (error) return;
  double bitmaps = 0;
  EnumResourceNamesA(host.module().handle(), reinterpret_cast<LPCSTR>(RT_BITMAP), add_resource_size,
                     reinterpret_cast<LONG_PTR>(&bitmaps));
  if (bitmaps > 0) {
    out->push_back({.name = "module file", .value = size / 1024, .unit = "KiB", .floor = bitmaps / 1024,
                    .floor_name = "its bitmaps, uncompressed"});
  }
}

// The gauges of the module that look the GPS records up by name, by their
// table index: the ones the map figures time.
std::vector<size_t> gps_gauges(const Opener& open) {
  std::vector<size_t> found;
  const ReadyHost r = open("", true);
  if (!r.host) return found;
  for (size_t i = 0; i < r.host->module().table_length(); ++i) {
    GAUGEHDR* g = r.host->module().gauge(i);
    if (g && inspect::records_asked(*r.host, g).count(GPS_DATA_NAME)) found.push_back(i);
  }
  return found;
}

// Every gauge installed, each call into the module timed apart over frames
// of 1/18 s (probe/call_costs.h): its mean against an empty indirect call,
// its worst beside it; then, in a session of its own with the module's heap
// imports routed to the page heap, the blocks the module takes a frame and
// the bytes it holds.
void measure_calls(const Opener& open, double empty_call, std::vector<Figure>* out, std::vector<CallCost>* slow) {
  {
    const ReadyHost r = open("", true);
    if (!r.host) return;
    PanelHost& host = *r.host;
    install_every_gauge(host);
    CallCosts costs;
    const double first = one_frame(host);
    for (int k = fitting(18, first, 1.0); k > 1; --k) host.clock().tick(1.0 / 18);
    costs.clear();
    const int frames = fitting(200, first, 3.0);
    const double t0 = now_seconds();
    for (int k = 0; k < frames; ++k) host.clock().tick(1.0 / 18);
    g_frame_seconds = (now_seconds() - t0) / frames;
    uint64_t calls = 0;
    double seconds = 0;
    for (const CallCost& c : costs.costs()) {
      calls += c.calls;
      seconds += c.seconds;
      std::string note = "worst " + call_time_text(c.worst) + ", " + std::to_string(c.calls) + " calls";
      if (c.is_slow()) note += ": SLOW, more than a tenth of the 1/18 s frame";
      out->push_back({.name = "call: " + c.what, .value = c.mean() * 1e6, .unit = "us", .floor = empty_call * 1e6,
                      .floor_name = "an empty indirect call", .note = note, .with_module = true});
    }
    g_call_seconds = calls ? seconds / static_cast<double>(calls) : 0;
    if (slow) *slow = costs.slow_calls();
  }
  const ReadyHost r = open("", true);
  if (!r.host) return;
  PanelHost& host = *r.host;
  // Routed once: a module the page heap already routes keeps its routes.
  const int routes = host.module().heap_routes() > 0 ? host.module().heap_routes()
                                                     : page_heap::route_module(host.module().handle());
  if (routes == 0) {
    out->push_back({.name = "the module's heap blocks a frame", .value = 0, .unit = "", .floor = 0, .floor_name = "none",
                    .note = "not seen: the module imports no heap function (its allocator linked in)",
                    .with_module = true});
    return;
  }
  install_every_gauge(host);
  for (int k = fitting(18, g_frame_seconds, 1.0); k > 0; --k) host.clock().tick(1.0 / 18);
  const uint64_t given = page_heap::blocks_given(), held = page_heap::held_bytes();
  const int frames = fitting(100, g_frame_seconds, 2.0);
  for (int k = 0; k < frames; ++k) host.clock().tick(1.0 / 18);
  const double blocks = static_cast<double>(page_heap::blocks_given() - given) / frames;
  const double held_at_end = static_cast<double>(page_heap::held_bytes());
  const double grown = (held_at_end - static_cast<double>(held)) / frames;
  char note[128];
  std::snprintf(note, sizeof note, "%d frames, its heap imports routed to the page heap", frames);
  out->push_back({.name = "the module's heap blocks a frame", .value = blocks, .unit = "", .floor = 0,
                  .floor_name = "none", .note = note, .with_module = true});
  std::snprintf(note, sizeof note, "%.0f bytes more a frame", grown);
  out->push_back({.name = "the module's heap bytes held", .value = held_at_end / 1024, .unit = "KiB", .floor = 0,
                  .floor_name = "none", .note = note, .with_module = true});
}

}  // namespace

std::string slow_call_line(const CallCost& c) {
  return "slow call: " + c.what + " took " + call_time_text(c.worst) + " at worst, " + call_time_text(c.mean()) +
         " on average: more than a tenth of the 1/18 s frame (" + call_time_text(kSlowCallSeconds) + ")";
}

// A small block given and freed by the page heap (what a module's malloc and
// free cost under validate or --page-heap), against the same of the C
// runtime's heap.
void measure_page_heap(int runs, std::vector<Figure>* out) {
  constexpr int kBlocks = 2000;
  std::vector<void*> blocks(kBlocks);
  auto cycle = [&](void* (*give)(size_t), void (*take)(void*)) {
    return median_seconds(runs, [&] {
             for (void*& b : blocks) b = give(24);
             for (void* b : blocks) take(b);
           }) /
           kBlocks;
  };
  const double paged = cycle(page_heap::give, page_heap::take_back);
  const double plain = cycle([](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
  out->push_back({.name = "a 24-byte block, page heap", .value = paged * 1e6, .unit = "us", .floor = plain * 1e6,
                  .floor_name = "the C runtime's malloc and free"});
}

std::vector<Figure> measure(const Settings& o, const Opener& open, std::vector<CallCost>* slow_calls) {
  g_deadline = now_seconds() + o.seconds;
  const int runs = o.quick ? 3 : 7;
  std::vector<Figure> figures;
  const double empty_call = empty_call_seconds();
  measure_calls(open, empty_call, &figures, slow_calls);
  measure_gauge_frames(open, empty_call, runs, &figures);
  const std::vector<size_t> maps = gps_gauges(open);
  for (size_t index : maps) measure_map(open, index, runs, &figures);
  for (size_t index : maps) measure_map_guards(open, index, runs, &figures);
  measure_panel(open, o.out, runs, &figures);
  if (!o.panel.empty()) measure_panel_frame(open, o.panel, runs, &figures);
  if (!o.scenario.empty()) measure_flight(open, o.scenario, o.out, &figures);
  measure_page_heap(runs, &figures);
  if (!o.quick) measure_validation(o, &figures);
  if (!o.quick) measure_fuzz(o, open, &figures);
  if (const ReadyHost r = open("", false); r.host) measure_file(*r.host, o.module, &figures);
  if (!o.own_module) {
    for (Figure& f : figures) {
      if (!f.with_module || (f.target <= 0 && f.limit <= 0)) continue;
      f.target = f.limit = 0;
      f.note += f.note.empty() ? "" : "; ";
      f.note += "the host's target is for its own module";
    }
  }
  return figures;
}

// The machine in one line: processor, processors, the Wine under us, the date.
std::string machine() {
  char cpu[128] = "an unknown processor";
  DWORD size = sizeof cpu;
  RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
               RRF_RT_REG_SZ, nullptr, cpu, &size);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  using WineVersion = const char*(CDECL*)();
  const auto wine = reinterpret_cast<WineVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
  char date[32];
  const std::time_t t = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&t));
  std::string text = cpu;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  char rest[160];
  std::snprintf(rest, sizeof rest, ", %lu processors, %s%s, %s", static_cast<unsigned long>(info.dwNumberOfProcessors),
                wine ? "Wine " : "Windows", wine ? wine() : "", date);
  return text + rest;
}

namespace {

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

std::string figure_value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, v >= 100 || v == 0 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : "%.3g", v);
  return text;
}

}  // namespace

std::string text_report(const std::string& where, const std::vector<Figure>& figures) {
  std::string text = "panelhost bench on " + where + "\n\n";
  // The names' column as wide as the longest (a call's name can be long).
  int width = 34;
  for (const Figure& f : figures) width = std::max(width, static_cast<int>(f.name.size()));
  char line[800];
  std::snprintf(line, sizeof line, "%-*s %12s  %12s %-36s %8s  %s\n", width, "figure", "value", "floor",
                "(what the floor is)", "ratio", "target");
  text += line;
  for (const Figure& f : figures) {
    const std::string value = figure_value(f.value) + (f.unit.empty() ? "" : " " + f.unit);
    const std::string floor = figure_value(f.floor) + (f.unit.empty() ? "" : " " + f.unit);
    const std::string ratio = f.floor > 0 ? figure_value(f.ratio()) : "-";
    std::string target;
    if (f.target > 0) {
      target = "<= " + figure_value(f.target) + (f.ratio() <= f.target ? " met" : " NOT MET");
    } else if (f.limit > 0) {
      target = "<= " + figure_value(f.limit) + " " + f.unit + (f.value <= f.limit ? " met" : " NOT MET");
    } else if (f.floor == 0 && !f.with_module) {
      target = f.value == 0 ? "0 met" : "0 NOT MET";
    }
    std::snprintf(line, sizeof line, "%-*s %12s  %12s %-36s %8s  %s%s%s\n", width, f.name.c_str(), value.c_str(), floor.c_str(),
                  ("(" + f.floor_name + ")").c_str(), ratio.c_str(), target.c_str(), f.note.empty() ? "" : "  ",
                  f.note.c_str());
    text += line;
  }
  return text;
}

std::string json_report(const std::string& where, const std::vector<Figure>& figures) {
  std::string text = "{\"machine\": " + json_text(where) + ", \"figures\": [";
  char number[64];
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    text += i ? ",\n  " : "\n  ";
    text += "{\"name\": " + json_text(f.name);
    std::snprintf(number, sizeof number, "%.6g", f.value);
    text += ", \"value\": " + std::string(number) + ", \"unit\": " + json_text(f.unit);
    std::snprintf(number, sizeof number, "%.6g", f.floor);
    text += ", \"floor\": " + std::string(number) + ", \"floor_is\": " + json_text(f.floor_name);
    std::snprintf(number, sizeof number, "%.6g", f.ratio());
    text += ", \"ratio\": " + std::string(f.floor > 0 ? number : "null");
    std::snprintf(number, sizeof number, "%.6g", f.target);
    text += ", \"target_ratio\": " + std::string(f.target > 0 ? number : "null");
    std::snprintf(number, sizeof number, "%.6g", f.limit);
    text += ", \"target_value\": " + std::string(f.limit > 0 ? number : "null") + ", \"note\": " + json_text(f.note) + "}";
  }
  return text + "\n]}\n";
}

// A bar per figure, its length the ratio on a logarithmic scale from 0.1
// to 10000, a mark at its target.
bool write_chart(const std::string& path, const std::string& where, const std::vector<Figure>& figures) {
  constexpr int kRow = 20, kTop = 40, kLabel = 260, kBar = 560;
  const int width = kLabel + kBar + 120, height = kTop + kRow * static_cast<int>(figures.size()) + 30;
  DibSurface surface(width, height);
  if (!surface.ok()) return false;
  HDC dc = surface.dc();
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const std::string title = "panelhost bench: each figure over its floor (log scale), " + where;
  TextOutA(dc, 8, 8, title.c_str(), static_cast<int>(title.size()));
  auto x_of = [&](double ratio) {
    return kLabel + static_cast<int>(std::clamp((std::log10(std::max(ratio, 1e-3)) + 1.0) / 5.0, 0.0, 1.0) * kBar);
  };
  HPEN grid = CreatePen(PS_DOT, 1, RGB(180, 180, 180));
  SelectObject(dc, grid);
  SetTextColor(dc, RGB(90, 90, 90));
  for (double r : {0.1, 1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    const int x = x_of(r);
    MoveToEx(dc, x, kTop - 4, nullptr);
    LineTo(dc, x, height - 24);
    char label_text[16];
    std::snprintf(label_text, sizeof label_text, "%gx", r);
    const std::string label = label_text;
    TextOutA(dc, x - 8, height - 20, label.c_str(), static_cast<int>(label.size()));
  }
  HBRUSH met = CreateSolidBrush(RGB(60, 150, 80)), missed = CreateSolidBrush(RGB(210, 70, 50)),
         plain = CreateSolidBrush(RGB(70, 110, 190));
  HPEN target_pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  SetTextColor(dc, RGB(0, 0, 0));
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    const int y = kTop + kRow * static_cast<int>(i);
    TextOutA(dc, 8, y + 2, f.name.c_str(), static_cast<int>(f.name.size()));
    if (f.floor <= 0) {
      const std::string value = figure_value(f.value) + " (floor 0)";
      TextOutA(dc, kLabel + 4, y + 2, value.c_str(), static_cast<int>(value.size()));
      continue;
    }
    RECT bar{x_of(1.0), y + 3, std::max(x_of(1.0) + 2, x_of(f.ratio())), y + kRow - 3};
    if (f.ratio() < 1.0) bar.left = x_of(f.ratio()), bar.right = x_of(1.0);
    const bool has_target = f.target > 0 || f.limit > 0;
    const bool holds = f.target > 0 ? f.ratio() <= f.target : f.value <= f.limit;
    FillRect(dc, &bar, !has_target ? plain : holds ? met : missed);
    if (f.target > 0) {
      SelectObject(dc, target_pen);
      MoveToEx(dc, x_of(f.target), y + 1, nullptr);
      LineTo(dc, x_of(f.target), y + kRow - 1);
    }
    const std::string ratio = figure_value(f.ratio()) + "x";
    TextOutA(dc, bar.right + 6, y + 2, ratio.c_str(), static_cast<int>(ratio.size()));
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(grid);
  DeleteObject(target_pen);
  DeleteObject(met);
  DeleteObject(missed);
  DeleteObject(plain);
  Canvas chart(width, height);
  const uint8_t* px = surface.bits();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = px + (static_cast<size_t>(y) * width + x) * 4;
      chart.at(x, y) = Rgba{p[2], p[1], p[0], 255};
    }
  }
  return chart.write_png(path);
}

}  // namespace panel::bench
