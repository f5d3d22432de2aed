#include "window/panel_watch.h"

#include <algorithm>
#include <utility>

#include "core/elements.h"
#include "panel/panel_drawing.h"

namespace panel::window {

namespace {

// A file's name without its folders, as the status line names it.
std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PanelWatch::PanelWatch(PanelHost& host, Renderer& renderer, PanelFile& laid, WatchOptions options)
    : host_(host), renderer_(renderer), read_(laid), laid_(laid), options_(std::move(options)),
      panel_watch_(options_.panel_path, options_.settle_seconds) {
  watch_modules();
}

void PanelWatch::watch_modules() {
  for (const auto& m : host_.modules()) {
    const std::string& path = m->module.file().path;
    if (m->module.handle() && !module_watches_.count(path)) {
      module_watches_[path] = std::make_unique<support::FileWatch>(path, options_.settle_seconds);
    }
  }
}

PanelWatch::Outcome PanelWatch::look(double now) {
  Outcome outcome;
  auto told = [&](const std::string& why, const std::string& done) {
    if (!why.empty()) {
      if (!outcome.refused) outcome.message = why;
      outcome.refused = true;
    } else {
      outcome.laid_anew = true;
      if (outcome.message.empty()) outcome.message = done;
    }
  };
  // Each module whose file has changed, in the panel's order; the list is
  // taken first, for a reload changes the host's.
  std::vector<std::pair<const HostedModule*, std::string>> changed;
  for (const auto& m : host_.modules()) {
    const auto watch = module_watches_.find(m->module.file().path);
    if (m->module.handle() && watch != module_watches_.end() && watch->second->changed(now)) {
      changed.emplace_back(m.get(), watch->first);
    }
  }
  for (const auto& [module, path] : changed) {
    told(reload_module(*module, path), file_name(path) + " reloaded: its gauges start afresh, the world flies on");
  }
  if (panel_watch_.changed(now)) told(reload_panel(), file_name(options_.panel_path) + " reloaded: the windows laid out anew");
  return outcome;
}

std::string PanelWatch::load_accepted(HostedModule& into, const std::string& path) {
  std::string error;
  if (!into.module.load(path, &error)) return error;
  return options_.accept ? options_.accept(host_, into.module) : std::string();
}

std::string PanelWatch::lay_out(const PanelFile& read, PanelFile* out) {
  *out = read;
  PanelProblems problems;
  if (resolve_with_host(out, host_, renderer_, &problems)) return "";
  return problems.errors.empty() ? "it cannot be laid out" : problems.errors.front();
}

std::string PanelWatch::reload_module(const HostedModule& old, const std::string& path) {
  const std::string name = file_name(path);
  HostedModule& fresh = host_.add_module_before(old);
  auto refuse = [&](const std::string& why) {
    host_.remove_module(fresh);
    return name + " not reloaded: " + why + "; the last good one runs on";
  };
  if (const std::string why = load_accepted(fresh, path); !why.empty()) return refuse(why);
  // The panel laid out over the new module (which stands before the old
  // one, so its name finds it), and its gauges installed, before the old
  // one is stopped: a replacement that fails on the way leaves it running.
  PanelFile laid;
  if (const std::string why = lay_out(read_, &laid); !why.empty()) return refuse(why);
  // The gauges the old one ran, by name, and every one of it the panel shows.
  std::vector<GAUGEHDR*> gauges;
  auto add = [&](GAUGEHDR* g) {
    if (g && std::find(gauges.begin(), gauges.end(), g) == gauges.end()) gauges.push_back(g);
  };
  for (GAUGEHDR* g : old.gauges.installed()) {
    if (g->name) add(fresh.module.find_gauge(g->name));
  }
  for (const PanelWindow& w : laid.windows) {
    for (const PanelGauge& g : w.gauges) {
      if (fresh.module.holds(g.gauge)) add(g.gauge);
    }
  }
  for (GAUGEHDR* g : gauges) {
    const double scale = install_scale(laid, g);
    if (!fresh.gauges.install(g, static_cast<float>(scale > 0 ? scale : renderer_.default_scale(g)))) {
      return refuse("cannot install " + gauge_name(g));
    }
  }
  host_.remove_module(old);
  renderer_.forget_pictures();
  laid_ = std::move(laid);
  return "";
}

std::string PanelWatch::reload_panel() {
  const std::string name = file_name(options_.panel_path);
  PanelFile read;
  PanelProblems problems;
  std::vector<ModuleFile> files;
  if (!read_panel_file(options_.panel_path, &read, &problems) ||
      !find_panel_modules(read, options_.panel_path, options_.search, &files, &problems)) {
    return name + " not reloaded: " + (problems.errors.empty() ? "it cannot be read" : problems.errors.front()) +
           "; the last good layout stays";
  }
  // A module it names anew joins the panel, checked and started as at the start.
  std::vector<const HostedModule*> joined;
  auto refuse = [&](const std::string& why) {
    for (const HostedModule* m : joined) host_.remove_module(*m);
    return name + " not reloaded: " + why + "; the last good layout stays";
  };
  for (const ModuleFile& file : files) {
    if (host_.has_module(file.name)) continue;
    HostedModule& fresh = host_.add_module();
    joined.push_back(&fresh);
    if (const std::string why = load_accepted(fresh, file.path); !why.empty()) return refuse(file_name(file.path) + ": " + why);
  }
  PanelFile laid;
  if (const std::string why = lay_out(read, &laid); !why.empty()) return refuse(why);
  std::string error;
  if (!install_panel(host_, laid, &error)) return refuse(error);
  renderer_.forget_pictures();
  read_ = std::move(read);
  laid_ = std::move(laid);
  watch_modules();
  return "";
}

}  // namespace panel::window
