// Memory handed to a module against no-access pages: every byte of a block
// is there to read and write, the first byte outside it faults, and the
// fault is named with the block, the offset and, in an array, the entry.
// The host's GPS lays its records and arrays out that way.
#include <windows.h>

#include <gtest/gtest.h>

#include "probe/guard.h"
#include "sim/gps.h"
#include "sim/guarded_memory.h"

namespace {

using panel::sim::GuardedBlock;
using panel::sim::Placement;

// The address a read at block + offset faulted on, or 0 where it did not fault.
uintptr_t fault_of_read(const void* block, ptrdiff_t offset) {
  const volatile uint8_t* p = static_cast<const volatile uint8_t*>(block) + offset;
  const panel::GuardResult r = panel::guarded([&] { (void)*p; });
  return r.ok ? 0 : r.data_address;
}

TEST(GuardedMemoryTest, EveryByteInsideIsThereAndTheFirstOutsideFaultsWithItsName) {
  struct Case {
    size_t size;
    Placement placement;
    ptrdiff_t outside;  // the first offset outside at the guarded end
    const char* words;
  };
  const Case cases[] = {
      {176, Placement::End, 176, "offset 176 of the GPS data record's waypoint array of 2 entries, 64 bytes each: entry 2, byte 48, past its end"},
      {4096, Placement::End, 4096, "offset 4096 of the GPS data record's waypoint array of 64 entries, 64 bytes each: entry 64, byte 0, past its end"},
      {64 * 1000, Placement::End, 64 * 1000, "entry 1000, byte 0, past its end"},
      {64, Placement::Start, -1, "offset -1 of the GPS data record's waypoint array of 1 entry, 64 bytes each: entry -1, byte 63, before its start"},
      {0, Placement::End, 0, "of 0 entries, 64 bytes each: entry 0, byte 0, past its end"},
  };
  GuardedBlock block("the GPS data record's waypoint array", 64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto* bytes = static_cast<uint8_t*>(block.place(c.size, c.placement));
    for (size_t k = 0; k < c.size; ++k) ASSERT_EQ(bytes[k], 0u) << k;  // zeroed, and readable
    if (c.size) bytes[c.size - 1] = 7;
    const uintptr_t at = fault_of_read(bytes, c.outside);
    ASSERT_EQ(at, reinterpret_cast<uintptr_t>(bytes) + c.outside);
    const std::string words = panel::sim::describe_guarded_access(at);
    EXPECT_NE(words.find(c.words), std::string::npos) << words;
    // Pages further out, still in the block's reservation: named as well.
    const ptrdiff_t further = c.placement == Placement::End ? 3 * 4096 : -4000;
    EXPECT_NE(fault_of_read(bytes, c.outside + further), 0u);
    EXPECT_NE(panel::sim::describe_guarded_access(reinterpret_cast<uintptr_t>(bytes) + c.outside + further), "");
  }
  // An address of no block has no words, and a freed block is forgotten.
  int local = 0;
  EXPECT_EQ(panel::sim::describe_guarded_access(reinterpret_cast<uintptr_t>(&local)), "");
  uintptr_t gone = 0;
  {
    GuardedBlock record("the GPS request record");
    gone = reinterpret_cast<uintptr_t>(record.place(176)) + 176;
    EXPECT_EQ(panel::sim::describe_guarded_access(gone), "offset 176 of the GPS request record of 176 bytes, past its end");
  }
  EXPECT_EQ(panel::sim::describe_guarded_access(gone), "");
}

TEST(GuardedMemoryTest, PlacedAgainAtTheSameSizeItKeepsItsBytes) {
  GuardedBlock block("a block");
  auto* first = static_cast<uint8_t*>(block.place(100));
  first[0] = 42;
  EXPECT_EQ(block.place(100), first);
  EXPECT_EQ(first[0], 42);
  auto* moved = static_cast<uint8_t*>(block.place(200));
  EXPECT_EQ(moved + 200, first + 100);  // the same end, against the same guard
  EXPECT_EQ(moved[100], 0u);
}

// The GPS's arrays hold what the contract promises and not a byte more:
// the data record's exactly its entries, the request's the plan and one
// more below 32; the records stay where they are.
TEST(GuardedMemoryTest, TheGpsArraysEndWhereTheContractSays) {
  panel::sim::Gps gps;
  GPS_DATA* const data = gps.data();
  GPS_DATA* const request = gps.request();
  EXPECT_NE(fault_of_read(data, sizeof(GPS_DATA)), 0u);
  EXPECT_NE(fault_of_read(request, sizeof(GPS_DATA)), 0u);
  for (uint32_t count : {0u, 1u, 5u, 31u, 32u}) {
    SCOPED_TRACE(count);
    gps.plan.assign(count, panel::sim::make_waypoint("WPT", 47.0, 8.0, 500.0));
    gps.update();
    ASSERT_EQ(data->waypoint_count, count);
    if (count) {
      EXPECT_EQ(fault_of_read(data->waypoints, ptrdiff_t(count) * 64 - 1), 0u);
    }
    EXPECT_NE(fault_of_read(data->waypoints, ptrdiff_t(count) * 64), 0u);
    const uint32_t room = count < 32 ? count + 1 : count;
    EXPECT_EQ(fault_of_read(request->waypoints, ptrdiff_t(room) * 64 - 1), 0u);
    EXPECT_NE(fault_of_read(request->waypoints, ptrdiff_t(room) * 64), 0u);
    EXPECT_EQ(gps.data(), data);
    EXPECT_EQ(gps.request(), request);
  }
  // Laid out otherwise: the arrays against their guards at their starts, or none.
  gps.layout = {.most_waypoints = 1000, .request_array = false, .data_placement = Placement::Start};
  gps.plan.assign(1000, panel::sim::make_waypoint("WPT", 47.0, 8.0, 500.0));
  gps.update();
  EXPECT_EQ(data->waypoint_count, 1000u);
  EXPECT_NE(fault_of_read(data->waypoints, -1), 0u);
  EXPECT_EQ(fault_of_read(data->waypoints, 64 * 1000 - 1), 0u);
  EXPECT_EQ(request->waypoints, nullptr);
}

// A request that claims more waypoints than its room is read no further
// than the room: the host takes what the room holds and does not fault.
TEST(GuardedMemoryTest, ARequestIsReadNoFurtherThanItsRoom) {
  panel::sim::Gps gps;
  gps.plan.assign(5, panel::sim::make_waypoint("WPT", 47.0, 8.0, 500.0));
  gps.update();
  GPS_DATA* const request = gps.request();
  for (uint32_t k = 0; k < 6; ++k) request->waypoints[k] = panel::sim::make_waypoint("NEW", 40.0 + k, 8.0, 500.0);
  request->waypoint_count = GPS_MAX_WAYPOINTS;
  request->request_code = GPS_REQUEST_SET_PLAN;
  const panel::GuardResult r = panel::guarded([&] { gps.update(); });
  ASSERT_TRUE(r.ok) << r.describe();
  ASSERT_EQ(gps.plan.size(), 6u);
  EXPECT_EQ(gps.plan[5].latitude, panel::sim::latitude_from_degrees(45.0));
  EXPECT_EQ(request->request_code, 0u);
}

}  // namespace
