// What a module holds, read from its file and its records and found by
// running each gauge once: its version resource, linkage, exports and
// imports, and for each gauge its size, routines and callbacks, the tokens
// it reads, its failure keys and its mouse rectangles with what each sends
// (events, panel windows) and says (tooltips). panelhost info prints it;
// panelhost report shows it.
#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "gauge_abi.h"

namespace panel {
class PanelHost;
}

namespace panel::inspect {

// The description of the module host has loaded (from path), for info and
// report once the world is set up. Each gauge is installed at scale 1, run
// two frames, and each of its mouse rectangles with a function or an event
// clicked once at its centre; what the module did against its contract
// stays in host's log.
nlohmann::ordered_json describe_module(PanelHost& host, const std::string& path);

// The named records the gauge asks the host for when it is installed at
// scale 1 and run one frame (and then removed), heard on the service slot:
// for the bench, which times the gauges that read the GPS records.
std::set<std::string> records_asked(PanelHost& host, GAUGEHDR* gauge);

// The description as text for a reader.
std::string module_info_text(const nlohmann::ordered_json& info);

}  // namespace panel::inspect
