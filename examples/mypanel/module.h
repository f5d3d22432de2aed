/* What every gauge of MYPANEL shares: the import table the host fills, a
 * host service called through its slot, and the seven standard routines a
 * gauge header names, defined for one gauge's top element. */
#ifndef MYPANEL_MODULE_H
#define MYPANEL_MODULE_H

#include "gauge_abi.h"
#include "mypanel.h"

extern IMPORT_TABLE ImportTable;

/* The host service at a slot, as its own function type. The table's
 * address is read afresh at each call: the host writes it when it loads
 * the module. */
#define HOST_SERVICE(type, index) ((type)ImportTable.services->slot[(index)])

/* The seven routines of the gauge NAME, each passing its top element TOP
 * (an ELEMENT_HEADER*) on to its element list service. */
#define DEFINE_GAUGE_ROUTINES(name, top)                                                                              \
  static void GAUGE_CALL name##_query(void) { HOST_SERVICE(ELEMENT_LIST_SERVICE, SLOT_ELEMENT_LIST_QUERY)(top); }     \
  static void GAUGE_CALL name##_install(uint32_t v) {                                                               \
    HOST_SERVICE(ELEMENT_LIST_SERVICE_VALUE, SLOT_ELEMENT_LIST_INSTALL)(top, v);                                    \
  }                                                                                                                 \
  static void GAUGE_CALL name##_initialize(void) {                                                                  \
    HOST_SERVICE(ELEMENT_LIST_SERVICE, SLOT_ELEMENT_LIST_INITIALIZE)(top);                                          \
  }                                                                                                                 \
  static void GAUGE_CALL name##_update(void) { HOST_SERVICE(ELEMENT_LIST_SERVICE, SLOT_ELEMENT_LIST_UPDATE)(top); }   \
  static void GAUGE_CALL name##_generate(uint32_t v) {                                                              \
    HOST_SERVICE(ELEMENT_LIST_SERVICE_VALUE, SLOT_ELEMENT_LIST_GENERATE)(top, v);                                   \
  }                                                                                                                 \
  static void GAUGE_CALL name##_draw(void) { HOST_SERVICE(ELEMENT_LIST_SERVICE, SLOT_ELEMENT_LIST_PLOT)(top); }       \
  static void GAUGE_CALL name##_kill(void) { HOST_SERVICE(ELEMENT_LIST_SERVICE, SLOT_ELEMENT_LIST_KILL)(top); }

/* The routine fields of the gauge NAME's header. */
#define GAUGE_ROUTINE_FIELDS(name)                                                                            \
  .query = name##_query, .install = name##_install, .initialize = name##_initialize, .update = name##_update, \
  .generate = name##_generate, .draw = name##_draw, .kill = name##_kill

/* The gauges, for the linkage (mypanel.c). */
extern GAUGEHDR fuel_gauge;
extern GAUGEHDR altitude_gauge;
extern GAUGEHDR autopilot_gauge;

#endif
