// panelhost fly SCENARIO [--module MODULE.dll] [--out DIR]
#pragma once

namespace panel::cli {

// argv[0] is "fly"; returns the exit status.
int fly(int argc, char** argv);

}  // namespace panel::cli
