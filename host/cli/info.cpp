// panelhost info: what a module holds, for a reader or (--format json) a program.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/values.h"
#include "cli/session.h"
#include "inspect/module_info.h"

namespace panel::cli {

namespace {

// Filled by the parser through the references that define hands out, and read once parsing is
// done.
struct InfoOptions {
  std::string module;
  std::string format = "text";
  WorldOptions world;
};

// The module is described once, as JSON, and the text form is made from that same JSON, so the two
// formats cannot disagree about what was found.
int run_info(const InfoOptions& o) {
  Session session;
  int status = kExitOk;
  if (!session.open(o.module, &status)) return status;
  // Must come before the description, which runs the gauges: what they read then comes from the
  // world the options set.
  session.apply(o.world);
  const nlohmann::ordered_json info = inspect::describe_module(session.host, o.module);
  if (o.format == "json") {
    // Invalid UTF-8 from the module's own texts is replaced, where dump would otherwise throw and
    // print nothing.
    std::printf("%s\n", info.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  } else {
    std::fputs(inspect::module_info_text(info).c_str(), stdout);
  }
  // Stdout is flushed first so that the description comes ahead of the violations when both
  // streams go to the same place.
  std::fflush(stdout);
  // What the module did against its contract while it ran goes to stderr,
  // so that the JSON on stdout stays whole.
  return session.report_violations(o.format == "json" ? stderr : stdout);
}

std::function<int()> define(Arguments& command) {
  // The lambda below shares these options and keeps them alive until the command runs.
  auto o = std::make_shared<InfoOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("--format", o->format, "text (default) or json")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json"}));
  add_world_options(command, o->world);
  command.footer(
      "Prints the module's version resource, export directory name, exports, imports and linkage, and for each "
      "gauge its size, routines and callbacks, its elements, the tokens it reads (its elements' sources and what it "
      "looks up while it runs), its failure keys, and each mouse rectangle with its cursor, help id, event or "
      "function, what a click there sent (events, panel windows) and its tooltip text. Each gauge is installed at "
      "scale 1, run two frames and each rectangle that answers a click is clicked once at its centre.");
  return [o] { return run_info(*o); };
}

}  // namespace

extern const Command info_command = {"info", "what a module holds: version, gauges, tokens, events, failure keys, imports",
                                      define};

}  // namespace panel::cli
