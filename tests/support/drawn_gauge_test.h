// Shared by the tests that read the real module's gauges as the host draws them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "render/render.h"
#include "test_support.h"

// The real module loaded and a renderer over its bitmaps; one gauge
// installed at a time.
class DrawnGaugeTest : public ModuleTest {
 protected:
  // The renderer reads the bitmaps of the module that ModuleTest loads.
  void SetUp() override {
    ModuleTest::SetUp();
    renderer = std::make_unique<panel::Renderer>(host);
  }

  // Installs the gauge once, sets the variables, runs `frames` frames and
  // draws it at design scale.
  panel::Canvas draw(const char* name, std::initializer_list<std::pair<uint32_t, double>> vars, int frames = 1) {
    GAUGEHDR* g = host.module().find_gauge(name);
    if (g != installed_) {
      EXPECT_TRUE(host.gauges().install(g)) << name;
      installed_ = g;
    }
    for (auto [token, value] : vars) host.world().write(token, value);
    for (int i = 0; i < frames; ++i) host.clock().tick();
    return renderer->render(g, 1.0);
  }

  std::unique_ptr<panel::Renderer> renderer;

 private:
  GAUGEHDR* installed_ = nullptr;
};
