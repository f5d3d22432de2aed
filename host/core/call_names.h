// The names of the calls a frame makes into the module ("the update routine
// of "MyGauge"", ""MyGauge" needle 101 at (4, 4): its value callback"),
// made the first time each is asked for and kept while the gauges stay
// installed: a frame builds no text, and a fault, a forbidden slot or a
// time limit names the call all the same.
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "core/elements.h"
#include "gauge_abi.h"

namespace panel {

class CallNames {
 public:
  enum class Routine { PreUpdate, Update, PreDraw, Draw, kCount };
  using Callback = CallbackRole;

  const std::string& of(const GAUGEHDR* gauge, Routine routine);
  const std::string& of(const ELEMENT_HEADER* element, Callback callback);
  // Forgets every name: a gauge installed or removed names its calls afresh.
  void clear();

 private:
  std::unordered_map<const GAUGEHDR*, std::array<std::string, static_cast<size_t>(Routine::kCount)>> gauges_;
  std::unordered_map<const ELEMENT_HEADER*, std::array<std::string, kCallbackRoles>> elements_;
};

}  // namespace panel
