// Tooltip text: a tooltip record's format with its inserts filled from the
// record's argument table.
//
// Each insert of the format (input/tooltip_format.h) is formatted here,
// printf-style, from its argument record: a numeric insert (d, i, u, x, X,
// o, c) takes the numeric callback's result rounded to the nearest integer,
// halves away from zero (not a number gives 0); a floating-point insert (f,
// e, g, a and their capitals) takes the result as it is; s takes the text
// callback's result, of which at most kMaxTooltipInsert bytes are read. An
// insert whose argument has no callback of its kind shows as 0 or as an
// empty text; an insert past the argument count, or with a conversion this
// formatter does not know, shows as written.
#pragma once

#include <cstddef>
#include <string>

#include "core/limits.h"
#include "gauge_abi.h"

namespace panel {

// The text, in the format's code page (bytes as the module wrote them).
std::string tooltip_text(const MOUSERECT& tooltip, GAUGEHDR* gauge);

// The same text in UTF-8, reading the bytes as code page 1252.
std::string cp1252_to_utf8(const std::string& text);

}  // namespace panel
