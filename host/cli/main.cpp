// panelhost: loads a gauge module the way the simulator does, validates it,
// and runs its gauges.
#include "cli/command.h"

int main(int argc, char** argv) { return panel::cli::run(argc, argv); }
