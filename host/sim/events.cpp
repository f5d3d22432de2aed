#include "sim/events.h"

#include <algorithm>
#include <cmath>

#include "sim/world.h"

namespace panel::sim {

namespace {

constexpr uint32_t kKohlsmanToken = 76;

// The pressure setting moves in whole hundredths between 28.10 and 31.50, so
// that stepping never accumulates rounding: each value is the double nearest
// to its hundredths. A setting outside the range (or not a number) is first
// brought to the nearer end.
void step_kohlsman(Variables& vars, int hundredths) {
  double h = vars.get(kKohlsmanToken) * 100.0;
  if (!(h >= 2810.0)) h = 2810.0;
  if (h > 3150.0) h = 3150.0;
  long next = std::lround(h) + hundredths;
  if (next < 2810) next = 2810;
  if (next > 3150) next = 3150;
  vars.set(kKohlsmanToken, static_cast<double>(next) / 100.0);
}

// Called when the event arrives, from a mouse rectangle or from the module.
void kohlsman_inc(World& world, int32_t) { step_kohlsman(world.vars(), 1); }
void kohlsman_dec(World& world, int32_t) { step_kohlsman(world.vars(), -1); }

// One row per event, in id order. An event not listed here is ignored.
constexpr Event kEvents[] = {
    {65883, "KOHLSMAN_INC", "raises the pressure setting (token 76) by 0.01, up to 31.50", kohlsman_inc},
    {65884, "KOHLSMAN_DEC", "lowers the pressure setting (token 76) by 0.01, down to 28.10", kohlsman_dec},
};

constexpr bool in_id_order() {
  for (size_t i = 1; i < std::size(kEvents); ++i) {
    if (kEvents[i - 1].id >= kEvents[i].id) return false;
  }
  return true;
}
static_assert(in_id_order(), "the event table is kept in id order, each id once");

}  // namespace

std::span<const Event> events() { return kEvents; }

const Event* find_event(uint32_t id) {
  const auto it = std::lower_bound(std::begin(kEvents), std::end(kEvents), id,
                                   [](const Event& e, uint32_t v) { return e.id < v; });
  return it != std::end(kEvents) && it->id == id ? &*it : nullptr;
}

}  // namespace panel::sim
