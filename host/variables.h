// The host's variables: each token's current value and how it is stored.
#pragma once

#include <cstdint>
#include <map>

#include "gauge_abi.h"

namespace panel {

enum class VarType : uint32_t {
  Double = VAR_TYPE_DOUBLE,
  Int32 = VAR_TYPE_INT32,
  Int16 = VAR_TYPE_INT16,
};

class VariableStore {
 public:
  // Tokens the host reports as integers: 307 (fuel selector), 43 and 52 (TO-FROM).
  VariableStore();

  VarType type(uint32_t token) const;
  void set_type(uint32_t token, VarType type);

  // Sets a token's value, stored as its type says (integers truncated).
  void set(uint32_t token, double value);
  // Sets the exact bytes the host writes for a token.
  void set_raw(uint32_t token, VAR_VALUE raw);

  // The value as the host writes it into a variable's current value field.
  VAR_VALUE raw(uint32_t token) const;
  // The value as a double, whatever its type.
  double get(uint32_t token) const;

  // lookup_var: the variable's current value becomes the token's value.
  void refresh(MODULE_VAR& var) const;

 private:
  std::map<uint32_t, VarType> types_;
  std::map<uint32_t, VAR_VALUE> values_;
};

// A variable's current value read as a double, as its value type says.
double value_as_double(const MODULE_VAR& var);

}  // namespace panel
