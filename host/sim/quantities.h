// The quantities of the world that a scenario's set steps name (and the
// live window's keys turn), beside the tokens: the pilot's controls, the
// aircraft's state, the day's air and the host's settings, each with its
// unit and the range it may take. A value outside its range is refused,
// never held to it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace panel::sim {

struct Quantity {
  const char* name;
  const char* unit;
  double min, max;  // inclusive
  bool whole;       // only whole numbers
};

// Every quantity, in the order docs/authors.md lists them.
std::span<const Quantity> quantities();
// The row of a quantity, or null for a name the world does not have.
const Quantity* find_quantity(std::string_view name);
// Whether a value is one the quantity may take: a number within its range,
// whole where it must be.
bool accepts(const Quantity& quantity, double value);
// The range in words: "0 to 1", "-1500 to 30000", "0 or 1".
std::string range_text(const Quantity& quantity);

}  // namespace panel::sim
