/*
 * Runs one panel from an ordered list of modules, each with its own gauges, sharing the services,
 * heaps and world. The clock calls frame(), which takes the modules through each stage in list
 * order. Lookups by record or name walk the same order, so the first match wins. The list is never
 * empty, since several lookups fall back on its first module.
 */
#include "core/panel_host.h"

#include <string.h>

#include <algorithm>
#include <utility>

namespace panel {

PanelHost::PanelHost(sim::World& world) : world_(world), services_(world), clock_(world, [this] { frame(); }, heaps_) {
  add_module();
}

HostedModule& PanelHost::add_module() {
  modules_.push_back(std::make_unique<HostedModule>(services_, heaps_, world_));
  modules_.back()->module.set_load_from_copy(load_from_copies_);
  return *modules_.back();
}

// If other is not in the list, the search ends at end() and the new module is appended.
HostedModule& PanelHost::add_module_before(const HostedModule& other) {
  auto at = std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == &other; });
  at = modules_.insert(at, std::make_unique<HostedModule>(services_, heaps_, world_));
  (*at)->module.set_load_from_copy(load_from_copies_);
  return **at;
}

void PanelHost::remove_module(const HostedModule& module) {
  // The last module stays, because owner() and module_named() use front() without a check.
  if (modules_.size() < 2) return;
  const auto at = std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == &module; });
  if (at == modules_.end()) return;
  // Its gauges' remove routines and its shutdown routine run while it is
  // still the panel's, where the services find it as the caller.
  (*at)->gauges.remove_all();
  (*at)->module.unload();
  modules_.erase(at);
}

void PanelHost::load_from_copies(bool from_copy) {
  load_from_copies_ = from_copy;
  for (const auto& m : modules_) m->module.set_load_from_copy(from_copy);
}

// A record that no module holds is put down to the first module, so a result here does not prove
// ownership.
HostedModule& PanelHost::owner(const void* record) {
  for (const auto& m : modules_) {
    if (m->module.holds(record)) return *m;
  }
  return *modules_.front();
}

const HostedModule& PanelHost::owner(const void* record) const { return const_cast<PanelHost*>(this)->owner(record); }

bool PanelHost::installed(const GAUGEHDR* gauge) const {
  const std::vector<GAUGEHDR*>& in = owner(gauge).gauges.installed();
  return gauge && std::find(in.begin(), in.end(), gauge) != in.end();
}

std::vector<GAUGEHDR*> PanelHost::all_installed() const {
  std::vector<GAUGEHDR*> out;
  for (const auto& m : modules_) out.insert(out.end(), m->gauges.installed().begin(), m->gauges.installed().end());
  return out;
}

namespace {

// "MODULE!Name" into the module's name and the gauge's; a bare name has no module.
std::pair<std::string_view, std::string_view> split_gauge_name(std::string_view name) {
  const size_t bang = name.find('!');
  if (bang == std::string_view::npos) return {{}, name};
  return {name.substr(0, bang), name.substr(bang + 1)};
}

bool same_module(std::string_view a, const std::string& b) {
  // Sizes are compared first: a view cut from "MODULE!Name" has no terminator at its end, and a
  // mere prefix must not match.
  return a.size() == b.size() && _strnicmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// An unknown name yields the first module, not null; has_module() tells whether a loaded module
// really has that name.
LoadedModule* PanelHost::module_named(std::string_view name) {
  for (const auto& m : modules_) {
    if (same_module(name, m->module.name())) return &m->module;
  }
  return &modules_.front()->module;
}

bool PanelHost::has_module(std::string_view name) const {
  return std::any_of(modules_.begin(), modules_.end(),
                     [&](const auto& m) { return m->module.handle() && same_module(name, m->module.name()); });
}

GAUGEHDR* PanelHost::find_gauge(std::string_view name) const {
  // "ABC!Fuel" searches only modules named ABC, in any case, for Fuel; plain "Fuel" searches them
  // all.
  const auto [module, gauge] = split_gauge_name(name);
  for (const auto& m : modules_) {
    if (!module.empty() && !same_module(module, m->module.name())) continue;
    if (GAUGEHDR* g = m->module.find_gauge(gauge)) return g;
  }
  return nullptr;
}

GAUGEHDR* PanelHost::find_installed(std::string_view name) const {
  const auto [module, gauge] = split_gauge_name(name);
  for (const auto& m : modules_) {
    if (!module.empty() && !same_module(module, m->module.name())) continue;
    for (GAUGEHDR* g : m->gauges.installed()) {
      if (g->name && gauge == g->name) return g;
    }
  }
  return nullptr;
}

bool PanelHost::faulted() const {
  return std::any_of(modules_.begin(), modules_.end(), [](const auto& m) { return m->module.faulted(); });
}

void PanelHost::frame() {
  heaps_.begin_frame();
  world_.gps().update();
  // Stages form the outer loop, so every running module finishes PreUpdate before any starts
  // Update, and likewise before Draw.
  for (Gauges::Stage stage : {Gauges::Stage::PreUpdate, Gauges::Stage::Update, Gauges::Stage::Draw}) {
    for (const auto& m : modules_) {
      if (!m->stopped) m->gauges.frame(stage);
    }
  }
  if (stop_faulted_) {
    // Set after the stages, so a fault stops its module from the next frame on; once set, stopped
    // is not reset here.
    for (const auto& m : modules_) m->stopped = m->stopped || m->module.faulted();
  }
  heaps_.end_frame();
}

}  // namespace panel
