// panelhost view: the panel in a live window, flown with the mouse and keys.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/panel_open.h"
#include "cli/values.h"
#include "window/view.h"

namespace panel::cli {

namespace {

struct ViewCommandOptions {
  std::string panel;
  ModuleOptions modules;
  window::ViewOptions view;
};

// Takes the options by value, since it fills in and changes fields of them for this run.
int run_view_command(ViewCommandOptions o) {
  // The session is declared before the renderer built on its host, so it is destroyed after it.
  Session session;
  Renderer renderer(session.host);
  PanelFile file;
  int status = kExitOk;
  // Watched, every module runs from a copy of its file: the file stays free for the linker to write anew.
  session.host.load_from_copies(o.view.watch);
  // Gets the address of o.panel and may change it, so the path is copied into the view options
  // only after this call. On failure the exit status to return is in status.
  if (!open_checked_panel("view", session, renderer, &o.panel, o.modules, &file, &status)) return status;
  // Gives the view what it needs to reload while watching: the panel's path, the module search
  // settings and the contract checks a reloaded module has to get through.
  o.view.watching = {.panel_path = o.panel,
                     .search = o.modules.search(),
                     .accept = [](PanelHost& host, LoadedModule& module) {
                       return contract_checks_refusal("view", host, module);
                     }};
  o.view.panel_path = o.panel;
  char full[MAX_PATH];
  if (GetFullPathNameA(o.panel.c_str(), MAX_PATH, full, nullptr)) o.view.panel_path = full;
  std::printf("panelhost view: %s; %s", o.panel.c_str(), window::key_help());
  std::fflush(stdout);
  // The window's result passes through the session, which has the last word on the exit status.
  return session.finish(window::run_view(session.host, renderer, file, o.view));
}

std::function<int()> define(Arguments& command) {
  // Shared with the returned function, because the options are written into this object after
  // define has returned.
  auto o = std::make_shared<ViewCommandOptions>();
  add_panel_options(command, o->panel, o->modules);
  command.add_option("--scenario", o->view.scenario, "a scenario whose steps play live");
  command.add_option("--record", o->view.record,
                     "write what you do (clicks, keys) as a scenario that fly replays to the same tokens");
  command.add_flag("--paused", o->view.paused, "pause after the first frame");
  command.add_flag("--watch", o->view.watch,
                   "reload a module when its file changes, and the panel file when it does, keeping the world and the "
                   "windows open; one that fails to load or fails the contract checks is told in the status line and "
                   "the last good one runs on");
  add_force_option(command);
  // The lower bound is excluded: 0.05 itself is refused, 4 is accepted.
  command.add_option("--scale", o->view.scale,
                     "window pixels per panel pixel (default: 1, or the largest that fits the screen where the panel "
                     "does not; clicks are mapped back)")
      ->type_name("SCALE")
      ->check(number_in(0.05, false, 4.0));
  // 0 is accepted here, since the lower bound is included.
  command.add_option("--quit-after", o->view.quit_after, "close after this many seconds of flight (default: never)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, true, 360000.0));
  command.footer(std::string("The main panel in a window, at 18 frames a second with the flight model; clicks go to "
                             "the gauges, whose window toggles open the pop-up windows.\n") +
                 window::key_help());
  // Dereferencing passes a copy, so the run never alters the parsed options.
  return [o] { return run_view_command(*o); };
}

}  // namespace

extern const Command view_command = {"view", "fly the panel in a live window with the mouse and the keys", define};

}  // namespace panel::cli
