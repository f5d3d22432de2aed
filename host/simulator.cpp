#include "simulator.h"

namespace panel {

void Simulator::apply(uint32_t /*event*/, int32_t /*value*/, VariableStore& /*vars*/) {}

}  // namespace panel
