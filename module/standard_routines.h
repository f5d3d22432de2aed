// The seven routines that every gauge header names, and the module's init
// and deinit entry points.
#pragma once

#include "gauge_abi.h"
#include "gauge_manifest.h"

void GAUGE_CALL gauge_query();
void GAUGE_CALL gauge_install(uint32_t value);
void GAUGE_CALL gauge_initialize();
void GAUGE_CALL gauge_update();
void GAUGE_CALL gauge_generate(uint32_t value);
void GAUGE_CALL gauge_draw();
void GAUGE_CALL gauge_kill();

void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();

// Reached only when a header differs from its row of the manifest (its name,
// or whether it has a gauge callback): a constinit header whose initializer
// calls it is no constant, and the build stops there. Never defined.
void gauge_header_differs_from_the_manifest();

constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// A gauge header: the gauge's index in the manifest, its name (as the
// manifest has it; the build checks), the top element list, the mouse
// rectangles and the gauge callback (present exactly where the manifest
// says) are the gauge's own, the design width the manifest's; everything
// else is the same in every gauge.
constexpr GAUGEHDR gauge_header(uint32_t index, const char* name, ELEMENT_HEADER* const* element_list,
                                const MOUSERECT* mouse_rects, GAUGE_CALLBACK callback) {
  const veldan::ManifestGauge& gauge = veldan::kGaugeManifest[index];
  if (!same_text(name, gauge.name) || (callback != nullptr) != gauge.has_callback) {
    gauge_header_differs_from_the_manifest();
  }
  return GAUGEHDR{
      .version = GAUGE_HEADER_VERSION,
      .name = name,
      .element_list = element_list,
      .query = gauge_query,
      .install = gauge_install,
      .initialize = gauge_initialize,
      .update = gauge_update,
      .generate = gauge_generate,
      .draw = gauge_draw,
      .kill = gauge_kill,
      .reserved = 0,
      .design_width = gauge.design_width,
      .word_48 = 0,
      .display_scale_x = 0.0f,
      .display_scale_y = 0.0f,
      .host_words = {},
      .mouse_rects = mouse_rects,
      .callback = callback,
      .user_data = 0,
      .host_position_x = 0,
      .host_position_y = 0,
  };
}
