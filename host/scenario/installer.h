// The one gauge installer of a flight, for fly and the live window alike:
// which gauges a flight installs, in which order and at which size, and the
// world's GPS on its sample flight before the first of them starts.
#pragma once

#include <string>
#include <vector>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "render/render.h"
#include "scenario/scenario.h"

namespace panel::scenario {

// One gauge a flight installs: the module it comes from, the gauge, and
// where the panel shows it first (its main window first; null where the
// panel does not show it).
struct GaugeToInstall {
  LoadedModule* module = nullptr;
  GAUGEHDR* gauge = nullptr;
  const PanelGauge* placement = nullptr;
};

// Called before a flight starts: the gauges the scenario names, in its
// order (a bare name or MODULE!Name, core/panel_host.h), else every gauge of
// each module in its table order, module by module, each with its module and
// its first placement on the panel (when there is one). False, with a
// message, for a name no module has a gauge of.
bool flight_gauges(PanelHost& host, const Scenario& scenario, const PanelFile* panel,
                   std::vector<GaugeToInstall>* out, std::string* error);

// Installs the gauges in their order, each at its placement's size (else
// at its design width). The world's GPS flies the sample flight from here
// on, its records offered by name to any module that looks them up. False,
// naming the gauge, when one cannot be installed.
bool install_gauges(PanelHost& host, Renderer& renderer, const std::vector<GaugeToInstall>& gauges,
                    std::string* error);

}  // namespace panel::scenario
