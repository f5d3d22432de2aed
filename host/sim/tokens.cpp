/*
 * Looks up rows of the token table by id and words the warning for a value outside a row's range.
 */
#include "sim/tokens.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace panel::sim {

std::span<const Token> tokens() { return veldan::kTokens; }

const Token* find_token(uint32_t id) {
  // The binary search needs the table sorted by id; it stops at the first id not below the one
  // sought, so equality must still be checked.
  const auto it = std::lower_bound(std::begin(veldan::kTokens), std::end(veldan::kTokens), id,
                                   [](const Token& t, uint32_t v) { return t.id < v; });
  return it != std::end(veldan::kTokens) && it->id == id ? &*it : nullptr;
}

const char* storage_name(Storage storage) {
  switch (storage) {
    case Storage::Double: return "double";
    case Storage::Int32: return "int32";
    case Storage::Int16: return "int16";
  }
  return "?";
}

std::string range_warning(uint32_t token, double value) {
  const Token* t = find_token(token);
  if (!t || veldan::within_range(*t, value)) return {};
  // The value in the shortest digits that read back as it.
  char shown[32];
  // to_chars writes no terminator, so one byte is held back for it.
  const auto [end, error] = std::to_chars(shown, shown + sizeof shown - 1, value);
  *(error == std::errc() ? end : shown) = '\0';
  char text[160];
  std::snprintf(text, sizeof text, "%s %s lies outside its range, %g to %g", t->name, shown, t->min, t->max);
  return text;
}

}  // namespace panel::sim
