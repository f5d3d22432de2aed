/*
 * Builds the words for a call on first request and returns the stored string after that; an empty
 * slot means not yet made.
 */
#include "core/call_names.h"

#include "core/elements.h"

namespace panel {

const std::string& CallNames::of(const GAUGEHDR* gauge, Routine routine) {
  std::string& name = gauges_[gauge][static_cast<size_t>(routine)];
  if (name.empty()) {
    const std::string who = gauge_name(gauge);
    switch (routine) {
      case Routine::PreUpdate: name = "the gauge callback of " + who + " at service point 6 (pre-update)"; break;
      case Routine::Update: name = "the update routine of " + who; break;
      case Routine::PreDraw: name = "the gauge callback of " + who + " at service point 10 (pre-draw)"; break;
      case Routine::Draw: name = "the draw routine of " + who; break;
      case Routine::kCount: break;
    }
  }
  return name;
}

const std::string& CallNames::of(const ELEMENT_HEADER* element, Callback callback) {
  std::string& name = elements_[element][static_cast<size_t>(callback)];
  if (name.empty()) {
    name = element_name(element) + ": its " + callback_role_name(callback);
  }
  return name;
}

// Destroys the strings, so references returned by of() end here and a caller that still needs one
// must copy it first.
void CallNames::clear() {
  gauges_.clear();
  elements_.clear();
}

}  // namespace panel
