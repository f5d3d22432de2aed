// The simulator's part: what the host does with the key events it receives.
#pragma once

#include <cstdint>

#include "variables.h"

namespace panel {

class Simulator {
 public:
  // Acts on one key event, changing the variables it drives.
  void apply(uint32_t event, int32_t value, VariableStore& vars);
};

}  // namespace panel
