// panelhost: loads a gauge module the way the simulator does, validates it,
// and runs its gauges.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/fly.h"
#include "input/mouse.h"
#include "panel/layout.h"
#include "core/panel_host.h"
#include "render/render.h"
#include "input/tooltip.h"
#include "validate/validator.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  panelhost validate MODULE.dll\n"
               "      check the module against its contract; exit status 1 on any failure\n"
               "  panelhost frame MODULE.dll GAUGE [--var TOKEN=VALUE]... [--failure KEY]... [--frames N]\n"
               "      install a gauge, run frames and print what each element shows\n"
               "  panelhost render MODULE.dll GAUGE OUT.png [--scale S] [--mouse] [--var ...] [--failure ...] [--frames N]\n"
               "      draw a gauge into a PNG (scale: displayed pixels per design pixel; --mouse outlines\n"
               "      the mouse rectangles)\n"
               "  panelhost click MODULE.dll GAUGE X Y [--hold SECONDS] [--scale S] [--var ...]\n"
               "      press the left button at a displayed point, hold it, release; print what happened\n"
               "  panelhost tooltip MODULE.dll GAUGE X Y [--scale S] [--var ...]\n"
               "      rest the pointer at a displayed point; print the tooltip shown there\n"
               "  panelhost render-all MODULE.dll OUTDIR [--var ...] [--frames N]\n"
               "      draw every gauge, its mouse rectangles and the whole panel into OUTDIR\n"
               "  panelhost fly SCENARIO [--module MODULE.dll] [--out DIR]\n"
               "      fly a scenario file: its steps, pictures, CSV and plots (panelhost fly --help)\n"
               "A module with a flight map flies a sample flight plan; every running command also takes\n"
               "  --no-gps        the host publishes no GPS records\n"
               "  --gps-size N    the GPS data record claims to be N bytes long\n");
  return 2;
}

void print_element(ELEMENT_HEADER* e) {
  switch (e->element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE:
      std::printf("  static image %5d\n", e->bitmap_id);
      break;
    case ELEMENT_TYPE_NEEDLE:
      std::printf("  needle       %5d  value %.17g\n", e->bitmap_id, element_cast<ELEMENT_NEEDLE>(e)->host_value);
      break;
    case ELEMENT_TYPE_STRING: {
      auto* s = element_cast<ELEMENT_STRING>(e);
      std::printf("  string          -1  text \"%s\" value %.17g\n", s->text ? s->text : "", s->host_value);
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      auto* s = element_cast<ELEMENT_SLIDER>(e);
      std::printf("  slider       %5d  x %.17g y %.17g\n", e->bitmap_id, s->host_x, s->host_y);
      break;
    }
    case ELEMENT_TYPE_ICON:
      std::printf("  icon         %5d  image %d\n", e->bitmap_id, element_cast<ELEMENT_ICON>(e)->host_index);
      break;
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e);
      std::printf("  moving image %5d  x %.17g y %.17g\n", e->bitmap_id, m->host_x, m->host_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* s = element_cast<ELEMENT_SPRITE>(e);
      std::printf("  sprite       %5d  x %.17g y %.17g rotation %.17g\n", e->bitmap_id, s->host_x, s->host_y,
                  s->host_rotation);
      break;
    }
  }
  if (e->host_state & HOST_ELEMENT_HIDDEN) std::printf("               (not drawn: failure)\n");
}

// Prints the service slots the module called against its contract and what
// its callbacks did against it; the exit status of a running command.
int report_violations(const panel::PanelHost& host) {
  for (uint32_t slot : host.violations) std::printf("  contract violation: slot %u called\n", slot);
  for (const std::string& what : host.element_violations) std::printf("  contract violation: %s\n", what.c_str());
  return host.violations.empty() && host.element_violations.empty() ? 0 : 1;
}

// The options every running command takes: variables, failures, frames, scale.
struct RunOptions {
  int frames = 1;
  double scale = 0.0;  // 0: the gauge's design width
  bool mouse = false;
  double hold = 0.0;   // seconds a click holds the button
};

