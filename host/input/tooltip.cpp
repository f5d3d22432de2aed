#include "input/tooltip.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace panel {

namespace {

constexpr size_t kMaxConversion = 16;

// Rounded to the nearest integer, halves away from zero; not a number is 0
// and the far ends of the range stay at its limits.
long long round_to_integer(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return std::llround(v);
}

double number_of(const MOUSE_ARG& arg, GAUGEHDR* gauge) {
  return arg.number_callback ? arg.number_callback(const_cast<MOUSE_ARG*>(&arg), gauge) : 0.0;
}

// The callback's text, at most kMaxTooltipInsert bytes of it.
std::string text_of(const MOUSE_ARG& arg, GAUGEHDR* gauge) {
  const char* text = arg.text_callback ? arg.text_callback(const_cast<MOUSE_ARG*>(&arg), gauge) : nullptr;
  if (!text) return std::string();
  size_t n = 0;
  while (n < kMaxTooltipInsert && text[n] != '\0') ++n;
  return std::string(text, n);
}

// One insert formatted from its argument, or false for a conversion that
// is not flags, width and precision followed by one known letter.
bool format_insert(const std::string& conversion, const MOUSE_ARG& arg, GAUGEHDR* gauge, std::string* out) {
  if (conversion.empty()) return false;
  const char letter = conversion.back();
  const std::string flags = conversion.substr(0, conversion.size() - 1);
  if (flags.find_first_not_of("-+ #0123456789.") != std::string::npos) return false;
  char buffer[512];
  if (std::strchr("diuxXoc", letter)) {
    const std::string f = "%" + flags + (letter == 'c' ? "c" : std::string("ll") + letter);
    const long long v = round_to_integer(number_of(arg, gauge));
    if (letter == 'c') {
      std::snprintf(buffer, sizeof buffer, f.c_str(), static_cast<int>(v));
    } else {
      std::snprintf(buffer, sizeof buffer, f.c_str(), v);
    }
  } else if (std::strchr("feEgGaA", letter)) {
    std::snprintf(buffer, sizeof buffer, ("%" + flags + letter).c_str(), number_of(arg, gauge));
  } else if (letter == 's') {
    std::snprintf(buffer, sizeof buffer, ("%" + flags + "s").c_str(), text_of(arg, gauge).c_str());
  } else {
    return false;
  }
  *out += buffer;
  return true;
}

}  // namespace

std::string tooltip_text(const MOUSERECT& tooltip, GAUGEHDR* gauge) {
  std::string out;
  const char* f = tooltip.action.tooltip_format;
  if (!f) return out;
  size_t i = 0;
  auto at = [&](size_t k) { return k < kMaxTooltipFormat ? f[k] : '\0'; };
  while (at(i) != '\0') {
    const char c = at(i);
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    const size_t start = i++;
    if (at(i) == '0') break;
    if (!(at(i) >= '1' && at(i) <= '9')) {
      // %% and the other escapes stand for the character after the percent.
      if (at(i) != '\0') out += at(i++);
      continue;
    }
    unsigned index = static_cast<unsigned>(at(i++) - '0');
    if (at(i) >= '0' && at(i) <= '9') index = index * 10 + static_cast<unsigned>(at(i++) - '0');
    std::string conversion = "s";
    if (at(i) == '!') {
      size_t end = i + 1;
      while (at(end) != '\0' && at(end) != '!' && end - i <= kMaxConversion) ++end;
      if (at(end) == '!') {
        conversion.assign(f + i + 1, end - i - 1);
        i = end + 1;
      }
    }
    const bool known = index <= tooltip.event_id && tooltip.api_data &&
                       format_insert(conversion, tooltip.api_data[index - 1], gauge, &out);
    if (!known) out.append(f + start, i - start);
  }
  return out;
}

std::string cp1252_to_utf8(const std::string& text) {
  if (text.empty()) return text;
  const int wide = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), w.data(), wide);
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace panel
