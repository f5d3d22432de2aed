// The host's tokens and events as text, from the token and event tables:
// for --help, for panelhost tables, and (as Markdown) for the README.
#pragma once

#include <string>

namespace panel::cli {

std::string tables_text(bool markdown);

}  // namespace panel::cli
