// panelhost: loads a gauge module the way the simulator does, validates it,
// and runs its gauges.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panel_host.h"
#include "validator.h"

namespace {

// Returns 2, so a caller can return the call itself as the exit status and a wrong command line
// stays distinct from a failure's 1.
int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  panelhost validate MODULE.dll\n"
               "      check the module against its contract; exit status 1 on any failure\n"
               "  panelhost frame MODULE.dll GAUGE [--var TOKEN=VALUE]... [--failure KEY]... [--frames N]\n"
               "      install a gauge, run frames and print what each element shows\n");
  return 2;
}

// Prints the values the host left in the element. element_type decides which structure the header
// is cast to, so a case must match its cast. A type without a case prints no line of its own, and
// %.17g gives enough digits to tell two different doubles apart.
void print_element(ELEMENT_HEADER* e) {
  switch (e->element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE:
      std::printf("  static image %5d\n", e->bitmap_id);
      break;
    case ELEMENT_TYPE_NEEDLE:
      std::printf("  needle       %5d  value %.17g\n", e->bitmap_id, reinterpret_cast<ELEMENT_NEEDLE*>(e)->host_value);
      break;
    case ELEMENT_TYPE_STRING: {
      auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
      std::printf("  string          -1  text \"%s\" value %.17g\n", s->text ? s->text : "", s->host_value);
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
      std::printf("  slider       %5d  x %.17g y %.17g\n", e->bitmap_id, s->host_x, s->host_y);
      break;
    }
    case ELEMENT_TYPE_ICON:
      std::printf("  icon         %5d  image %d\n", e->bitmap_id, reinterpret_cast<ELEMENT_ICON*>(e)->host_index);
      break;
    case ELEMENT_TYPE_MOVING_IMAGE: {
      auto* m = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
      std::printf("  moving image %5d  x %.17g y %.17g\n", e->bitmap_id, m->host_x, m->host_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
      std::printf("  sprite       %5d  x %.17g y %.17g rotation %.17g\n", e->bitmap_id, s->host_x, s->host_y,
                  s->host_rotation);
      break;
    }
  }
  if (e->host_state & HOST_ELEMENT_HIDDEN) std::printf("               (not drawn: failure)\n");
}

// Loads the module, finds the gauge, then applies the options before install, so that variables
// and failures are already in place when the gauge is installed and the first frame runs.
int run_frames(int argc, char** argv) {
  if (argc < 4) return usage();
  panel::PanelHost host;
  std::string error;
  if (!host.load(argv[2], &error)) {
    std::fprintf(stderr, "panelhost: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  GAUGEHDR* gauge = host.find_gauge(argv[3]);
  if (!gauge) {
    std::fprintf(stderr, "panelhost: the module has no gauge \"%s\"\n", argv[3]);
    return 1;
  }
  int frames = 1;
  for (int i = 4; i < argc; ++i) {
    // Requiring a following argument sends an option without its value to the usage text instead
    // of reading past argv.
    if (!std::strcmp(argv[i], "--var") && i + 1 < argc) {
      const char* spec = argv[++i];
      const char* eq = std::strchr(spec, '=');
      if (!eq) return usage();
      // strtoul stops at the equals sign, so the token needs no copy. Base 0 takes decimal, 0x
      // hexadecimal and leading-zero octal: 0x10=2.5 sets variable 16 to 2.5.
      host.vars().set(static_cast<uint32_t>(std::strtoul(spec, nullptr, 0)), std::strtod(eq + 1, nullptr));
    } else if (!std::strcmp(argv[i], "--failure") && i + 1 < argc) {
      host.failures().insert(static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0)));
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else {
      return usage();
    }
  }
  host.install(gauge);
  // A count of 0 or less runs no frame, and the elements then print as install left them.
  for (int f = 0; f < frames; ++f) host.frame();
  std::printf("\"%s\" after %d frame(s):\n", gauge->name, frames);
  panel::for_each_element(gauge->element_list[0], print_element);
  for (const panel::KeyEvent& e : host.events) std::printf("  event %u value %d\n", e.event, e.value);
  for (uint32_t slot : host.violations) std::printf("  contract violation: slot %u called\n", slot);
  // A contract violation fails the run even though the gauge drew and its values were printed.
  return host.violations.empty() ? 0 : 1;
}

}  // namespace

// Only validate needs its module checked here; run_frames counts its own arguments.
int main(int argc, char** argv) {
  if (argc >= 3 && !std::strcmp(argv[1], "validate")) {
    const panel::ValidationReport report = panel::validate_module(argv[2]);
    std::fputs(report.text().c_str(), stdout);
    return report.passed() ? 0 : 1;
  }
  if (argc >= 2 && !std::strcmp(argv[1], "frame")) return run_frames(argc, argv);
  return usage();
}
