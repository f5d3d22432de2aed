// The world's variables: each token's current value, stored as the token
// table says (a token the table does not list is a double), in the eight
// bytes a value is written in. What a module's variable makes of them is
// core/variable_binding.h's.
#pragma once

#include <cstdint>
#include <map>

#include "gauge_abi.h"
#include "sim/tokens.h"

namespace panel::sim {

class Variables {
 public:
  Storage storage(uint32_t token) const;

  // Sets a token's value, stored as its row says (integers truncated).
  void set(uint32_t token, double value);
  // Sets the exact bytes the host writes for a token.
  void set_raw(uint32_t token, VAR_VALUE raw);

  // The value as the host writes it into a variable's current value field.
  VAR_VALUE raw(uint32_t token) const;
  // Whether the token has been given a value.
  bool has(uint32_t token) const { return values_.count(token) != 0; }
  // The value as a double, whatever its storage.
  double get(uint32_t token) const;
  // The first token of the table (in id order) whose value lies outside the
  // range its row states, or null when every one lies within its own.
  const Token* first_out_of_range() const;

 private:
  std::map<uint32_t, VAR_VALUE> values_;
};

}  // namespace panel::sim
