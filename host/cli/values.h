// Checked values of the command line: each check (cli/arguments.h) has a
// message names what the value should be, so that a bad value gives one
// line naming the option ("--scale: -1 is not a number above 0 and at most 32").
#pragma once

#include "cli/arguments.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gauge_abi.h"

namespace panel::cli {

// Whole text as a finite number / an unsigned 32-bit or 64-bit integer
// (decimal or 0x hex) / a signed integer.
bool parse_number(const std::string& text, double* value);
bool parse_uint32(const std::string& text, uint32_t* value);
bool parse_uint64(const std::string& text, uint64_t* value);
bool parse_int(const std::string& text, long long* value);

// A number above low (or from low, when low_included) and at most high.
ValueCheck number_in(double low, bool low_included, double high);
// An integer from low to high.
ValueCheck integer_in(long long low, long long high);
// A whole number from low to high, decimal or 0x hex.
ValueCheck whole_number_in(uint64_t low, uint64_t high);
// An unsigned 32-bit integer.
ValueCheck uint32_value();
// K/N, shard K of N of a run spread over several machines (support/shard.h).
ValueCheck shard_value();
// A failure key by number or by its name in the failure key table (a name
// becomes its number).
ValueCheck failure_key();
// TOKEN=VALUE: a token by number or by its name in the token table, and a
// value the token's storage can hold: for a double any number, nan, inf,
// -inf, or 0x and up to 16 hex digits for the bits of the double; for an
// integer token a whole number in its range, or 0x and hex digits for its
// bits (up to 8 for int32, 4 for int16).
ValueCheck token_assignment();
// One of the words given.
ValueCheck one_of(std::vector<std::string> words);

// A TOKEN=VALUE that token_assignment accepted, read: the token and the
// value field as the host stores it.
struct TokenValue {
  uint32_t token;
  VAR_VALUE raw;
};
// False, with the reason in *error, for a TOKEN=VALUE token_assignment refuses.
bool read_token_assignment(const std::string& text, TokenValue* out, std::string* error = nullptr);

}  // namespace panel::cli
