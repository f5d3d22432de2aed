// Which panel file a scenario is flown with.
#pragma once

#include <string>

#include "scenario/scenario.h"

namespace panel::scenario {

// Called by the commands that fly a scenario, before they open its panel:
// the panel file as the scenario names it, from the scenario's folder; else
// panel/panel.cfg in that folder or the nearest one above it that has one;
// else empty (the flight runs without a panel file).
std::string panel_file_for(const std::string& scenario_path, const Scenario& flight);

}  // namespace panel::scenario
