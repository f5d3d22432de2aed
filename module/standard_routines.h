// The seven routines that every gauge header names, and the module's init
// and deinit entry points.
#pragma once

#include "gauge_abi.h"

void GAUGE_CALL gauge_query();
void GAUGE_CALL gauge_install(uint32_t value);
void GAUGE_CALL gauge_initialize();
void GAUGE_CALL gauge_update();
void GAUGE_CALL gauge_generate(uint32_t value);
void GAUGE_CALL gauge_draw();
void GAUGE_CALL gauge_kill();

void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();

// A gauge header: the name, the top element list, the design width, the
// mouse rectangles and the gauge callback are the gauge's own; everything
// else is the same in every gauge.
constexpr GAUGEHDR gauge_header(const char* name, ELEMENT_HEADER* const* element_list,
                                uint32_t design_width, const MOUSERECT* mouse_rects,
                                GAUGE_CALLBACK callback) {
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
      .design_width = design_width,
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
