/*
 * Prepares a flight's gauges in two passes: flight_gauges resolves the whole list to module, gauge
 * and placement before anything is installed, so a bad name stops the flight early, and
 * install_gauges then hands that list to the host in order.
 */
#include "scenario/installer.h"

#include "core/elements.h"
#include "panel/panel_drawing.h"
#include "sim/gps.h"
#include "support/near_miss.h"

namespace panel::scenario {

bool flight_gauges(PanelHost& host, const Scenario& scenario, const PanelFile* panel,
                   std::vector<GaugeToInstall>* out, std::string* error) {
  std::vector<GAUGEHDR*> gauges;
  if (scenario.gauges.empty()) {
    for (const auto& m : host.modules()) {
      for (GAUGEHDR* g : m->module.gauges()) gauges.push_back(g);
    }
  }
  for (const std::string& name : scenario.gauges) {
    GAUGEHDR* g = host.find_gauge(name);
    if (!g) {
      std::vector<std::string> names;
      for (const auto& m : host.modules()) {
        for (GAUGEHDR* known : m->module.gauges()) {
          // A gauge can have a null name, and a std::string cannot be built from null.
          if (known->name) names.push_back(known->name);
        }
      }
      *error = (host.modules().size() > 1 ? "no module has a gauge \"" : "the module has no gauge \"") + name + "\"" +
               did_you_mean(name, names);
      return false;
    }
    gauges.push_back(g);
  }
  // Cleared only after every name has resolved, so a failed lookup leaves the caller's list
  // untouched.
  out->clear();
  for (GAUGEHDR* g : gauges) out->push_back({&host.owner(g).module, g, panel ? first_placement(*panel, g) : nullptr});
  return true;
}

bool install_gauges(PanelHost& host, Renderer& renderer, const std::vector<GaugeToInstall>& gauges,
                    std::string* error) {
  sim::load_sample_flight(host.world().gps());
  for (const GaugeToInstall& g : gauges) {
    // A gauge designed 200 wide and placed 300 wide gets scale 1.5; the cast to double keeps the
    // fraction in the division.
    const double scale = g.placement ? double(g.placement->width) / g.placement->design_width
                                     : renderer.default_scale(g.gauge);
    if (!host.install(g.gauge, static_cast<float>(scale))) {
      *error = "cannot install " + gauge_name(g.gauge);
      return false;
    }
  }
  return true;
}

}  // namespace panel::scenario
