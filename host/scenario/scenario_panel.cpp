/*
 * Resolves a named panel path without testing that it exists; only the upward search looks for a
 * real file.
 */
#include "scenario/scenario_panel.h"

#include <filesystem>

namespace panel::scenario {

std::string panel_file_for(const std::string& scenario_path, const Scenario& flight) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::absolute(scenario_path, ec).parent_path();
  if (!flight.panel.empty()) {
    const fs::path named(flight.panel);
    return (named.is_absolute() ? named : folder / named).string();
  }
  for (fs::path dir = folder; !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "panel" / "panel.cfg", ec)) return (dir / "panel" / "panel.cfg").string();
    // The root is its own parent, so without this break the walk would never end.
    if (dir == dir.parent_path()) break;
  }
  return {};
}

}  // namespace panel::scenario
