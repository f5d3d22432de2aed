// Reading a whole file that the user named (a panel file, a scenario).
#pragma once

#include <string>

namespace panel {

// The file's bytes into *text, without the UTF-8 byte order mark that some
// editors write first; false, with why not in a few words ("No such
// file or directory", "it is a folder") in *why, where it cannot be read.
bool read_text_file(const std::string& path, std::string* text, std::string* why);

}  // namespace panel
