// Parsing a tooltip's format text: the one reader of its inserts, for the
// tooltip the host shows and for the validator's checks alike.
//
// The format uses the Windows message-formatter inserts: %1 to %99 with an
// optional printf-style conversion between exclamation marks (%1!d!,
// %4!.1f!, %3!s!; plain %1 is %1!s!), %% for a percent sign (any other
// character after a percent stands for itself) and %0 to end the text. At
// most kMaxTooltipFormat bytes are read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace panel {

// The longest conversion read between the exclamation marks.
inline constexpr size_t kMaxTooltipConversion = 16;

struct TooltipPiece {
  enum class Kind { Text, Insert };
  Kind kind;
  // Text: the characters shown as they stand. Insert: the insert as written
  // (what is shown where it cannot be formatted).
  std::string text;
  // Insert: its argument number (1 to 99) and its conversion ("s" where none
  // is written). A '!' that no '!' closes within kMaxTooltipConversion
  // characters opens no conversion: the insert is then plain, the '!' text,
  // and unclosed_conversion is set.
  unsigned index = 0;
  std::string conversion;
  bool unclosed_conversion = false;
};

// The format's pieces in order, up to its end (NUL, %0 or the byte limit).
std::vector<TooltipPiece> parse_tooltip_format(const char* format);

}  // namespace panel
