// The gauges the module must provide, at their fixed gauge table indexes.
#pragma once

#include <array>
#include <cstdint>

namespace panel {

struct ExpectedGauge {
  const char* name;
  uint32_t design_width;
  bool has_callback;
};

inline constexpr std::array<ExpectedGauge, 14> expected_gauges = {{
    {"Attitude", 100, false},
    {"Control_Surfaces", 100, false},
    {"Fuel", 100, false},
    {"Fuel_Selector", 50, false},
    {"Temperature", 100, false},
    {"Whiskey", 100, false},
    {"FlightMap", 276, true},
    {"Altimetro", 302, false},
    {"VSI", 302, false},
    {"turn", 302, false},
    {"vor1", 302, false},
    {"vor2", 302, false},
    {"Adf", 302, false},
    {"RadioAP2", 368, true},
}};

}  // namespace panel
