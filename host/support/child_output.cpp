/*
 * Boils a child's output down to one short line, walking it line by line and keeping only the
 * tail.
 */
#include "support/child_output.h"

#include <algorithm>

namespace panel::support {

std::string last_words(const std::string& output) {
  std::string out;
  size_t start = 0;
  while (start <= output.size()) {
    // Past the last newline find gives npos, which min turns into the text's end; start then
    // passes size() and the loop ends.
    const size_t end = std::min(output.find('\n', start), output.size());
    std::string t = output.substr(start, end - start);
    start = end + 1;
    std::replace(t.begin(), t.end(), '\r', ' ');
    std::replace(t.begin(), t.end(), '\t', ' ');
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty() || t.find("fixme:") != std::string::npos || t.find("err:") != std::string::npos) continue;
    out = out.empty() ? t : out + " " + t;
    if (out.size() > kChildWordsLimit) out = out.substr(out.size() - kChildWordsLimit);
  }
  return out;
}

}  // namespace panel::support
