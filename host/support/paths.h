// Where the running program is, found in one place: the folder beside it
// holds the module and the children the validator starts.
#pragma once

#include <string>

namespace panel::support {

// The full path of the running program's file; empty where the system
// does not say.
std::string program_path();
// The folder the running program lies in, with its separator at the end
// ("C:\\x\\bin\\"); empty where the system does not say.
std::string program_folder();

}  // namespace panel::support
