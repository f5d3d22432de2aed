// Shared by the flight instrument tests: the gauge tests' probes (inputs
// for callbacks held to their steps bit for bit, what a render shows of one
// element) and clicks on a gauge's boxes at several display scales.
#pragma once

#include <cstdint>
#include <vector>

#include "gauge_probes.h"
#include "gauge_records.h"
#include "input/mouse.h"
#include "mouse_list.h"
#include "test_support.h"

namespace flight {

using probe::angle_between;
using probe::direction_to;
using probe::element_pixels;
using probe::ElementPixels;
using probe::from_bits;
using probe::kPi;
using probe::probe_inputs;
using probe::returned_bits;
using probe::same_bits;

// Clicks on a gauge at 0.5, 1 and 2 whose one click box, (0, 0, 300, 230),
// toggles a panel window: every click inside calls the gauge's function once,
// which toggles the window and hands back the toggle's result; a click
// outside the box does nothing. window 0: the gauge reacts to no click.
inline void expect_click_box_toggles(panel::PanelHost& host, GAUGEHDR* gauge, uint32_t window) {
  using records::at, records::before;
  struct Case { records::Coord x, y; bool inside; };
  const Case cases[] = {
      {at(0), at(0), true},         {before(300), before(230), true}, {at(150), at(100), true},
      {at(0), before(230), true},   {before(300), at(0), true},       {at(150), at(230), false},
      {at(300), at(100), false},    {at(20), at(290), false},         {before(302), before(302), false},
  };
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(gauge, s));
    panel::Mouse mouse(host);
    for (const Case& c : cases) {
      const int x = c.x.at(s), y = c.y.at(s);
      SCOPED_TRACE(testing::Message() << gauge->name << " at scale " << s << ", (" << x << ", " << y << ")");
      host.log().clear();
      const bool was_open = host.services().window_open(window);
      mouse.press(gauge, x, y);
      mouse.release();
      EXPECT_TRUE(host.log().events().empty());
      if (c.inside && window != 0) {
        ASSERT_EQ(mouse.calls().size(), 1u);
        EXPECT_EQ(host.log().window_toggles(), std::vector<uint32_t>{window});
        EXPECT_NE(host.services().window_open(window), was_open);
        EXPECT_EQ(mouse.calls()[0].result, was_open ? 0 : 1);
        EXPECT_EQ(mouse.calls()[0].click.x, x);
        EXPECT_EQ(mouse.calls()[0].click.y, y);
        EXPECT_EQ(mouse.calls()[0].click.gauge, gauge);
        EXPECT_EQ(mouse.calls()[0].mouse_flags, MOUSE_LEFT_SINGLE);
      } else {
        EXPECT_TRUE(mouse.calls().empty());
        EXPECT_TRUE(host.log().window_toggles().empty());
        EXPECT_EQ(host.services().window_open(window), was_open);
      }
      mouse.clear_calls();
    }
    host.gauges().remove(gauge);
  }
  EXPECT_TRUE(host.log().violations().empty());
}

}  // namespace flight
