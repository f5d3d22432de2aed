/*
 * Splits a tooltip format into runs of literal text and inserts in one pass from left to right.
 * Adjacent literal characters gather in one piece, while an insert keeps its written form beside
 * its parsed number and conversion, so that a caller can fall back to it.
 */
#include "input/tooltip_format.h"

#include "core/elements.h"
#include "core/limits.h"

namespace panel {

std::vector<TooltipPiece> parse_tooltip_format(const char* f) {
  std::vector<TooltipPiece> pieces;
  if (!f) return pieces;
  // A format that runs into memory no one may read ends there.
  const char* readable_to = f;
  auto at = [&](size_t k) {
    if (k >= kMaxTooltipFormat) return '\0';
    if (f + k >= readable_to) {
      if (!readable_memory(f + k, 1)) return '\0';
      // Memory is probed once per 4096-byte page: or-ing the address with 0xFFF and adding 1 gives
      // the next page's start.
      readable_to = reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(f + k) | 0xFFF) + 1);
    }
    return f[k];
  };
  auto text = [&](char c) {
    if (pieces.empty() || pieces.back().kind != TooltipPiece::Kind::Text) {
      pieces.push_back({TooltipPiece::Kind::Text, {}});
    }
    pieces.back().text += c;
  };
  size_t i = 0;
  while (at(i) != '\0') {
    const char c = at(i);
    if (c != '%') {
      text(c);
      ++i;
      continue;
    }
    const size_t start = i++;
    if (at(i) == '0') break;
    if (!(at(i) >= '1' && at(i) <= '9')) {
      if (at(i) != '\0') text(at(i++));
      continue;
    }
    TooltipPiece insert{TooltipPiece::Kind::Insert, {}};
    insert.index = static_cast<unsigned>(at(i++) - '0');
    // At most two digits are taken, so %123 is insert 12 followed by the text 3.
    if (at(i) >= '0' && at(i) <= '9') insert.index = insert.index * 10 + static_cast<unsigned>(at(i++) - '0');
    insert.conversion.push_back('s');
    if (at(i) == '!') {
      size_t end = i + 1;
      while (at(end) != '\0' && at(end) != '!' && end - i <= kMaxTooltipConversion) ++end;
      if (at(end) == '!') {
        insert.conversion.assign(f + i + 1, end - i - 1);
        i = end + 1;
      } else {
        insert.unclosed_conversion = true;
      }
    }
    insert.text.assign(f + start, i - start);
    pieces.push_back(std::move(insert));
  }
  return pieces;
}

}  // namespace panel
