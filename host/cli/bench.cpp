// panelhost bench: how fast the host runs a module (host/bench), each figure
// beside its floor; the report and the chart written where --out says.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench.h"
#include "cli/command.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "render/render.h"
#include "support/files.h"
#include "support/paths.h"

namespace panel::cli {

namespace {

struct BenchOptions {
  std::string module;    // empty: VELDAN_GAUGE.dll beside panelhost.exe
  std::string out = ".";
  std::string scenario;  // empty: no flight timed
  std::string panel;     // empty: no panel frame timed
  bool json = false;
  bool quick = false;    // fewer repeats, no validation runs
};

// A file of the output folder as the user named the folder: "bench.txt" in
// the current one, "out/bench.txt" for --out out.
std::string shown_in(const std::string& folder, const std::string& file) {
  if (folder.empty() || folder == ".") return file;
  const char last = folder.back();
  // No second separator is added after one the user typed: "out" and "out/" both give
  // "out/bench.txt", and "out\" gives "out\bench.txt".
  return folder + (last == '/' || last == '\\' ? "" : "/") + file;
}

// The bench's hosts, opened as the running commands open theirs: a session
// with the module loaded, or with a panel file opened against it.
bench::Opener session_opener(const std::string& module) {
  // The module's name is captured by value, so the opener does not depend on the string it was
  // made from. Each call makes a new Session, so nothing carries over from one measurement to the
  // next.
  return [module](const std::string& panel_path, bool set_up) {
    auto s = std::make_shared<Session>();
    // ready.host will point into this session, so the pointer is good only as long as owner, or a
    // copy of it, is held.
    bench::ReadyHost ready{.owner = s};
    if (panel_path.empty()) {
      // A ReadyHost without a host is how failure is told. Returning a new one, not ready, also
      // lets go of the session and of a panel that may be half filled.
      if (!s->open(module)) return bench::ReadyHost{};
    } else {
      Renderer renderer(s->host);
      // Asked for by open_panel but not passed on: the caller of the opener sees only the null
      // host.
      int status = kExitOk;
      if (!open_panel("bench", *s, renderer, panel_path, ModuleOptions{.files = {module}}, &ready.panel, &status)) return bench::ReadyHost{};
    }
    // The default options, as when a running command is given none of them; without set_up the
    // world stays as the session made it.
    if (set_up) s->apply(WorldOptions{});
    ready.host = &s->host;
    return ready;
  };
}

// Takes its own copy of the options because the default module is filled in below. It checks the
// folder and the module first, measures, then writes both files and prints the report.
int run_bench(BenchOptions o) {
  if (o.module.empty()) o.module = support::program_folder() + "VELDAN_GAUGE.dll";
  // The host's targets on figures that hold the module's time are for its own module.
  std::string file_name = std::filesystem::path(o.module).filename().string();
  // The name is compared without regard to case and without its folder, so "C:\x\veldan_gauge.dll"
  // counts as the host's own module. The cast is needed because toupper is undefined for a
  // negative char.
  for (char& c : file_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string reason;
  // Made before the measuring, so that a folder that cannot be used is told at once and not after
  // the whole run.
  if (!support::make_folders(o.out, &reason)) {
    std::fprintf(stderr, "panelhost bench: cannot make the folder %s: %s\n", o.out.c_str(), reason.c_str());
    return kExitBadInput;
  }
  int status = kExitOk;
  {
    // Loads the module once only to learn whether it loads, with the exit status the opener would
    // drop. The block closes this session before the bench opens its own.
    Session probe;
    if (!probe.open(o.module, &status)) return status;
  }
  const bench::Settings settings{.module = o.module, .out = o.out, .panel = o.panel, .scenario = o.scenario,
                                 .program = support::program_path(), .quick = o.quick,
                                 .own_module = file_name == "VELDAN_GAUGE.DLL"};
  std::vector<CallCost> slow_calls;
  const std::vector<bench::Figure> figures = bench::measure(settings, session_opener(o.module), &slow_calls);
  const std::string where = bench::machine();
  std::string text = bench::text_report(where, figures);
  // The slow calls follow the table after an empty line, and being part of text they go into
  // bench.txt as well.
  if (!slow_calls.empty()) text += "\n";
  for (const CallCost& c : slow_calls) text += bench::slow_call_line(c) + "\n";
  const std::string report = shown_in(o.out, "bench.txt"), chart = shown_in(o.out, "bench.png");
  // A failed write only sets the exit status: the chart is still tried and the figures are still
  // printed, so the measurements are not lost.
  if (!support::write_file(report, text, &reason)) {
    std::fprintf(stderr, "panelhost bench: cannot write %s: %s\n", report.c_str(), reason.c_str());
    status = kExitFailed;
  }
  if (!bench::write_chart(chart, where, figures)) {
    std::fprintf(stderr, "panelhost bench: cannot write %s\n", chart.c_str());
    status = kExitFailed;
  }
  // With --json, stdout carries the JSON alone so that a program can read it; the slow calls go to
  // stderr and the file names are left out. The temporary string lives to the end of this
  // statement, long enough for fputs.
  std::fputs(o.json ? bench::json_report(where, figures).c_str() : text.c_str(), stdout);
  if (o.json) {
    for (const CallCost& c : slow_calls) std::fprintf(stderr, "panelhost bench: %s\n", bench::slow_call_line(c).c_str());
  }
  if (!o.json) std::printf("\n%s\n%s\n", report.c_str(), chart.c_str());
  return status;
}

std::function<int()> define(Arguments& command) {
  // The declared options hold references into this struct and are written after define has
  // returned. The function returned below shares its ownership, which keeps it alive until the
  // command has run.
  auto o = std::make_shared<BenchOptions>();
  command.add_option("MODULE", o->module, "the gauge module (default: VELDAN_GAUGE.dll beside panelhost.exe)");
  command.add_flag("--json", o->json, "print the figures as JSON instead of the text report");
  command.add_option("--out", o->out,
                     "the folder bench.txt and bench.png are written into, made if missing (default: the current one)");
  command.add_option("--scenario", o->scenario, "a scenario to fly, timed with and without its pictures");
  command.add_option("--panel", o->panel, "a panel file whose main window is drawn, frame by frame");
  command.add_flag("--quick", o->quick, "fewer repeats, and validation left out");
  command.footer(
      "Measures the host on the module: each call into the module timed apart (mean and worst; one past a tenth of "
      "the 1/18 s frame named as slow), the heap blocks the module takes a frame and the bytes it holds (its heap "
      "imports routed to the page heap), each gauge's frame against as many empty indirect calls, each gauge that "
      "reads the GPS records against its GDI calls made directly and with the records on guarded pages against "
      "ordinary memory, the renderer and PNG writing per pixel against a plain copy, heap allocations per frame, one "
      "guarded call, validate against --in-process, a fuzz of a million cases against as many empty guarded calls "
      "with their heap walks, the module file against its bitmaps; with --panel the panel's main window against the "
      "18 Hz frame budget, with --scenario the flight against a thousand times real time. The measuring keeps "
      "within 45 s: a slow module gets fewer frames, and a part that would not end in the time left is left out. "
      "Writes bench.txt and bench.png into the output folder, and reads no file it is not given.");
  return [o] { return run_bench(*o); };
}

}  // namespace

// extern is needed: a const at namespace scope is otherwise private to its file, and the
// declaration made from commands.def in app.cpp would not link to it.
extern const Command bench_command = {"bench", "measure the host's speed, each figure against its floor", define};

}  // namespace panel::cli
