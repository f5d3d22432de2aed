// The panel host: plays the simulator's part for the gauge modules of a
// panel over one simulated world. It holds the parts and wires them together:
//   modules(): each module of the panel with the gauges it runs (one from
//             the start, module() and gauges(); add_module() for each other):
//             LoadedModule (load, guard, fault accounting, its log),
//             core/loaded_module.h, and Gauges (install, update, draw,
//             surfaces), core/gauges.h;
//   services(): what the modules' calls of the service table do, one for
//             all: the panel's windows, its named records, events into the
//             world (core/host_services.h);
//   clock():  the one owner of time (the world stepped, then the frame run
//             for every module, then what fell due), core/clock.h.
// The world is not its own: it takes a sim::World by reference and meets it
// only through variables, events and the GPS records.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/elements.h"
#include "core/gauges.h"
#include "core/heap_watch.h"
#include "core/host_services.h"
#include "core/loaded_module.h"
#include "core/module_log.h"
#include "sim/world.h"

namespace panel {

// One module of a panel and the gauges it runs.
struct HostedModule {
  HostedModule(HostServices& services, HeapWatch& heaps, sim::World& world)
      : module(services, heaps), gauges(module, world) {}
  // In this order: the gauges are removed before the module is unloaded.
  LoadedModule module;
  Gauges gauges;
  // Set when the module has faulted and the panel stops faulted modules:
  // its gauges keep what they last showed, and the frames call it no more.
  bool stopped = false;
};

class PanelHost {
 public:
  explicit PanelHost(sim::World& world);
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  sim::World& world() { return world_; }
  const sim::World& world() const { return world_; }
  HostServices& services() { return services_; }
  const HostServices& services() const { return services_; }
  // The first module and its gauges (the only one of a command that runs one module).
  LoadedModule& module() { return modules_.front()->module; }
  const LoadedModule& module() const { return modules_.front()->module; }
  Gauges& gauges() { return modules_.front()->gauges; }
  const Gauges& gauges() const { return modules_.front()->gauges; }
  // The first module's log: what it did through the service table, and the faults.
  ModuleLog& log() { return module().log(); }
  const ModuleLog& log() const { return module().log(); }

  // Every module of the panel, in the order they were added; the first is
  // there from the start, with nothing loaded yet.
  const std::vector<std::unique_ptr<HostedModule>>& modules() const { return modules_; }
  // Another module, after the others (nothing loaded into it yet).
  HostedModule& add_module();
  // A module to take the place of one of the panel's, its rebuilt file
  // loaded beside the one running (view --watch): it stands just before
  // that one, so that the module's name finds it first (nothing loaded into
  // it yet). Until one of the two is removed, both are the panel's.
  HostedModule& add_module_before(const HostedModule& other);
  // Called to take a module out of the panel (the one replaced, or a
  // replacement refused): its gauges removed, it unloaded (its shutdown
  // routine called where it started and never faulted) and gone. The last
  // module of a panel is not taken out.
  void remove_module(const HostedModule& module);
  // Whether every module of the panel, those there and those added later,
  // loads from a copy of its file (LoadedModule::set_load_from_copy).
  void load_from_copies(bool from_copy);
  // The module whose image holds a record (a gauge header, an element), else
  // the first: the module a gauge's calls, bitmaps and surfaces are of.
  HostedModule& owner(const void* record);
  const HostedModule& owner(const void* record) const;

  // A gauge installed by its own module, removed again; whether it is installed.
  bool install(GAUGEHDR* gauge, float display_scale = 1.0f) { return owner(gauge).gauges.install(gauge, display_scale); }
  void remove(GAUGEHDR* gauge) { owner(gauge).gauges.remove(gauge); }
  bool installed(const GAUGEHDR* gauge) const;
  // Every gauge installed, module by module.
  std::vector<GAUGEHDR*> all_installed() const;
  // The loaded module of that name (in any case), else the first.
  LoadedModule* module_named(std::string_view name);
  // Whether a module of that name (in any case) is loaded.
  bool has_module(std::string_view name) const;
  // A gauge by name: "MODULE!Name" (the module's name in any case), or a
  // bare "Name", the first module's in their order that has one; null for none.
  GAUGEHDR* find_gauge(std::string_view name) const;
  // The same among the gauges installed.
  GAUGEHDR* find_installed(std::string_view name) const;

  // Whether a module that faults is stopped (HostedModule::stopped) while the
  // others go on; off by default, where a fault's module goes on being called.
  void stop_faulted_modules(bool stop) { stop_faulted_ = stop; }
  // Whether any module's log has a fault.
  bool faulted() const;

  Clock& clock() { return clock_; }

 private:
  // Called by the clock each tick: the GPS records brought up to date (taking
  // over a plan left in the request record), then each stage of the frame
  // (core/gauges.h) for every module that runs, one stage after another.
  void frame();

  sim::World& world_;
  HostServices services_;
  HeapWatch heaps_;
  std::vector<std::unique_ptr<HostedModule>> modules_;
  bool stop_faulted_ = false;
  bool load_from_copies_ = false;
  Clock clock_;
};

}  // namespace panel
