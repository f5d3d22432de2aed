// A panel file checked as a whole, beyond each line: gauges that overlap,
// gauges shown larger than their pictures (every load warns of these), and
// the windows the gauges' clicks open against the windows the file has
// (validate --panel, which clicks every rectangle to learn them).
#pragma once

#include "core/panel_host.h"
#include "panel/panel_file.h"

namespace panel {

// Called once a file is resolved (resolve_panel): warns, in *problems, of
// each gauge whose box overlaps an earlier one of its window, and of the
// gauges shown larger than their pictures (drawn enlarged): in one line
// naming them all, or (each, for validate --panel) a line for each.
void check_layout(const PanelFile& file, PanelProblems* problems, bool each = false);

// Called by validate --panel on a resolved file over its loaded module:
// installs each gauge the file shows that is not installed yet (at scale
// 1), clicks each of its rectangles that answers a single click at its
// centre, and removes it again, putting back which windows stand open.
// Warns of each click that opens a window the file does not have (naming
// the gauge, its rectangle and the ident) and of each pop-up that no click
// opens. Clicks change the world and the module: run it on a session of its own.
void check_window_references(PanelHost& host, const PanelFile& file, PanelProblems* problems);

}  // namespace panel
