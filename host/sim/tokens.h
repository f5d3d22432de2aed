// The host's variables, one row each in the token table (tokens.cpp): the id
// a module names, our name for it, its unit and how the host stores its
// value. The variable store, --help and the README's list all read the table.
#pragma once

#include <cstdint>
#include <span>

#include "gauge_abi.h"

namespace panel::sim {

// How the host writes a token's value into a variable's current value field.
enum class Storage : uint32_t {
  Double = VAR_TYPE_DOUBLE,
  Int32 = VAR_TYPE_INT32,
  Int16 = VAR_TYPE_INT16,
};

struct Token {
  uint32_t id;
  const char* name;
  const char* unit;
  Storage storage;
};

// Every token the host knows, in id order.
std::span<const Token> tokens();
// The row of a token, or null for one the host does not know (stored as a double).
const Token* find_token(uint32_t id);
const char* storage_name(Storage storage);

}  // namespace panel::sim
