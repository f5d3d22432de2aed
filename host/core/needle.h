// How the host turns a needle's value into the angle it draws.
//
// Angles are degrees clockwise from the needle bitmap's +x axis (screen y
// grows downward). A calibration table gives each point the angle at which
// the needle, turning about its position, points at it; consecutive points
// are joined clockwise, values between points are interpolated linearly and
// values beyond the table are held at its ends. Without a table the value is
// the angle itself.
#pragma once

#include "gauge_abi.h"

namespace panel {

// Fills every point's host_angle, seen from the needle's position.
// Whether a needle's calibration table can be used: at most
// kMaxCalibrationPoints entries, all in writable memory.
bool usable_table(const ELEMENT_NEEDLE* needle);

void fill_table_angles(ELEMENT_NEEDLE* needle);

// The angle the needle's value asks for; a value that is not a number, or a
// calibration table that cannot be read, keeps the angle it has.
double needle_target_angle(const ELEMENT_NEEDLE* needle, double value, double current);

// The next angle on the way to the target: at most max_degrees per update,
// 0 meaning at once.
double step_angle(double current, double target, int max_degrees);

}  // namespace panel
