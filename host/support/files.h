// Files and folders written for the user, with the reason in words when
// they cannot be.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel::support {

// Makes the folder and those above it unless it is there. False, with the
// reason in *reason ("a file of that name is in the way", the system's
// words), when it cannot be made or is no folder.
bool make_folders(const std::string& dir, std::string* reason = nullptr);

// Writes bytes as the whole of the file at path (its folder must be there).
// False, with the reason in *reason (the system's words), when the file
// cannot be opened or written whole.
bool write_file(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
bool write_file(const std::string& path, const std::vector<unsigned char>& bytes, std::string* reason = nullptr);

}  // namespace panel::support
