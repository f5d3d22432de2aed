// The two records the module exports: the import table, through which the
// host hands over its service table, and the linkage with the gauge table.
#pragma once

#include "gauge_abi.h"
#include "gauge_manifest.h"

extern "C" {
extern IMPORT_TABLE ImportTable;
extern const LINKAGE Linkage;
}
