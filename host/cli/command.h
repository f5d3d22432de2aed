// A command of panelhost. Each lives in a file of its own in cli/ and is
// registered by one line in commands.def: it names itself, says in one line
// what it does, and declares its arguments and options (into a plain
// options struct of its own) on the sub-command it is given, returning the
// function that runs it once the command line has been read and checked.
#pragma once

#include "cli/arguments.h"

#include <functional>

namespace panel::cli {

struct Command {
  const char* name;
  const char* summary;
  std::function<int()> (*define)(Arguments& command);
};

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // a check failed, the module violated its contract, a file was not written
inline constexpr int kExitBadInput = 2;   // a bad command line, or a module file that cannot be loaded

// Runs panelhost with these arguments (argv[0] the program); the exit status.
int run(int argc, const char* const* argv);

}  // namespace panel::cli
