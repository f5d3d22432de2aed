// Runs module code with its crashes contained: an access violation or any
// other hardware exception inside the call returns control to the caller.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

struct GuardResult {
  bool ok = true;
  uint32_t fault_code = 0;
  uintptr_t address = 0;       // the instruction that faulted
  uintptr_t data_address = 0;  // for an access violation, the address it touched
  std::string describe() const;
};

GuardResult guarded_call(void (*fn)(void*), void* context);

template <typename F>
GuardResult guarded(F&& f) {
  return guarded_call([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

}  // namespace panel