bool parse_run_options(int argc, char** argv, int first, panel::PanelHost& host, RunOptions* options) {
  if (host.find_gauge("FlightMap")) panel::sim::load_sample_flight(host.world().gps());
  for (int i = first; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--var") && i + 1 < argc) {
      const char* spec = argv[++i];
      const char* eq = std::strchr(spec, '=');
      if (!eq) return false;
      host.world().vars().set(static_cast<uint32_t>(std::strtoul(spec, nullptr, 0)), std::strtod(eq + 1, nullptr));
    } else if (!std::strcmp(argv[i], "--failure") && i + 1 < argc) {
      host.world().failures().insert(static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0)));
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      options->frames = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
      options->scale = std::strtod(argv[++i], nullptr);
    } else if (!std::strcmp(argv[i], "--hold") && i + 1 < argc) {
      options->hold = std::strtod(argv[++i], nullptr);
    } else if (!std::strcmp(argv[i], "--mouse")) {
      options->mouse = true;
    } else if (!std::strcmp(argv[i], "--no-gps")) {
      host.publish_gps(false);
    } else if (!std::strcmp(argv[i], "--gps-size") && i + 1 < argc) {
      const uint32_t size = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
      host.world().gps().tamper = [size](GPS_DATA& data) { data.size = size; };
    } else {
      return false;
    }
  }
  return true;
}

bool load_module(panel::PanelHost& host, const char* path) {
  std::string error;
  if (host.load(path, &error)) return true;
  std::fprintf(stderr, "panelhost: %s: %s\n", path, error.c_str());
  return false;
}

GAUGEHDR* find_gauge(panel::PanelHost& host, const char* name) {
  GAUGEHDR* gauge = host.find_gauge(name);
  if (!gauge) std::fprintf(stderr, "panelhost: the module has no gauge \"%s\"\n", name);
  return gauge;
}

int run_frames(int argc, char** argv) {
  if (argc < 4) return usage();
  panel::sim::World world;
  panel::PanelHost host(world);
  if (!load_module(host, argv[2])) return 1;
  GAUGEHDR* gauge = find_gauge(host, argv[3]);
  RunOptions options;
  if (!gauge) return 1;
  if (!parse_run_options(argc, argv, 4, host, &options)) return usage();
  host.install(gauge);
  for (int f = 0; f < options.frames; ++f) host.frame();
  const int frames = options.frames;
  std::printf("\"%s\" after %d frame(s):\n", gauge->name, frames);
  panel::for_each_element(gauge->element_list[0], print_element);
  for (const panel::KeyEvent& e : host.events) std::printf("  event %u value %d\n", e.event, e.value);
  return report_violations(host);
}

// What the commands that run one gauge share: the module loaded, the gauge
// found, the options read from argument first_option on, the gauge installed
// at the chosen scale (else at its design width, which becomes
// options->scale) and the frames run. Null, with *status set, on failure.
GAUGEHDR* start_gauge(panel::PanelHost& host, int argc, char** argv, int first_option, RunOptions* options,
                      int* status) {
  *status = 1;
  if (!load_module(host, argv[2])) return nullptr;
  GAUGEHDR* gauge = find_gauge(host, argv[3]);
  if (!gauge) return nullptr;
  if (!parse_run_options(argc, argv, first_option, host, options)) {
    *status = usage();
    return nullptr;
  }
  if (!(options->scale > 0)) options->scale = panel::Renderer(host).default_scale(gauge);
  host.install(gauge, static_cast<float>(options->scale));
  for (int f = 0; f < options->frames; ++f) host.frame();
  return gauge;
}

// Clicks a gauge at a displayed point and reports what the click did.
int click(int argc, char** argv) {
  if (argc < 6) return usage();
  panel::sim::World world;
  panel::PanelHost host(world);
  RunOptions options;
  int status = 0;
  GAUGEHDR* gauge = start_gauge(host, argc, argv, 6, &options, &status);
  if (!gauge) return status;
  const double scale = options.scale;
  host.clear_logs();
  panel::Mouse mouse(host);
  const panel::MouseHit hit = mouse.press(gauge, std::atoi(argv[4]), std::atoi(argv[5]));
  mouse.advance(options.hold);
  mouse.release();
  host.frame();
  std::printf("\"%s\" at scale %g, point (%s, %s): cursor %d, help id 0x%x\n", gauge->name, scale, argv[4],
              argv[5], hit.cursor, hit.help_id);
  if (!hit.child) std::printf("  no rectangle answers here\n");
  for (const panel::MouseCall& c : mouse.calls) {
    std::printf("  mouse function called at (%d, %d), flags 0x%x, result %d\n", c.click.x, c.click.y,
                c.mouse_flags, c.result);
  }
  for (const panel::KeyEvent& e : host.events) std::printf("  event %u value %d\n", e.event, e.value);
  for (uint32_t w : host.window_toggles) {
    std::printf("  panel window %u toggled, now %s\n", w, host.window_open(w) ? "open" : "closed");
  }
  if (host.world().gps().requests_taken() > 0) {
    std::printf("  GPS took a new flight plan over: %u waypoints\n",
                static_cast<unsigned>(host.world().gps().plan.size()));
  }
  return report_violations(host);
}

