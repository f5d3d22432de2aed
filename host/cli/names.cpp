/*
 * Turns sent events into printable lines and folds repeats as it prints them, comparing neighbours
 * only, so the order of events is kept.
 */
#include "cli/names.h"

namespace panel::cli {

std::vector<std::string> event_lines(const std::vector<KeyEvent>& events) {
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const KeyEvent& e : events) lines.push_back("  event " + event_label(e.event) + " value " + std::to_string(e.value));
  return lines;
}

void print_folded(const std::vector<std::string>& lines, std::FILE* out) {
  for (size_t i = 0; i < lines.size();) {
    // The lines A, A, B, A print as "A x 2", "B", "A".
    size_t n = 1;
    while (i + n < lines.size() && lines[i + n] == lines[i]) ++n;
    if (n == 1) {
      std::fprintf(out, "%s\n", lines[i].c_str());
    } else {
      std::fprintf(out, "%s x %zu\n", lines[i].c_str(), n);
    }
    i += n;
  }
}

}  // namespace panel::cli
