// The gauge table: every gauge header at its index in the manifest
// (gauge_manifest.h), the entry after the last null. Each header takes its
// design width from its row of the manifest and the build checks its name
// and gauge callback against the row (gauge_header); exports.cpp, where
// Linkage takes the table, asserts each header's place. (Asserted here,
// every gauge's unit would read the table's addresses before its own header
// is defined, which changes where the compiler lays its data out.)
#pragma once

#include "gauge_abi.h"
#include "gauge_manifest.h"

extern GAUGEHDR attitude_gauge;
extern GAUGEHDR altimeter_gauge;
extern GAUGEHDR flight_map_gauge;
extern GAUGEHDR control_surfaces_gauge;
extern GAUGEHDR fuel_gauge;
extern GAUGEHDR fuel_selector_gauge;
extern GAUGEHDR temperature_gauge;
extern GAUGEHDR compass_gauge;
extern GAUGEHDR vsi_gauge;
extern GAUGEHDR turn_gauge;
extern GAUGEHDR autopilot_gauge;
extern GAUGEHDR vor1_gauge;
extern GAUGEHDR vor2_gauge;
extern GAUGEHDR adf_gauge;

inline constexpr GAUGE_TABLE gauge_table = {.entry = {
    /*  0 */ &attitude_gauge,
    /*  1 */ &control_surfaces_gauge,
    /*  2 */ &fuel_gauge,
    /*  3 */ &fuel_selector_gauge,
    /*  4 */ &temperature_gauge,
    /*  5 */ &compass_gauge,
    /*  6 */ &flight_map_gauge,
    /*  7 */ &altimeter_gauge,
    /*  8 */ &vsi_gauge,
    /*  9 */ &turn_gauge,
    /* 10 */ &vor1_gauge,
    /* 11 */ &vor2_gauge,
    /* 12 */ &adf_gauge,
    /* 13 */ &autopilot_gauge,
    /* end */ nullptr,
}};

static_assert(GAUGE_COUNT == veldan::kGaugeCount, "the gauge table holds every gauge of the manifest");
