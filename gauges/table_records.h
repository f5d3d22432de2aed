// Calibration table records made from a dial's geometry header.
#pragma once

#include "gauge_abi.h"
#include "geometry.h"

// The record of a calibration point; the host fills its angle.
constexpr NONLINEARITY calibration_record(veldan::geometry::TablePoint p) {
  return NONLINEARITY{.x = p.x, .y = p.y, .value = p.value, .host_angle = 0.0};
}
