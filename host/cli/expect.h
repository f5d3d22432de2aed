// validate --expect and soak --expect: a module's expectations by name or from a file.
#pragma once

#include <optional>
#include <string>

#include "validate/expectations.h"

namespace panel::cli {

// "VELDAN_GAUGE": this project's manifest; "none": no expectations; else a
// TOML file:
//   export_name = "MYGAUGE.dll"          # optional
//   [[gauge]]
//   index = 0                            # its gauge table entry, below kMaxGauges
//   name = "MyClock"
//   design_width = 120                   # optional
//   callback = false                     # optional: whether it has a gauge callback
//   [roll_knob]                          # optional: a roll knob soak watches
//   gauge = "MyAutopilot"                # the gauge whose icon of three images shows it
//   event = 65695                        # the event its commands go with
//   left = [6144, 1024, 512, 0]          # the commands it may send at L
//   right = [-6144, -1024, -256, 0]      # and at R
// False, with the reason (the file's line where there is one), for a file
// that cannot be read as such.
bool read_expectations(const std::string& what, std::optional<Expectations>* out, std::string* error);

// The expectations validate applies by default: this project's manifest for
// a module whose file is named VELDAN_GAUGE.dll, else none.
std::string default_expectations(const std::string& module_path);

}  // namespace panel::cli
