// The module's variables bound to the world's: what lookup_var and every
// element update make of a MODULE_VAR the module hands over.
#pragma once

#include "gauge_abi.h"
#include "sim/variables.h"

namespace panel {

// lookup_var: the variable's current value becomes its token's value in the
// world, stored as the token table says; its previous value is what it held.
void refresh_variable(const sim::Variables& vars, MODULE_VAR& var);

// A variable's current value read as a double, as its value type says.
double value_as_double(const MODULE_VAR& var);

}  // namespace panel