// Rests the pointer on a gauge at a displayed point and prints the tooltip.
int tooltip(int argc, char** argv) {
  if (argc < 6) return usage();
  panel::sim::World world;
  panel::PanelHost host(world);
  RunOptions options;
  int status = 0;
  GAUGEHDR* gauge = start_gauge(host, argc, argv, 6, &options, &status);
  if (!gauge) return status;
  panel::Mouse mouse(host);
  const std::string text = mouse.hover(gauge, std::atoi(argv[4]), std::atoi(argv[5]));
  if (text.empty()) {
    std::printf("\"%s\" at (%s, %s): no tooltip\n", gauge->name, argv[4], argv[5]);
  } else {
    std::printf("\"%s\" at (%s, %s): %s\n", gauge->name, argv[4], argv[5], panel::cp1252_to_utf8(text).c_str());
  }
  return report_violations(host);
}

// Writes one gauge's picture after the given frames.
int render_one(int argc, char** argv) {
  if (argc < 5) return usage();
  panel::sim::World world;
  panel::PanelHost host(world);
  RunOptions options;
  int status = 0;
  GAUGEHDR* gauge = start_gauge(host, argc, argv, 5, &options, &status);
  if (!gauge) return status;
  const double scale = options.scale;
  panel::Renderer renderer(host);
  panel::Canvas canvas = renderer.render(gauge, scale);
  if (options.mouse) {
    int w = 0, h = 0;
    renderer.design_size(gauge, &w, &h);
    canvas = panel::outline_mouse_rects(canvas, gauge, scale, w, h);
  }
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  if (!canvas.write_png(argv[4])) {
    std::fprintf(stderr, "panelhost: cannot write %s\n", argv[4]);
    return 1;
  }
  std::printf("%s: \"%s\" at scale %g, %d x %d pixels\n", argv[4], gauge->name, scale, canvas.width(),
              canvas.height());
  return 0;
}

// Writes every gauge the module has, at design scale and with its mouse
// rectangles outlined, and the whole panel at the gauges' design widths.
int render_all(int argc, char** argv) {
  if (argc < 4) return usage();
  panel::sim::World world;
  panel::PanelHost host(world);
  if (!load_module(host, argv[2])) return 1;
  const std::string dir = argv[3];
  CreateDirectoryA(dir.c_str(), nullptr);
  RunOptions options;
  if (!parse_run_options(argc, argv, 4, host, &options)) return usage();
  panel::Renderer renderer(host);
  std::vector<GAUGEHDR*> gauges;
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    if (GAUGEHDR* g = host.gauge(i)) gauges.push_back(g);
  }
  for (GAUGEHDR* g : gauges) host.install(g, static_cast<float>(renderer.default_scale(g)));
  for (int f = 0; f < options.frames; ++f) host.frame();
  int status = 0;
  std::vector<std::pair<panel::Canvas, GAUGEHDR*>> panel_parts;
  for (GAUGEHDR* g : gauges) {
    int w = 0, h = 0;
    renderer.design_size(g, &w, &h);
    const panel::Canvas design = renderer.render(g, 1.0);
    const std::string base = dir + "/" + g->name;
    if (!design.write_png(base + ".png") ||
        !panel::outline_mouse_rects(design, g, 1.0, w, h).write_png(base + "_mouse.png")) {
      status = 1;
    }
    panel_parts.emplace_back(renderer.render(g, renderer.default_scale(g)), g);
    std::printf("%s.png, %s_mouse.png\n", base.c_str(), base.c_str());
  }
  std::vector<panel::Canvas> parts;
  for (auto& [canvas, g] : panel_parts) parts.push_back(std::move(canvas));
  const panel::Canvas panel_canvas = panel::compose_panel(parts);
  if (!panel_canvas.write_png(dir + "/panel.png")) status = 1;
  std::printf("%s/panel.png: %u gauges\n", dir.c_str(), static_cast<unsigned>(gauges.size()));
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && !std::strcmp(argv[1], "validate")) {
    const panel::ValidationReport report = panel::validate_module(argv[2]);
    std::fputs(report.text().c_str(), stdout);
    return report.passed() ? 0 : 1;
  }
  if (argc >= 2 && !std::strcmp(argv[1], "frame")) return run_frames(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "render")) return render_one(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "render-all")) return render_all(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "click")) return click(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "tooltip")) return tooltip(argc, argv);
  if (argc >= 2 && !std::strcmp(argv[1], "fly")) return panel::cli::fly(argc - 1, argv + 1);
  return usage();
}
