// The host's variables: the token table of the contract's vocabulary
// (token_table.h), one row per token with its id, name, unit and how the
// host stores its value. The variable store, --help and docs/reference/tables.md
// all read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "token_table.h"

namespace panel {
namespace token = veldan::token;
}  // namespace panel

namespace panel::sim {

using Storage = veldan::Storage;
using Token = veldan::Token;

// Every token the host knows, in id order.
std::span<const Token> tokens();
// The row of a token, or null for one the host does not know (stored as a double).
const Token* find_token(uint32_t id);
const char* storage_name(Storage storage);
// Called where a person gives a token a value (--var, a scenario's set or
// expectation): "" within the token's range (or for a token without one),
// else "NAME V lies outside its range, MIN to MAX". Such a value is kept as
// given, never refused: the validator and the fuzz give them on purpose.
std::string range_warning(uint32_t token, double value);

}  // namespace panel::sim
