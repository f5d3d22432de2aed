// fly's flight of a scenario through the panel host: the gauges installed,
// the stepper ticked to the scenario's end (one frame every 1/18 s of
// flight time, each step at its frame), the recorded tokens written to the
// CSV and drawn in the plots when the flight ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "scenario/scenario.h"
#include "scenario/stepper.h"

namespace panel::scenario {

// The names a scenario may use against this host: the token table's tokens
// and the flight model's quantities.
Names host_names();

// Plays the scenario on a host with its module loaded, writing every file
// the scenario names into out_dir; progress lines (pictures written, files
// made, expectations met) go to log. The panel file, resolved against the
// module, places the gauges in the pictures of the whole panel (its main
// window, cut to the gauges installed when the scenario names only some);
// with none, such a picture is a fault of its step. The gauges are
// installed by scenario/installer.h and the steps played by the stepper
// (scenario/stepper.h), whose after_step hears each step at its end;
// update_kept rewrites the kept pictures of picture steps (fly --update).
FlightResult fly(PanelHost& host, const Scenario& scenario, const std::string& out_dir, std::FILE* log,
                 const PanelFile* panel = nullptr, std::function<void(const Step&)> after_step = {},
                 bool update_kept = false);

}  // namespace panel::scenario
