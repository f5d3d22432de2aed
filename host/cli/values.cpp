/*
 * Turns command-line text into numbers and token values, and wraps those parsers as checks that an
 * option can carry. The parse functions accept a text only as a whole and write their result only
 * on success. The check builders capture their bounds and a ready-made range text by value, and
 * return an empty string for a good value or a message for a bad one. A check does not hand on
 * what it parsed, so the command parses the same text again later and can rely on it succeeding.
 */
#include "cli/values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "failure_keys.h"
#include "sim/tokens.h"
#include "support/near_miss.h"
#include "support/shard.h"

namespace panel::cli {

namespace {

// Only for messages: %g keeps six significant digits, so 0.05 stays "0.05" but 1000000 becomes
// "1e+06". The comparisons use the unrounded bounds.
std::string shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A token by its number, or by its name in the token table.
bool parse_token(const std::string& text, uint32_t* token) {
  // Text that reads as a number is never looked up as a name, and the number 0 is refused as no
  // token.
  if (parse_uint32(text, token)) return *token != 0;
  for (const sim::Token& t : sim::tokens()) {
    if (text == t.name) {
      *token = t.id;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parse_number(const std::string& text, double* value) {
  // strtod would skip leading white space, so it is refused here; the test of *end below refuses
  // anything left over, as in "12x".
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // ERANGE catches a number too large for a double, such as 1e999; isfinite catches "inf" and
  // "nan", which strtod reads without complaint.
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parse_uint64(const std::string& text, uint64_t* value) {
  // The first character must be a digit because strtoull accepts a minus sign and wraps: "-1"
  // would come out as 18446744073709551615.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose the base, so "0x10" is read as 16.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || errno == ERANGE) return false;
  *value = v;
  return true;
}

bool parse_uint32(const std::string& text, uint32_t* value) {
  uint64_t v = 0;
  // Read as 64 bits first, so that 4294967296 is seen to be too large and is not cut down to 0.
  if (!parse_uint64(text, &v) || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// Signed and strictly decimal: "-5" is accepted, while "0x10" stops at the x and is refused.
bool parse_int(const std::string& text, long long* value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *value = v;
  return true;
}

// The range text serves both the error message and the label in the help. For example,
// number_in(0.05, false, 4.0) refuses 0.05, accepts 4 and reads "above 0.05 and at most 4".
ValueCheck number_in(double low, bool low_included, double high) {
  const std::string range =
      low_included ? "from " + shown(low) + " to " + shown(high) : "above " + shown(low) + " and at most " + shown(high);
  return ValueCheck{
      [=](std::string& text) -> std::string {
        double v = 0;
        if (!parse_number(text, &v) || (low_included ? v < low : v <= low) || v > high) {
          return "\"" + text + "\" is not a number " + range;
        }
        return "";
      },
      "NUMBER " + range};
}

ValueCheck integer_in(long long low, long long high) {
  const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
  return ValueCheck{
      [=](std::string& text) -> std::string {
        long long v = 0;
        if (!parse_int(text, &v) || v < low || v > high) return "\"" + text + "\" is not a whole number " + range;
        return "";
      },
      "INTEGER " + range};
}

// Unlike integer_in it covers the full unsigned range and takes hex. It supplies no label of its
// own, so callers name the value with type_name.
ValueCheck whole_number_in(uint64_t low, uint64_t high) {
  const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
  return ValueCheck{
      [=](std::string& text) -> std::string {
        uint64_t v = 0;
        if (!parse_uint64(text, &v) || v < low || v > high) return "\"" + text + "\" is not a whole number " + range;
        return "";
      },
      ""};
}

ValueCheck uint32_value() {
  return ValueCheck{
      [](std::string& text) -> std::string {
        uint32_t v = 0;
        if (!parse_uint32(text, &v)) return "\"" + text + "\" is not an unsigned 32-bit number";
        return "";
      },
      ""};
}

ValueCheck shard_value() {
  return ValueCheck{
      [](std::string& text) -> std::string {
        Shard shard;
        std::string why;
        return read_shard(text, &shard, &why) ? "" : why;
      },
      ""};
}

// Rewrites the option's text through the reference: a known name, or a known number in any
// accepted form, is replaced by the key in decimal, so "0x1F" would become "31". Whoever reads the
// option afterwards needs to handle decimal only.
ValueCheck failure_key() {
  return ValueCheck{
      [](std::string& text) -> std::string {
        uint32_t v = 0;
        if (const veldan::FailureKey* f = veldan::find_failure(text)) {
          text = std::to_string(f->key);
        } else if (!parse_uint32(text, &v)) {
          return "\"" + text + "\" is not an unsigned 32-bit number or a failure key's name (panelhost tables lists them)";
        } else if (!veldan::find_failure(v)) {
          return "\"" + text + "\" is not a failure key the host knows (panelhost tables lists them)";
        } else {
          text = std::to_string(v);
        }
        return "";
      },
      ""};
}

ValueCheck token_assignment() {
  return ValueCheck{
      [](std::string& text) -> std::string {
        std::string error;
        // The value read here is thrown away; only whether it can be read matters, and the user of
        // the option calls read_token_assignment again.
        TokenValue tv{};
        return read_token_assignment(text, &tv, &error) ? "" : error;
      },
      ""};
}

// The comparison is exact, so "JSON" does not match "json". The words are copied into the check,
// which outlives this call.
ValueCheck one_of(std::vector<std::string> words) {
  std::string list;
  for (const std::string& w : words) list += (list.empty() ? "" : ", ") + w;
  return ValueCheck{[=](std::string& text) -> std::string {
                      for (const std::string& w : words) {
                        if (text == w) return "";
                      }
                      return "\"" + text + "\" is not one of " + list;
                    },
                    "one of " + list};
}

// Works in two steps: the token first, as its storage decides which values are valid, then the
// value as raw bits or as a number. A refusal can come after *out has been partly written, so use
// it only when the result is true. error may be null.
bool read_token_assignment(const std::string& text, TokenValue* out, std::string* error) {
  auto refuse = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return refuse("\"" + text + "\" is not TOKEN=VALUE");
  const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
  uint32_t token = 0;
  if (!parse_token(name, &token)) {
    std::vector<std::string> names;
    for (const sim::Token& t : sim::tokens()) names.push_back(t.name);
    return refuse("\"" + name + "\" in \"" + text + "\" is not a token number or a token name (panelhost tables lists them)" +
                  did_you_mean(name, names));
  }
  out->token = token;
  // Cleared as a whole, so that the bytes a 16- or 32-bit value does not cover are zero.
  out->raw = VAR_VALUE{};
  const sim::Token* row = sim::find_token(token);
  // A token number that is not in the table is treated as holding a double.
  const sim::Storage storage = row ? row->storage : sim::Storage::Double;
  // 0x and hex digits: the bits of the value field, as many as it has.
  const size_t hex_digits = storage == sim::Storage::Double ? 16 : storage == sim::Storage::Int32 ? 8 : 4;
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    const std::string digits = value.substr(2);
    // Limiting the length and the characters first means the strtoull below can neither overflow
    // nor stop early. For a 16-bit token 0xFFFF passes and 0x10000 does not.
    if (digits.size() > hex_digits || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return refuse("the value \"" + value + "\" in \"" + text + "\" is not 0x and at most " +
                    std::to_string(hex_digits) + " hex digits (the bits of token " + std::to_string(token) + ")");
    }
    const unsigned long long bits = std::strtoull(digits.c_str(), nullptr, 16);
    if (storage == sim::Storage::Double) {
      // Copies the bits without converting them: 0x3FF0000000000000 becomes 1.0, not a huge
      // number.
      std::memcpy(&out->raw.d, &bits, sizeof bits);
    } else if (storage == sim::Storage::Int32) {
      out->raw.u32 = static_cast<uint32_t>(bits);
    } else {
      out->raw.u16 = static_cast<uint16_t>(bits);
    }
    return true;
  }
  double v = 0;
  // These words are matched first because parse_number refuses everything that is not finite.
  // Integer tokens turn them away again in the range test below.
  if (value == "nan" || value == "NaN") {
    v = std::numeric_limits<double>::quiet_NaN();
  } else if (value == "inf" || value == "+inf") {
    v = std::numeric_limits<double>::infinity();
  } else if (value == "-inf") {
    v = -std::numeric_limits<double>::infinity();
  } else if (!parse_number(value, &v)) {
    return refuse("the value \"" + value + "\" in \"" + text + "\" is not a number");
  }
  if (storage == sim::Storage::Double) {
    out->raw.d = v;
    return true;
  }
  const long long low = storage == sim::Storage::Int32 ? INT32_MIN : INT16_MIN;
  const long long high = storage == sim::Storage::Int32 ? INT32_MAX : INT16_MAX;
  // Written as a negated "in range and whole" so that NaN, for which every comparison is false, is
  // refused too. For a 16-bit token, -32768 passes while 40000 and 1.5 do not.
  if (!(v >= static_cast<double>(low) && v <= static_cast<double>(high) && v == std::trunc(v))) {
    return refuse("the value \"" + value + "\" in \"" + text + "\": token " + std::to_string(token) + " holds " + std::string(storage == sim::Storage::Int32 ? "an " : "an ") +
                  sim::storage_name(storage) + ", a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high) + " (or 0x and its bits)");
  }
  if (storage == sim::Storage::Int32) {
    out->raw.i32 = static_cast<int32_t>(v);
  } else {
    // Goes through int16_t because converting a negative double straight to an unsigned type is
    // undefined; -1 is stored as 0xFFFF.
    out->raw.u16 = static_cast<uint16_t>(static_cast<int16_t>(v));
  }
  return true;
}

}  // namespace panel::cli
