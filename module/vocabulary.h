// The contract's vocabulary as the gauges name it: token::bank,
// event::altimeter_setting_up, failure::electrical_bus, gauge::attitude.
// The numbers themselves are written once, in abi/.
#pragma once

#include "event_table.h"
#include "failure_keys.h"
#include "gauge_manifest.h"
#include "token_table.h"

namespace token = veldan::token;
namespace event = veldan::event;
namespace failure = veldan::failure;
namespace gauge = veldan::gauge;
