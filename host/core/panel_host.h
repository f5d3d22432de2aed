// The panel host: plays the simulator's part for one gauge module over a
// simulated world. It holds the parts and wires them together:
//   module(): the loaded module (load, guard, fault accounting, the service
//             table and its log), core/loaded_module.h;
//   gauges(): the gauges it runs (install, update, draw, surfaces), core/gauges.h;
//   clock():  the one owner of time (the world stepped, then the frame run,
//             then what fell due), core/clock.h.
// The world is not its own: it takes a sim::World by reference and meets it
// only through variables, events and the GPS records.
#pragma once

#include "core/clock.h"
#include "core/elements.h"
#include "core/gauges.h"
#include "core/loaded_module.h"
#include "core/module_log.h"
#include "sim/world.h"

namespace panel {

class PanelHost {
 public:
  explicit PanelHost(sim::World& world) : world_(world), module_(world), gauges_(module_, world), clock_(world, gauges_) {}
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  sim::World& world() { return world_; }
  const sim::World& world() const { return world_; }
  LoadedModule& module() { return module_; }
  const LoadedModule& module() const { return module_; }
  Gauges& gauges() { return gauges_; }
  const Gauges& gauges() const { return gauges_; }
  Clock& clock() { return clock_; }
  // The module's log: what it did through the service table, and the faults.
  ModuleLog& log() { return module_.log(); }
  const ModuleLog& log() const { return module_.log(); }

 private:
  // In this order: the gauges are removed before the module is unloaded.
  sim::World& world_;
  LoadedModule module_;
  Gauges gauges_;
  Clock clock_;
};

}  // namespace panel
