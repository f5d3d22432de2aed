// view --watch: the panel's module files and its panel file watched while
// the panel runs (support/file_watch.h: a file's time and size, looked at
// every half second from the view's timer). A module whose file changed is
// loaded anew beside the one running, judged by the contract checks every
// running command makes and started; only then are its gauges installed
// where the panel file puts the old one's, and the old one stopped and
// unloaded. A module's own variables are its own and start afresh; the
// world (clock, aircraft, GPS, failures) and the open windows stay. A
// changed panel file is read and laid out anew over the modules (a module
// it names anew loaded, checked and started the same way). Whatever fails
// is told in words naming the file, and the last good module or layout
// runs on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "panel/panel_modules.h"
#include "render/render.h"
#include "support/file_watch.h"

namespace panel::window {

struct WatchOptions {
  std::string panel_path;  // the panel file, as it was read
  ModuleSearch search;     // where the modules a reloaded panel file names are found
  // Called with a module loaded (beside the one it replaces, or named anew
  // by the panel file) before any of its gauges is installed: "" where it
  // may run (it passed its contract checks, or they were overridden, and its
  // init routine ran), else what failed, in words.
  std::function<std::string(PanelHost&, LoadedModule&)> accept;
  double settle_seconds = 0.3;  // a file's change is taken once it has held still this long
};

class PanelWatch {
 public:
  // How often the view looks at the files.
  static constexpr double kLookSeconds = 0.5;

  // Watches the files of the host's modules and the panel file from how
  // they stand now; laid is the panel file resolved against the host, the
  // view's, which a reload lays out anew.
  PanelWatch(PanelHost& host, Renderer& renderer, PanelFile& laid, WatchOptions options);

  // What a look found: whether a module or the panel file was reloaded
  // (the windows are then laid out anew from the panel and every gauge drawn
  // afresh), whether a change was refused (the old one running on), and the
  // status line's words for it ("" for no change; a refusal's words first).
  struct Outcome {
    bool laid_anew = false;
    bool refused = false;
    std::string message;
  };
  // Called by the view's timer every kLookSeconds (with no press held and
  // between frames), with the time in seconds.
  Outcome look(double now_seconds);

 private:
  // A module's file changed: its replacement loaded, checked, installed and
  // put in its place; "" on success, else why not.
  std::string reload_module(const HostedModule& old, const std::string& path);
  // The panel file changed: read, its new modules loaded, laid out anew.
  std::string reload_panel();
  // A module loaded into a place the host made, and accepted; "" on success.
  std::string load_accepted(HostedModule& into, const std::string& path);
  // The panel file resolved against the host as it now stands into *out;
  // "" on success, else its first error.
  std::string lay_out(const PanelFile& read, PanelFile* out);
  // Every module file watched (those of modules loaded since included).
  void watch_modules();

  PanelHost& host_;
  Renderer& renderer_;
  PanelFile read_;   // the last good panel file (resolved again at each reload)
  PanelFile& laid_;  // and resolved against the modules running
  WatchOptions options_;
  support::FileWatch panel_watch_;
  std::map<std::string, std::unique_ptr<support::FileWatch>> module_watches_;  // by the file's path
};

}  // namespace panel::window
