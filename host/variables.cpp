/*
 * Keeps two maps by token, one of storage types and one of raw unions, and converts to and from
 * double at the edges. set and get both ask type() how to treat the union, so a token's type
 * belongs before its first value: changing it later rereads the stored bytes as the new type. A
 * token without an entry is a Double with a value-initialised union.
 */
#include "variables.h"

#include "numeric.h"

namespace panel {

VariableStore::VariableStore() {
  for (uint32_t token : {307u, 43u, 52u}) types_[token] = VarType::Int32;
}

VarType VariableStore::type(uint32_t token) const {
  auto it = types_.find(token);
  return it == types_.end() ? VarType::Double : it->second;
}

void VariableStore::set_type(uint32_t token, VarType type) { types_[token] = type; }

void VariableStore::set(uint32_t token, double value) {
  VAR_VALUE raw{};
  switch (type(token)) {
    case VarType::Double: raw.d = value; break;
    case VarType::Int32: raw.i32 = to_int32(value); break;
    // Only the low 16 bits are kept, and get sign-extends them: -1 is stored as 0xFFFF and reads
    // back as -1.
    case VarType::Int16: raw.u16 = static_cast<uint16_t>(to_int32(value)); break;
  }
  values_[token] = raw;
}

void VariableStore::set_raw(uint32_t token, VAR_VALUE raw) { values_[token] = raw; }

VAR_VALUE VariableStore::raw(uint32_t token) const {
  auto it = values_.find(token);
  return it == values_.end() ? VAR_VALUE{} : it->second;
}

double VariableStore::get(uint32_t token) const {
  const VAR_VALUE v = raw(token);
  switch (type(token)) {
    case VarType::Double: return v.d;
    case VarType::Int32: return v.i32;
    case VarType::Int16: return static_cast<int16_t>(v.u16);
  }
  return 0.0;
}

void VariableStore::refresh(MODULE_VAR& var) const {
  // Must come first: the next line overwrites the value that previous is to keep.
  var.previous = var.value;
  var.value = raw(var.token);
  var.value_type = static_cast<uint32_t>(type(var.token));
  var.host_flags |= 1;
}

double value_as_double(const MODULE_VAR& var) {
  switch (var.value_type) {
    case VAR_TYPE_INT32: return var.value.i32;
    case VAR_TYPE_INT16: return static_cast<int16_t>(var.value.u16);
    default: return var.value.d;
  }
}

}  // namespace panel
