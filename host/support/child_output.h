// What a child process printed, in a few words for a result: for a check or
// a fuzz case whose child ended without telling its result.
#pragma once

#include <cstddef>
#include <string>

namespace panel::support {

// The most of a child's words a result quotes.
inline constexpr size_t kChildWordsLimit = 300;

// The lines of output that say something (the system's "fixme:" and "err:"
// notes and blank lines left out), joined by spaces, tabs and carriage
// returns made spaces, and cut to their last kChildWordsLimit characters:
// a runtime's "terminate called after throwing ..." with its "what():".
std::string last_words(const std::string& output);

}  // namespace panel::support
