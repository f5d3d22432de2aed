/*
 * Stores each token's value in the form its table row names and converts to and from double, with
 * set and get choosing by the same storage.
 */
#include "sim/variables.h"

#include "numeric.h"

namespace panel::sim {

Storage Variables::storage(uint32_t token) const {
  const Token* row = find_token(token);
  return row ? row->storage : Storage::Double;
}

void Variables::set(uint32_t token, double value) {
  VAR_VALUE raw{};
  switch (storage(token)) {
    case Storage::Double: raw.d = value; break;
    case Storage::Int32: raw.i32 = to_int32(value); break;
    // Keeps the low 16 bits: -1 is stored as 65535 and get reads it back as -1.
    case Storage::Int16: raw.u16 = static_cast<uint16_t>(to_int32(value)); break;
  }
  values_[token] = raw;
}

void Variables::set_raw(uint32_t token, VAR_VALUE raw) { values_[token] = raw; }

VAR_VALUE Variables::raw(uint32_t token) const {
  auto it = values_.find(token);
  // An unset token reads as zero without being added, so has stays false.
  return it == values_.end() ? VAR_VALUE{} : it->second;
}

double Variables::get(uint32_t token) const {
  const VAR_VALUE v = raw(token);
  switch (storage(token)) {
    case Storage::Double: return v.d;
    case Storage::Int32: return v.i32;
    case Storage::Int16: return static_cast<int16_t>(v.u16);
  }
  return 0.0;
}

// Unset tokens are judged too, by the zero that get gives them.
const Token* Variables::first_out_of_range() const {
  for (const Token& t : tokens()) {
    if (!veldan::within_range(t, get(t.id))) return &t;
  }
  return nullptr;
}

}  // namespace panel::sim
