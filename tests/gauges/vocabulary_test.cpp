// The vocabulary's numbers against the contract's: every token, event and
// failure key the gauges name, restated here as an independent check, so
// that a number changed in abi/ fails here rather than moving the module and
// the host together.
#include <iterator>

#include <gtest/gtest.h>

#include "event_table.h"
#include "failure_keys.h"
#include "token_table.h"

namespace {

namespace token = veldan::token;
namespace event = veldan::event;
namespace failure = veldan::failure;

// One row of the lists below: the constant as the gauges' code names it, beside the same number
// typed out by hand. The second must stay a literal, since taking it from the header would make
// the comparison true whatever the header says.
struct Number {
  uint32_t named;
  uint32_t contract;
};

// Walks the list and kTokens in step by index, so order counts as well as content. Both run by
// ascending number, and a token added to the table needs a row here at the same position.
TEST(VocabularyTest, TokensAreTheContractsNumbersEachInTheTable) {
  const Number tokens[] = {
      {token::adf_card, 22},
      {token::adf_relative_bearing, 39},
      {token::nav1_to_from, 43},
      {token::nav1_glide_slope_received, 44},
      {token::nav2_course_deviation, 50},
      {token::nav2_to_from, 52},
      {token::nav2_course, 54},
      {token::vertical_speed, 65},
      {token::slip_ball, 69},
      {token::turn_rate, 70},
      {token::indicated_altitude, 74},
      {token::altimeter_setting, 76},
      {token::pitch, 78},
      {token::bank, 80},
      {token::compass_heading, 83},
      {token::autopilot_engaged, 103},
      {token::autopilot_nav_track, 105},
      {token::autopilot_heading_select, 106},
      {token::autopilot_nav_intercept, 112},
      {token::autopilot_back_course, 113},
      {token::autopilot_high_sensitivity, 114},
      {token::turn_coordinator_flag, 279},
      {token::fuel_selector, 307},
      {token::temperature_unit, 335},
      {token::outside_air_temperature, 350},
      {token::fuel_quantity, 386},
      {token::elevator_position, 782},
      {token::elevator_trim, 783},
      {token::aileron_position, 784},
      {token::rudder_position, 786},
      {token::nav1_signal_strength, 831},
      {token::nav_source, 848},
      {token::nav1_course_deviation, 849},
      {token::nav1_glide_slope_deviation, 850},
      {token::nav1_glide_slope_flag, 852},
      {token::nav1_to_from_window, 853},
      {token::nav1_course, 854},
  };
  // Fatal, unlike the checks in the loop: the loop is bounded by this list alone and would index
  // past the end of a shorter kTokens.
  ASSERT_EQ(std::size(tokens), std::size(veldan::kTokens));
  for (size_t i = 0; i < std::size(tokens); ++i) {
    EXPECT_EQ(tokens[i].named, tokens[i].contract);
    // Ties the table's row to the literal, where the line above ties the constant. With rows 4 and
    // 5 of kTokens swapped, the constants still pass, but row 4 reports 52 against 50 and row 5
    // reports 50 against 52.
    EXPECT_EQ(veldan::kTokens[i].id, tokens[i].contract) << "row " << i;
  }
  // The integer tokens, as the host stores them.
  EXPECT_EQ(veldan::find_token(token::nav1_to_from)->storage, veldan::Storage::Int32);
  // Half the width of its nav1 counterpart, so the two cannot share one expected storage.
  EXPECT_EQ(veldan::find_token(token::nav2_to_from)->storage, veldan::Storage::Int16);
  EXPECT_EQ(veldan::find_token(token::fuel_selector)->storage, veldan::Storage::Int32);
}

// Same lockstep walk over kEvents. Order follows the number, not the meaning: the course events
// have down before up (65662, 65663), the ADF card and altimeter setting up before down (65881,
// 65882), so a pair swapped by habit fails here.
TEST(VocabularyTest, EventsAreTheContractsNumbersEachInTheTable) {
  const Number events[] = {
      {event::autopilot_switch, 65580},
      {event::nav1_course_down, 65662},
      {event::nav1_course_up, 65663},
      {event::nav2_course_down, 65664},
      {event::nav2_course_up, 65665},
      {event::autopilot_roll_command, 65695},
      {event::autopilot_nav_intercept_button, 65724},
      {event::autopilot_back_course_button, 65728},
      {event::autopilot_nav_track_button, 65729},
      {event::autopilot_high_sensitivity_button, 65793},
      {event::autopilot_heading_select_button, 65798},
      {event::autopilot_disengage, 65809},
      {event::attitude_hold, 65817},
      {event::adf_card_up, 65881},
      {event::adf_card_down, 65882},
      {event::altimeter_setting_up, 65883},
      {event::altimeter_setting_down, 65884},
      {event::fuel_selector_off, 65955},
      {event::fuel_selector_both, 65956},
      {event::fuel_selector_left, 65957},
      {event::fuel_selector_right, 65958},
      {event::nav_source_switch, 66375},
  };
  // Also catches an event added to only one of the two lists, before any row is compared.
  ASSERT_EQ(std::size(events), std::size(veldan::kEvents));
  for (size_t i = 0; i < std::size(events); ++i) {
    EXPECT_EQ(events[i].named, events[i].contract);
    EXPECT_EQ(veldan::kEvents[i].id, events[i].contract) << "row " << i;
  }
}

// The rows read left to right, then down, in ascending key order, so the "row 3" of a message is
// the attitude indicator, key 8.
TEST(VocabularyTest, FailureKeysAreTheContractsNumbersEachInTheTable) {
  const Number keys[] = {
      {failure::static_system, 3},   {failure::adf_receiver, 5},   {failure::altimeter, 7},
      {failure::attitude_indicator, 8}, {failure::fuel_gauge, 10}, {failure::compass, 12},
      {failure::nav1_receiver, 14},  {failure::nav2_receiver, 15}, {failure::turn_coordinator, 18},
      {failure::vertical_speed_indicator, 19}, {failure::electrical_bus, 20}, {failure::avionics_bus, 21},
  };
  ASSERT_EQ(std::size(keys), std::size(veldan::kFailureKeys));
  for (size_t i = 0; i < std::size(keys); ++i) {
    // Not fatal, so one run lists each key that differs.
    EXPECT_EQ(keys[i].named, keys[i].contract);
    EXPECT_EQ(veldan::kFailureKeys[i].key, keys[i].contract) << "row " << i;
  }
}

}  // namespace
