#include "probe/stack_check.h"
#include "input/tooltip.h"

#include "input/tooltip_format.h"

#include "core/panel_host.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace panel {

namespace {

// Rounded to the nearest integer, halves away from zero; not a number is 0
// and the far ends of the range stay at its limits.
long long round_to_integer(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return std::llround(v);
}

// A call of a tooltip callback, through the loaded module whose gauge it
// is (guarded, timed, checked), else as it stands.
template <typename F>
bool call_tooltip(const char* role, GAUGEHDR* gauge, F&& f) {
  LoadedModule* module = LoadedModule::calling(gauge);
  if (!module) {
    f();
    return true;
  }
  return module->call("the tooltip's " + std::string(role) + " callback of " + gauge_name(gauge), f).ok;
}

double number_of(const MOUSE_ARG& arg, GAUGEHDR* gauge) {
  if (!arg.number_callback) return 0.0;
  double v = 0.0;
  if (!call_tooltip("number", gauge, [&] { v = stdcall_checked(arg.number_callback, const_cast<MOUSE_ARG*>(&arg), gauge); })) return 0.0;
  return v;
}

// The callback's text, at most kMaxTooltipInsert bytes of it.
std::string text_of(const MOUSE_ARG& arg, GAUGEHDR* gauge) {
  if (!arg.text_callback) return std::string();
  std::string out;
  call_tooltip("text", gauge, [&] {
    const char* text = stdcall_checked(arg.text_callback, const_cast<MOUSE_ARG*>(&arg), gauge);
    size_t n = 0;
    while (text && n < kMaxTooltipInsert && text[n] != '\0') ++n;
    if (text) out.assign(text, n);
  });
  return out;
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
  for (const TooltipPiece& piece : parse_tooltip_format(tooltip.action.tooltip_format)) {
    const bool known = piece.kind == TooltipPiece::Kind::Insert && piece.index <= tooltip.event_id &&
                       tooltip.api_data &&
                       format_insert(piece.conversion, tooltip.api_data[piece.index - 1], gauge, &out);
    if (!known) out += piece.text;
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
