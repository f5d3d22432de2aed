/*
 * Copies a token's value and storage type together, so that a later read picks the matching
 * member.
 */
#include "core/variable_binding.h"

namespace panel {

void refresh_variable(const sim::Variables& vars, MODULE_VAR& var) {
  var.previous = var.value;
  var.value = vars.raw(var.token);
  var.value_type = static_cast<uint32_t>(vars.storage(var.token));
  var.host_flags |= 1;
}

double value_as_double(const MODULE_VAR& var) {
  switch (var.value_type) {
    case VAR_TYPE_INT32: return var.value.i32;
    // The 16 bits are read as signed: 0xFFFF gives -1.
    case VAR_TYPE_INT16: return static_cast<int16_t>(var.value.u16);
    default: return var.value.d;
  }
}

}  // namespace panel
