#include "cli/values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "sim/tokens.h"

namespace panel::cli {

namespace {

std::string shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A token by its number, or by its name in the token table.
bool parse_token(const std::string& text, uint32_t* token) {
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
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parse_uint32(const std::string& text, uint32_t* value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

bool parse_int(const std::string& text, long long* value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *value = v;
  return true;
}

CLI::Validator number_in(double low, bool low_included, double high) {
  const std::string range =
      low_included ? "from " + shown(low) + " to " + shown(high) : "above " + shown(low) + " and at most " + shown(high);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double v = 0;
        if (!parse_number(text, &v) || (low_included ? v < low : v <= low) || v > high) {
          return "\"" + text + "\" is not a number " + range;
        }
        return "";
      },
      "NUMBER " + range);
}

CLI::Validator integer_in(long long low, long long high) {
  const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        long long v = 0;
        if (!parse_int(text, &v) || v < low || v > high) return "\"" + text + "\" is not a whole number " + range;
        return "";
      },
      "INTEGER " + range);
}

CLI::Validator uint32_value() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        uint32_t v = 0;
        if (!parse_uint32(text, &v)) return "\"" + text + "\" is not an unsigned 32-bit number";
        return "";
      },
      "");
}

CLI::Validator token_assignment() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const size_t eq = text.find('=');
        if (eq == std::string::npos) return "\"" + text + "\" is not TOKEN=VALUE";
        uint32_t token = 0;
        double value = 0;
        if (!parse_token(text.substr(0, eq), &token)) {
          return "\"" + text.substr(0, eq) + "\" in \"" + text +
                 "\" is not a token number or a token name (panelhost tables lists them)";
        }
        if (!parse_number(text.substr(eq + 1), &value)) {
          return "the value \"" + text.substr(eq + 1) + "\" in \"" + text + "\" is not a number";
        }
        return "";
      },
      "");
}

TokenValue read_token_assignment(const std::string& text) {
  TokenValue out{0, 0.0};
  const size_t eq = text.find('=');
  parse_token(text.substr(0, eq), &out.token);
  parse_number(text.substr(eq + 1), &out.value);
  return out;
}

}  // namespace panel::cli
