// panelhost against modules that each break one rule of the contract (the
// fixtures of tests/support/fixtures) and against bad command lines, run as
// a user runs it: a process of its own, its exit status and what it prints.
// No broken module may make it crash, hang, lose its report or exit 0.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/contract_checks.h"
#include "probe/child_runner.h"
#include "test_support.h"

namespace {

std::string panelhost() { return beside_test("panelhost.exe"); }
std::string fixture(const std::string& name) { return beside_test("fixtures\\") + name; }

struct Invocation {
  std::vector<std::string> args;
  std::string folder;
};


// Runs panelhost once for each command line, a few at a time; what each printed
// and its exit status, in order.
std::vector<panel::ChildOutcome> run_all(const std::vector<Invocation>& runs, double time_limit = 60.0) {
  std::vector<panel::ChildJob> jobs;
  for (const Invocation& r : runs) jobs.push_back({r.args, time_limit, panelhost(), r.folder});
  std::vector<panel::ChildOutcome> out(runs.size());
  // A few at once, more where there are processors for them: each
  // validation has a child of its own running besides.
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const unsigned at_once = std::clamp<unsigned>(system.dwNumberOfProcessors / 2, 3, 8);
  panel::run_children(jobs, at_once, [&](size_t i, const panel::ChildOutcome& o) { out[i] = o; });
  return out;
}

std::string joined(const std::vector<std::string>& args) {
  std::string out = "panelhost";
  for (const std::string& a : args) out += " " + a;
  return out;
}

// The line of the output that starts with `start`, without its end; empty where there is none.
std::string line_from(const std::string& output, const std::string& start) {
  const size_t at = output.find(start);
  if (at == std::string::npos || (at > 0 && output[at - 1] != '\n')) return {};
  const size_t end = output.find_first_of("\r\n", at);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The line of a validation report for a check ("elements \"Attitude\""), or empty.
std::string report_line(const std::string& output, const std::string& name) {
  size_t at = 0;
  while ((at = output.find(name, at)) != std::string::npos) {
    const size_t start = output.rfind('\n', at) == std::string::npos ? 0 : output.rfind('\n', at) + 1;
    // The name stands right after the status word and its padding.
    if (at - start == 8 && (at + name.size() == output.size() || output[at + name.size()] == ' ')) {
      return output.substr(start, output.find('\n', at) - start);
    }
    at += name.size();
  }
  return {};
}

bool ran_to_the_end(const panel::ChildOutcome& o) {
  return o.end == panel::ChildOutcome::End::Exited && o.output.find("\nvalidation: ") != std::string::npos;
}

// For each fixture: the check that must name it, its status there and the
// words it says.
struct ValidateCase {
  const char* fixture;
  const char* check;
  const char* status;
  const char* words;
  int exit_status;
  // The manifest the run applies (--expect), or none: a rule of the module's
  // own design is broken only under its manifest.
  const char* expect = "none";
};
const ValidateCase kValidateCases[] = {
    {"fixture_sound.dll", "callbacks \"Attitude\"", "PASS", "value callbacks called", 0},
    {"fixture_extra_export.dll", "exports", "FAIL", "found 3 exports: exactly 2, ImportTable and Linkage (VELDAN_GAUGE's design)", 1, "VELDAN_GAUGE"},
    {"fixture_extra_export.dll", "exports", "PASS", "ImportTable and Linkage, both data", 0},
    {"fixture_no_linkage.dll", "load", "FAIL", "no export named Linkage", 1},
    {"fixture_linkage.dll", "linkage", "FAIL", "found linkage version 0x800: 0x900", 1},
    // Values a needle cannot show, for ordinary inputs: validate fails them as soak and frame do.
    {"fixture_needle_infinity.dll", "callbacks \"Attitude\"", "FAIL",
     "its value callback with its source at 0 gave +infinity, 1 gave +infinity", 1},
    {"fixture_needle_nan.dll", "callbacks \"Attitude\"", "FAIL",
     "gave not a number, 1 gave not a number, -1 gave not a number, 100 gave not a number, -100 gave not a number, "
     "29.92 gave not a number, 1e+06 gave not a number, -1e+06 gave not a number: a needle cannot turn to it",
     1},
    // A callback that sleeps 40 ms a call passes with a warning naming it.
    {"fixture_slow_callback.dll", "callbacks \"Attitude\"", "PASS",
     "; warning: \"Attitude\" needle 101 at (4, 4): its value callback took ", 0},
    {"fixture_module_id.dll", "linkage", "FAIL", "found module id 0x14: 0x13 (VELDAN_GAUGE's design)", 1, "VELDAN_GAUGE"},
    {"fixture_module_id.dll", "linkage", "PASS", "module id 0x14, version 0x900", 0},
    {"fixture_import_table_id.dll", "import-table", "FAIL", "found 0x0, 0x0, 0x0, 0x0 in the file: 0xF, null, 0, null", 1},
    {"fixture_import_table_end.dll", "import-table", "FAIL", "found 0xF, 0x0, 0x1, 0x0 in the file", 1},
    {"fixture_import_table_loaded.dll", "linkage", "FAIL", "found ImportTable holding 0x10, the table, 0x0, 0x0 once loaded", 1},
    {"fixture_gauge_table.dll", "gauge-table", "FAIL", "a pointer to a gauge header in the module's data, or null", 1},
    // More gauges than this project's module has: every one has its rows.
    {"fixture_many_gauges.dll", "gauge-table", "PASS", "20 gauges, the table ended by a null entry", 0},
    {"fixture_many_gauges.dll", "header \"MyGauge15\"", "PASS", "design width 50", 0},
    {"fixture_many_gauges.dll", "bitmaps \"MyGauge20\"", "PASS", "the one bitmap the elements name is in the module", 0},
    {"fixture_gauge_name.dll", "gauge-names", "FAIL", "entry 0: found its name running on without its end byte", 1},
    {"fixture_design_width.dll", "header \"Attitude\"", "FAIL", "found design width 0: a width of 1 or more", 1},
    {"fixture_element_kind.dll", "elements \"Attitude\"", "FAIL",
     "static image 100: child list entry 3 is an element of unknown kind 9 (bitmap 100)", 1},
    {"fixture_element_gauge.dll", "elements \"Attitude\"", "FAIL",
     "child list entry 2 is icon 102 of another gauge (its gauge field names \"FlightMap\")", 1},
    {"fixture_table_null.dll", "elements \"Attitude\"", "FAIL", "found table null with 3 entries: a table and a count above 0, or neither", 1},
    {"fixture_needle_turn.dll", "elements \"Attitude\"", "FAIL", "found a maximum turn of -6 degrees per frame", 1},
    {"fixture_string_count.dll", "elements \"Attitude\"", "FAIL", "string -1: found a text of 0 characters: 1 to 255", 1},
    {"fixture_icon_fields.dll", "elements \"Attitude\"", "FAIL", "found switch type 0, scale 1, offset 0: 0, 0, 0 (VELDAN_GAUGE's design)", 1, "VELDAN_GAUGE"},
    {"fixture_icon_fields.dll", "elements \"Attitude\"", "PASS", "4 elements", 0},
    {"fixture_mouse_cursor.dll", "mouse \"Attitude\"", "FAIL", "record 3: found cursor 6: a cursor is -1, 1 to 5 or 7", 1},
    {"fixture_no_gauges.dll", "gauge-table", "FAIL", "found no gauge in the table", 1},
    {"fixture_header.dll", "header \"Attitude\"", "FAIL", "found the element list at 0x00000010: it lies in the module", 1},
    {"fixture_tree_cycle.dll", "elements \"Attitude\"", "FAIL", "needle 101: found it reached twice", 1},
    {"fixture_tree_cycle.dll", "elements \"FlightMap\"", "PASS", "1 element, child lists", 1},
    {"fixture_table_count.dll", "elements \"Attitude\"", "FAIL", "found a calibration table of 2147483647 entries", 1},
    {"fixture_bitmap_huge.dll", "bitmaps \"Attitude\"", "FAIL", "bitmap 110: claims 65536 x 65537 pixels", 1},
    {"fixture_bitmap_palette.dll", "bitmaps \"Attitude\"", "FAIL", "a palette of 300 colours", 1},
    {"fixture_bitmap_id_wide.dll", "bitmaps \"Attitude\"", "FAIL", "found image bitmap 65638: a resource id is 1 to 65535", 1},
    {"fixture_icon_count.dll", "bitmaps \"Attitude\"", "FAIL", "found an icon of 1000000 images", 1},
    {"fixture_mouse_list.dll", "mouse \"Attitude\"", "FAIL", "record 2: found record type 2139062143: a type is 0 to 4", 1},
    {"fixture_entry_loop.dll", "load", "TIMEOUT", "the module's entry point (DllMain, on loading) did not return", 1},
    {"fixture_entry_crash.dll", "load", "FAIL", "its entry point crashed", 1},
    // One fault, one row: the first row that meets it (installing the gauge for its value callbacks); the rows
    // after that need the routine say so in a word.
    {"fixture_routine_crash.dll", "callbacks \"Attitude\"", "CRASHED",
     "the install routine of \"Attitude\" crashed: exception 0xC0000005 at", 1},
    {"fixture_routine_crash.dll", "standard-routines", "SKIPPED",
     "not run: it needs the install routine of \"Attitude\", which crashed in callbacks \"Attitude\"", 1},
    // The first check that runs a frame meets the loop; those after do without the routine.
    {"fixture_routine_loop.dll", "texts \"Attitude\"", "TIMEOUT", "the update routine of \"Attitude\" did not return",
     1},
    {"fixture_routine_loop.dll", "standard-routines", "SKIPPED",
     "not run: it calls a routine that did not return before: the update routine of \"Attitude\" did not return", 1},
    // A routine that did not return is not called again: the rows after the
    // first that needs it are not run, each naming that first time-out.
    {"fixture_query_loop.dll", "callbacks \"Attitude\"", "TIMEOUT", "the query routine of \"Attitude\" did not return",
     1},
    {"fixture_query_loop.dll", "standard-routines", "SKIPPED",
     "not run: it calls a routine that did not return before: the query routine of \"Attitude\" did not return "
     "within 1 s in callbacks \"Attitude\"",
     1},
    {"fixture_callback_crash.dll", "callbacks \"Attitude\"", "CRASHED",
     "\"Attitude\" needle 101 at (4, 4): its value callback with its source at -1 crashed", 1},
    {"fixture_callback_crash.dll", "texts \"Attitude\"", "SKIPPED",
     "not run: it needs \"Attitude\" needle 101 at (4, 4): its value callback with its source at -1, which crashed in "
     "callbacks \"Attitude\"",
     1},
    // A fault named in the module's own terms, from its debug information.
    {"fixture_callback_crash.dll", "callbacks \"Attitude\"", "CRASHED", "(fixture_callback_crash.dll+0x", 1},
    {"fixture_callback_crash.dll", "callbacks \"Attitude\"", "CRASHED", ", in needle_cb+0x", 1},
    {"fixture_callback_crash.dll", "callbacks \"Attitude\"", "CRASHED", "faulty_module.cpp:", 1},
    {"fixture_subnormal.dll", "callbacks \"Attitude\"", "CRASHED",
     "needle 101 at (4, 4): its value callback with its source at -4.9406564584124654e-324 crashed", 1},
    {"fixture_callback_loop.dll", "callbacks \"Attitude\"", "TIMEOUT",
     "\"Attitude\" needle 101 at (4, 4): its value callback with its source at not a number did not return within 1 s",
     1},
    {"fixture_callback_loop.dll", "texts \"Attitude\"", "SKIPPED",
     "not run: it calls a routine that did not return before: \"Attitude\" needle 101 at (4, 4): its value callback "
     "with its source at not a number did not return within 1 s in callbacks \"Attitude\"",
     1},
    {"fixture_stack_overflow.dll", "callbacks \"Attitude\"", "CRASHED", "stack overflow", 1},
    {"fixture_mouse_crash.dll", "mouse-functions \"Attitude\"", "CRASHED",
     "the mouse function of \"Attitude\" at (10, 10, 20 x 20), clicked at (10, 10) crashed", 1},
    {"fixture_tooltip_crash.dll", "tooltips \"Attitude\"", "CRASHED", "the tooltip's number callback of \"Attitude\" crashed",
     1},
    {"fixture_gauge_callback_loop.dll", "gauge-callback \"FlightMap\"", "TIMEOUT",
     "the gauge callback of \"FlightMap\" at service point 10 did not return", 1},
    {"fixture_string_overflow.dll", "texts \"Attitude\"", "FAIL",
     "its callback wrote past the 6 bytes of its text buffer (5 characters and the end byte): 2001 bytes", 1},
    {"fixture_heap_damage.dll", "texts \"Attitude\"", "FAIL", "its callback wrote into the 32 bytes before its text buffer",
     1},
    {"fixture_heap_crt.dll", "callbacks \"Attitude\"", "FAIL",
     "needle 101 at (4, 4): its value callback with its source at 0 damaged the C runtime's heap", 1},
    {"fixture_heap_process.dll", "entry-points", "FAIL", "module init damaged the process heap", 1},
    {"fixture_init_crash.dll", "entry-points", "CRASHED", "module init crashed: exception 0xC0000005", 1},
    // The page heap: each fault at the instruction that makes it, named with its block; a block never freed
    // by the shutdown routine's end named with the call that made it.
    {"fixture_block_far.dll", "callbacks \"Attitude\"", "CRASHED",
     "(offset 4096 past the end of a 24-byte block from malloc in \"Attitude\" needle 101 at (4, 4): its value callback",
     1},
    {"fixture_block_init.dll", "entry-points", "CRASHED",
     "(offset 4096 past the end of a 24-byte block from malloc in module init)", 1},
    {"fixture_block_neighbour.dll", "callbacks \"Attitude\"", "CRASHED",
     "(offset 0 past the end of a 16-byte block from malloc in \"Attitude\" needle 101 at (4, 4): its value callback", 1},
    {"fixture_block_after_free.dll", "callbacks \"Attitude\"", "CRASHED",
     "(byte 8 of a 32-byte block from HeapAlloc in \"Attitude\" needle 101 at (4, 4): its value callback with its source "
     "at 0 (freed by HeapFree in \"Attitude\" needle 101 at (4, 4): its value callback with its source at 0), after it "
     "was freed)",
     1},
    {"fixture_block_before.dll", "callbacks \"Attitude\"", "FAIL",
     "its value callback with its source at 0 wrote 8 bytes before the start of a 24-byte block from malloc in", 1},
    {"fixture_block_leak.dll", "heap-blocks", "FAIL",
     "1 block never freed by the shutdown routine's end: a 40-byte block from malloc in the module's init routine", 1},
    {"fixture_sound.dll", "heap-blocks", "PASS", "0 blocks given by the page heap from init to shutdown", 0},
    {"fixture_string_flood.dll", "texts \"Attitude\"", "CRASHED",
     "its callback wrote past the 6 bytes of its text buffer (5 characters and the end byte), as far as byte", 1},
    // Every gauge's routines, not the first's alone.
    {"fixture_second_gauge_routine.dll", "standard-routines", "FAIL", "\"FlightMap\" kill: found slot", 1},
    {"fixture_service_table.dll", "standard-routines", "FAIL",
     "the install routine of \"Attitude\" rewrote ImportTable's service table pointer", 1},
    {"fixture_service_table_write.dll", "callbacks \"Attitude\"", "CRASHED",
     "the install routine of \"Attitude\" crashed: exception 0xC0000005", 1},
    {"fixture_import_table_read_only.dll", "import-table", "FAIL", "ImportTable lies in read-only data (section .rdata)", 1},
    {"fixture_import_table_code.dll", "import-table", "FAIL", "ImportTable lies in code (section .text)", 1},
    {"fixture_throw.dll", "callbacks \"Attitude\"", "CRASHED",
     "icon 102 at (2, 2): its value callback with its source at 1 threw a C++ exception", 1},
    {"fixture_exit.dll", "texts \"Attitude\"", "CRASHED", "its callback called ExitProcess(0)", 1},
    {"fixture_cdecl_mouse.dll", "mouse-functions \"Attitude\"", "FAIL",
     "the mouse function of \"Attitude\" at (10, 10, 20 x 20), clicked at (10, 10) popped 8 bytes too few: not stdcall", 1},
    {"fixture_c_exit.dll", "mouse-functions \"Attitude\"", "CRASHED", "clicked at (10, 10) called exit(3)", 1},
    {"fixture_forbidden_slot.dll", "mouse-functions \"Attitude\"", "FAIL", "called slot 30, which no module may call", 1},
    {"fixture_slot_past_end.dll", "mouse-functions \"Attitude\"", "FAIL", "called slot 60, which no module may call", 1},
    {"fixture_slot_far_past_end.dll", "mouse-functions \"Attitude\"", "CRASHED",
     "(a read of service slot 5000, past the end of the host's table of 48)", 1},
    {"fixture_fpu.dll", "callbacks \"Attitude\"", "FAIL",
     "the x87 control word 0x037F became 0x0272 (floating-point exceptions unmasked)", 1},
    {"fixture_gps_past_end.dll", "gauge-callback \"FlightMap\"", "CRASHED",
     "(offset 8 of the GPS data record's waypoint array of 0 entries, 64 bytes each: entry 0, byte 8, past its end)", 1},
    // The trials need the gauge callback that crashed: they say so, and describe no plan.
    {"fixture_gps_past_end.dll", "gps-records \"FlightMap\"", "SKIPPED",
     "not run: it needs the gauge callback of \"FlightMap\" at service point 10, which crashed in gauge-callback "
     "\"FlightMap\"",
     1},
    // Met only where the array starts at its guard.
    {"fixture_gps_before_start.dll", "gps-records \"FlightMap\"", "CRASHED",
     "(offset -56 of the GPS data record's waypoint array of 5 entries, 64 bytes each: entry -1, byte 8, before its "
     "start); in trial 7 of seed 1: a plan of 5 waypoints, its array starting at its guard",
     1},
    // Met only where the record claims more than its 176 bytes: in a drawn trial.
    {"fixture_gps_claimed_size.dll", "gps-records \"FlightMap\"", "CRASHED",
     "(offset 176 of the GPS data record of 176 bytes, past its end); in trial 17 of seed 1: a plan of 189 waypoints, "
     "its array ending at its guard, the request's array null, the data record claiming 177 bytes, active index 190"
     "; replay: panelhost validate fixture_gps_claimed_size.dll --check gps-records --seed 1",
     1},
    // A click that appends to a plan of 32: the request has room for 32 alone.
    {"fixture_gps_request_past_room.dll", "gps-records \"FlightMap\"", "CRASHED",
     "(offset 2048 of the GPS request record's waypoint array of 32 entries, 64 bytes each: entry 32, byte 0, past its "
     "end); in trial 5 of seed 1: a plan of 32 waypoints",
     1},
    // A broken rule that is no crash ends the trials too, named with its trial.
    {"fixture_gps_long_plan_fpu.dll", "gps-records \"FlightMap\"", "FAIL",
     "left the floating-point controls changed: the x87 control word 0x037F became 0x007F; the host put them back; in "
     "trial 4 of seed 1: a plan of 31 waypoints",
     1},
    {"fixture_missing_dependency.dll", "load", "FAIL", "a DLL it needs cannot be found: fixture_absent.dll", 1},
    {"beside\\fixture_dependency_beside.dll", "imports", "FAIL", "found an import of fixture_helper.dll: a module imports system libraries only",
     1},
    // Faults that hide from the checks' values: only the fuzz finds them (FuzzFindsEachPlantedFault).
    {"fixture_fuzz_nan_payload.dll", "callbacks \"Attitude\"", "PASS", "value callbacks called", 0},
    {"fixture_fuzz_huge_nan.dll", "callbacks \"Attitude\"", "PASS", "value callbacks called", 0},
    {"fixture_fuzz_string_negative.dll", "texts \"Attitude\"", "PASS", "its text within the buffer", 0},
    {"fixture_fuzz_string_unended.dll", "texts \"Attitude\"", "PASS", "its text within the buffer", 0},
    {"fixture_fuzz_mouse_flags.dll", "mouse-functions \"Attitude\"", "PASS", "1 mouse function called", 0},
    {"fixture_fuzz_tooltip_overrun.dll", "tooltips \"Attitude\"", "PASS", "1 tooltip made", 0},
    {"fixture_fuzz_gauge_heap.dll", "gauge-callback \"FlightMap\"", "PASS", "called at service points 0 to 15", 0},
};

// Every run ends with its report and a non-zero status, and the sound
// fixture passes.
TEST(FixtureTable, ValidateNamesEachBrokenRuleAndFinishesItsReport) {
  const auto& cases = kValidateCases;
  // One run for each fixture and manifest, every row of theirs read in its
  // report. The runs that time out wait out their time limits (a fixture
  // with a row that loops): theirs is the shorter, and they start first, the
  // rest beside them.
  auto run_name = [&](size_t i) { return std::string(cases[i].fixture) + " --expect " + cases[i].expect; };
  std::set<std::string> looping;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (std::string_view(cases[i].status) == "TIMEOUT") looping.insert(run_name(i));
  }
  std::map<std::string, size_t> run_of;
  std::vector<Invocation> runs;
  for (const bool loops : {true, false}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string name = run_name(i);
      if (looping.contains(name) != loops || run_of.contains(name)) continue;
      run_of[name] = runs.size();
      runs.push_back({{"validate", fixture(cases[i].fixture), "--timeout", loops ? "1" : "2", "--expect", cases[i].expect}, ""});
    }
  }
  const std::vector<panel::ChildOutcome> ran = run_all(runs);
  std::vector<panel::ChildOutcome> outcomes(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) outcomes[i] = ran[run_of.at(run_name(i))];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ValidateCase& c = cases[i];
    const panel::ChildOutcome& o = outcomes[i];
    SCOPED_TRACE(c.fixture);
    EXPECT_TRUE(ran_to_the_end(o)) << o.output << o.error;
    EXPECT_EQ(o.exit_code, static_cast<uint32_t>(c.exit_status)) << o.output << o.error;
    const std::string line = report_line(o.output, c.check);
    ASSERT_FALSE(line.empty()) << c.check << " not in\n" << o.output;
    EXPECT_EQ(line.substr(0, line.find(' ')), c.status) << line;
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
    // A problem the walk meets more than once is said once.
    if (std::string_view(c.fixture) == "fixture_tree_cycle.dll") {
      EXPECT_EQ(line.find(';'), std::string::npos) << line;
    }
  }
  // The dependency beside its module is found there: the module loads.
  const size_t beside = static_cast<size_t>(
      std::find_if(std::begin(cases), std::end(cases),
                   [](const ValidateCase& c) { return std::string_view(c.fixture).find("beside") == 0; }) -
      std::begin(cases));
  ASSERT_LT(beside, outcomes.size());
  EXPECT_EQ(report_line(outcomes[beside].output, "load").rfind("PASS", 0), 0u) << outcomes[beside].output;
}

// The lines of a fuzz report from its first finding on, up to the table of
// callbacks, and the words of the replay line of that finding's case.
struct FuzzFound {
  std::string found, kind, given, replay;
};
FuzzFound first_found(const std::string& output) {
  FuzzFound f;
  const size_t at = output.find("\nFOUND   ");
  if (at == std::string::npos) return f;
  auto line = [&](size_t from) {
    const size_t end = output.find('\n', from);
    std::string l = output.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return std::pair{l, end == std::string::npos ? output.size() : end + 1};
  };
  auto [found, next] = line(at + 1);
  auto [kind, after] = line(next);
  auto [replay, rest] = line(after);
  (void)rest;
  f.found = found;
  f.kind = kind.substr(8, kind.find(';') - 8);
  f.given = kind.substr(kind.find("given: ") + 7);
  f.replay = replay.substr(replay.find("panelhost ") + 10);
  return f;
}

// The cases a fuzz report accounts for: those its table of callbacks says
// ran and those it says were left out after a finding.
uint64_t cases_accounted(const std::string& output) {
  const size_t table = output.find("\n    CASES ");
  if (table == std::string::npos) return 0;
  uint64_t n = 0;
  size_t at = output.find('\n', table + 1);
  while (at != std::string::npos && output.compare(at + 1, 6, "fuzz: ") != 0) {
    const size_t end = output.find('\n', at + 1);
    const std::string line = output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    n += std::strtoull(line.c_str(), nullptr, 10);
    if (const size_t left = line.find(" cases left out after a finding)"); left != std::string::npos) {
      n += std::strtoull(line.c_str() + line.rfind('(', left) + 1, nullptr, 10);
    }
    at = end;
  }
  return n;
}

// The case of a finding, from its FOUND line's end: "... (case 308)".
uint64_t found_case(const FuzzFound& f) {
  const size_t at = f.found.rfind("(case ");
  return at == std::string::npos ? UINT64_MAX : std::strtoull(f.found.c_str() + at + 6, nullptr, 10);
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Each fault planted where only a fuzz reaches (the fixtures the checks
// pass, above), and one fault of each kind they leave out, is found with a
// fixed seed: the finding names the callback, the cause and what it was
// given; the replay command it prints runs that case alone and finds it
// again, and the run replayed whole says the same. The sound fixture is clean.
TEST(FuzzFindsEachPlantedFault, NamedWithItsCallbackAndCauseAndFoundAgainByItsReplay) {
  struct Case {
    const char* fixture;
    const char* callback;
    const char* kind;
    const char* words;
    const char* given;
    // The fault follows from what the module kept from earlier cases: the
    // case alone finds nothing, and its replay runs the cases before it.
    bool kept_state = false;
  };
  const Case cases[] = {
      {"fixture_fuzz_nan_payload.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "crashed",
       "crashed: exception 0xC0000005", "not a number ("},
      {"fixture_fuzz_huge_nan.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "result not showable",
       "returned not a number", "INDICATED_ALTITUDE = "},
      {"fixture_fuzz_string_negative.dll", "\"Attitude\" string at (1, 1): its string callback", "text too long",
       "wrote past the 6 bytes of its text buffer (5 characters and the end byte): 7 bytes", "INDICATED_ALTITUDE = -"},
      {"fixture_fuzz_string_unended.dll", "\"Attitude\" string at (1, 1): its string callback", "text too long",
       "filled all 6 bytes of its text buffer with no end byte", "INDICATED_ALTITUDE = infinity"},
      {"fixture_fuzz_mouse_flags.dll", "the mouse function of \"Attitude\" at (10, 10, 20 x 20)", "crashed",
       "access violation writing 0x00000010", "mouse flags 0x"},
      {"fixture_fuzz_tooltip_overrun.dll", "the tooltip's number callback of \"Attitude\", argument 1", "heap damage",
       "damaged the process heap", "token 74 INDICATED_ALTITUDE = -"},
      {"fixture_fuzz_gauge_heap.dll", "the gauge callback of \"FlightMap\"", "heap damage", "damaged the process heap",
       "service id -"},
      // A needle that cannot be shown for ordinary inputs: the fuzz finds it as validate and soak do.
      {"fixture_needle_infinity.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "result not showable",
       "returned infinity", "INDICATED_ALTITUDE = "},
      // Faults the checks find too, for the kinds the planted ones leave out.
      {"fixture_callback_loop.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "hung",
       "did not return within 1 s", "not a number ("},
      {"fixture_cdecl_mouse.dll", "the mouse function of \"Attitude\" at (10, 10, 20 x 20)", "stack damage",
       "popped 8 bytes too few: not stdcall", "mouse flags 0x"},
      {"fixture_fpu.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "contract violation",
       "left the floating-point controls changed", "INDICATED_ALTITUDE = "},
      {"fixture_fuzz_kept_state.dll", "\"Attitude\" needle 101 at (4, 4): its value callback", "crashed",
       "crashed: exception 0xC0000005", "INDICATED_ALTITUDE = ", true},
  };
  const std::vector<std::string> seed = {"--fuzz", "3000", "--seed", "0x5EED", "--timeout", "1"};
  std::vector<Invocation> runs;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"validate", fixture(c.fixture)};
    args.insert(args.end(), seed.begin(), seed.end());
    runs.push_back({args, ""});
  }
  std::vector<std::string> sound = {"validate", fixture("fixture_sound.dll")};
  sound.insert(sound.end(), seed.begin(), seed.end());
  runs.push_back({sound, ""});
  const std::vector<panel::ChildOutcome> first = run_all(runs);
  EXPECT_EQ(first.back().exit_code, 0u) << first.back().output;
  EXPECT_NE(first.back().output.find("fuzz: clean: 3000 cases of 6 callbacks"), std::string::npos) << first.back().output;
  // The seed is said before anything else.
  EXPECT_EQ(first.back().output.find("fuzz: "), 0u) << first.back().output;
  EXPECT_NE(first.back().output.find("seed 0x5EED"), std::string::npos) << first.back().output;
  EXPECT_NE(first.back().output.find("replay: panelhost validate "), std::string::npos) << first.back().output;

  std::vector<Invocation> again;
  std::vector<FuzzFound> found;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(first[i].exit_code, 1u) << first[i].output;
    found.push_back(first_found(first[i].output));
    const FuzzFound& f = found.back();
    EXPECT_EQ(f.found.rfind("FOUND   " + std::string(c.callback) + " ", 0), 0u) << first[i].output;
    EXPECT_NE(f.found.find(c.words), std::string::npos) << f.found;
    EXPECT_EQ(f.kind, c.kind) << first[i].output;
    EXPECT_NE(f.given.find(c.given), std::string::npos) << first[i].output;
    EXPECT_NE(f.replay.find(" --seed 0x5EED --timeout 1 --fuzz-case "), std::string::npos) << f.replay;
    // After the finding the run goes on: the other callbacks' cases run, its own are left out.
    EXPECT_EQ(cases_accounted(first[i].output), 3000u) << first[i].output;
    again.push_back({words_of(f.replay), ""});
    again.push_back(runs[i]);
  }
  // A case that finds nothing, alone or after the cases before it, says that it cannot replay a finding there.
  std::vector<std::string> clean_case = sound;
  clean_case.insert(clean_case.end(), {"--fuzz-case", "5"});
  again.push_back({clean_case, ""});
  const std::vector<panel::ChildOutcome> second = run_all(again);
  EXPECT_EQ(second.back().exit_code, 0u) << second.back().output;
  EXPECT_NE(second.back().output.find("WARNING case 5 finds nothing, alone in a new process or after cases 0 to 4, the "
                                      "cases before it in its process as the run ran them: a finding the run told of "
                                      "at this case cannot be replayed"),
            std::string::npos)
      << second.back().output;
  auto without_timing = [](const std::string& text) { return text.substr(0, text.rfind("\nfuzz: ")); };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].fixture);
    const panel::ChildOutcome& alone = second[2 * i];
    EXPECT_EQ(alone.exit_code, 1u) << alone.output;
    EXPECT_EQ(first_found(alone.output).found, found[i].found) << alone.output;
    EXPECT_EQ(alone.output.find("\nNOTE    case " + std::to_string(found_case(found[i])) +
                                " finds nothing alone in a new process: what it found depends on what the module kept "
                                "from the cases before it, and is found again after cases 0 to ") != std::string::npos,
              cases[i].kept_state)
        << alone.output;
    EXPECT_EQ(without_timing(second[2 * i + 1].output), without_timing(first[i].output));
  }
}

// Shards of a fuzz of one seed (one machine each) run every case of the
// run once between them: their shares of the cases add up to the run's, one
// after the other, and the run's first finding is the first of the shard
// that holds its case. The shards of gps-records' trials draw each trial as
// the whole run does: the fault the run meets in trial 17 is met there by
// the shard that holds it, whose replay names the shard. A soak's shards
// fly its flights, each as the whole run flies it (the same input and
// buffers), and a failing flight's replay flies it alone to its failure.
TEST(FuzzShards, TwoShardsRunEachCaseOfTheRunOnce) {
  std::vector<Invocation> runs;
  for (const char* f : {"fixture_sound.dll", "fixture_fuzz_nan_payload.dll"}) {
    for (const char* shard : {"", "1/2", "2/2"}) {
      std::vector<std::string> args = {"validate", fixture(f), "--fuzz", "600", "--seed", "0x5EED"};
      if (*shard) args.insert(args.end(), {"--shard", shard});
      runs.push_back({args, ""});
    }
  }
  for (const char* shard : {"1/3", "2/3"}) {
    runs.push_back({{"validate", fixture("fixture_gps_claimed_size.dll"), "--check", "gps-records", "--shard", shard}, ""});
  }
  // A soak of two flights, the first of which meets the fault of the attitude
  // indicator's callback at its frame 3940, and the second shard of it.
  const std::vector<std::string> soak = {"soak", "--panel", beside_test("..\\..\\tests\\support\\fixtures\\faulting_panel.cfg"),
                                         "--module-path", beside_test("fixtures"), "--frames", "12000", "--seed", "1",
                                         "--draw-every", "0"};
  std::vector<std::string> whole_soak = soak, second_shard = soak;
  whole_soak.insert(whole_soak.end(), {"--flights", "2"});
  second_shard.insert(second_shard.end(), {"--shard", "2/2"});
  runs.push_back({whole_soak, ""});
  runs.push_back({second_shard, ""});
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  EXPECT_EQ(cases_accounted(o[0].output), 600u) << o[0].output;
  EXPECT_EQ(cases_accounted(o[1].output), 300u) << o[1].output;
  EXPECT_EQ(cases_accounted(o[2].output), 300u) << o[2].output;
  EXPECT_NE(o[1].output.find("600 cases, shard 1 of 2: cases 0 to 299,"), std::string::npos) << o[1].output;
  EXPECT_NE(o[2].output.find("600 cases, shard 2 of 2: cases 300 to 599,"), std::string::npos) << o[2].output;
  EXPECT_NE(o[2].output.find("--fuzz 600 --seed 0x5EED --shard 2/2"), std::string::npos) << o[2].output;
  EXPECT_FALSE(first_found(o[3].output).found.empty()) << o[3].output;
  EXPECT_EQ(first_found(o[4].output).found, first_found(o[3].output).found) << o[4].output;
  // The whole run meets the fault in trial 17 (FixtureTable): so does the shard that holds it.
  const std::string gauge = "gps-records \"FlightMap\"";
  EXPECT_NE(report_line(o[6].output, gauge).find("PASS    gps-records \"FlightMap\"      trials 1 to 13 of 40 (shard 1 of 3)"),
            std::string::npos)
      << o[6].output;
  EXPECT_NE(report_line(o[7].output, gauge)
                .find("(offset 176 of the GPS data record of 176 bytes, past its end); in trial 17 of seed 1: a plan of "
                      "189 waypoints, its array ending at its guard, the request's array null, the data record claiming "
                      "177 bytes, active index 190; replay: panelhost validate fixture_gps_claimed_size.dll --check "
                      "gps-records --seed 1 --shard 2/3"),
            std::string::npos)
      << o[7].output;
  // What the flight that held did, from its line to its buffers (its memory and speed are the machine's).
  auto second_flight = [](const std::string& output) -> std::string {
    const size_t at = output.find("soak: flight 2 of 2: 6000 frames, seed 1: every token");
    return at == std::string::npos ? std::string() : output.substr(at, output.find("  memory:", at) - at);
  };
  EXPECT_EQ(o[8].exit_code, 1u) << o[8].output;
  EXPECT_NE(o[8].output.find("soak: flights 1 to 2 of 2 flown: 1 held; failed: flight 1"), std::string::npos)
      << o[8].output;
  EXPECT_FALSE(second_flight(o[8].output).empty()) << o[8].output;
  EXPECT_EQ(o[9].exit_code, 0u) << o[9].output;
  EXPECT_EQ(second_flight(o[9].output), second_flight(o[8].output)) << o[9].output;
  // The failing flight's replay line flies that flight alone, to the same frame and call.
  auto failure = [](const std::string& output) {
    const std::string line = line_from(output, "panelhost soak: flight 1 of 2: frame ");
    return line.substr(0, line.find(" at 0x"));
  };
  const std::string failed = failure(o[8].output);
  const std::string again = line_from(o[8].output, "  again: panelhost soak ");
  EXPECT_NE(failed.find("frame 3940 of 6000, seed 1: the module fixture_callback_crash faulted"), std::string::npos)
      << o[8].output;
  // The words of a replay line after "panelhost", where it names it (none holds a space here).
  auto words = [](const std::string& line) {
    std::vector<std::string> out;
    const size_t program = line.find("panelhost ");
    for (size_t at = program == std::string::npos ? 0 : program + 10; at < line.size();) {
      const size_t space = std::min(line.find(' ', at), line.size());
      out.push_back(line.substr(at, space - at));
      at = space + 1;
    }
    return out;
  };
  // A finding of the second fuzz shard, its replay naming the shard: the
  // case replays after what that shard's process ran before it.
  const FuzzFound shard_found = first_found(o[5].output);
  EXPECT_NE(shard_found.replay.find(" --fuzz-case "), std::string::npos) << o[5].output;
  EXPECT_TRUE(shard_found.replay.ends_with(" --shard 2/2")) << o[5].output;
  // A shard without the run's seed would draw cases of another run.
  const std::vector<panel::ChildOutcome> after =
      run_all({{{"validate", fixture("fixture_sound.dll"), "--fuzz", "600", "--shard", "1/2"}, ""},
               {{"validate", fixture("fixture_sound.dll"), "--fuzz", "600", "--seed", "1", "--shard", "3/2"}, ""},
               {words(again), ""},
               {words(shard_found.replay), ""}});
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(after[i].exit_code, 2u) << after[i].output;
  EXPECT_EQ(after[3].exit_code, 1u) << after[3].output;
  EXPECT_EQ(first_found(after[3].output).found, shard_found.found) << after[3].output;
  EXPECT_EQ(after[2].exit_code, 1u) << again << "\n" << after[2].output;
  EXPECT_EQ(failure(after[2].output), failed) << after[2].output;
  EXPECT_NE(after[2].output.find("soak: flight 1 of 2 flown: 0 held; failed: flight 1"), std::string::npos)
      << after[2].output;
}

// The checks run one after another in a child; after a check that crashed,
// timed out or died with its process, a new child goes on with the next.
// Shared out among several children, the report is the same, each row once
// (a routine that faulted in one child refused in the children after it,
// the rows another found without knowing of it run again).
TEST(Validate, AfterACheckThatKilledItsChildTheNextGoesOnInANewOne) {
  std::vector<Invocation> runs;
  for (const char* f : {"fixture_callback_crash.dll", "fixture_stack_overflow.dll", "fixture_callback_loop.dll",
                        "fixture_routine_crash.dll"}) {
    runs.push_back({{"validate", fixture(f), "--timeout", "1"}, ""});
    runs.push_back({{"validate", fixture(f), "--timeout", "1", "--jobs", "4"}, ""});
  }
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  for (size_t i = 0; i < runs.size(); i += 2) {
    SCOPED_TRACE(joined(runs[i].args));
    EXPECT_TRUE(ran_to_the_end(o[i])) << o[i].output;
    EXPECT_EQ(o[i].output, o[i + 1].output);
    // Every gauge of the fixture is checked after the one that faulted.
    for (const char* after : {"tooltips \"Attitude\"", "header \"FlightMap\"", "gauge-callback \"FlightMap\"",
                              "standard-routines", "service-slots"}) {
      EXPECT_FALSE(report_line(o[i].output, after).empty()) << after << "\n" << o[i].output;
    }
    std::set<std::string> names;
    for (size_t at = 0; at < o[i].output.size();) {
      const size_t end = std::min(o[i].output.find('\n', at), o[i].output.size());
      const std::string line = o[i].output.substr(at, end - at);
      if (line.size() > 8 && line[7] == ' ') {
        EXPECT_TRUE(names.insert(line.substr(8, 28)).second) << line;
      }
      at = end + 1;
    }
  }
}

// The same fixtures through the running commands, past their contract
// checks: none crashes or hangs the host; what goes wrong is named, with a
// non-zero status.
TEST(FixtureTable, FrameAndRenderNameWhatGoesWrongAndNeverCrash) {
  struct Case {
    const char* fixture;
    const char* words;  // in what frame prints, or empty where it runs clean
    // --timeout: a fixture that loops waits it out, and has the shorter one
    const char* time_limit = "2";
  };
  const Case cases[] = {
      {"fixture_sound.dll", ""},
      {"fixture_header.dll", "\"Attitude\" cannot be installed: its element list does not lead to an element record"},
      {"fixture_tree_cycle.dll", "is named again by a child list"},
      {"fixture_table_count.dll", ""},
      {"fixture_bitmap_huge.dll", ""},
      {"fixture_icon_count.dll", ""},
      {"fixture_mouse_list.dll", ""},
      {"fixture_entry_loop.dll", "the module's entry point (DllMain, on loading) did not return within 1 s", "1"},
      {"fixture_entry_crash.dll", "its entry point crashed"},
      {"fixture_routine_crash.dll", "the install routine of \"Attitude\" crashed: exception 0xC0000005 at"},
      {"fixture_routine_loop.dll", "the update routine of \"Attitude\" did not return within 1 s", "1"},
      {"fixture_callback_crash.dll", "its value callback crashed"},
      {"fixture_callback_loop.dll", ""},  // it loops on a value no --var gives
      {"fixture_stack_overflow.dll", "stack overflow"},
      {"fixture_string_overflow.dll", "2001 bytes"},
      {"fixture_heap_damage.dll", "before its text buffer"},
      // named with the first and last of the frames' calls since the last walk
      // the process heap: the host stops at once, naming the call
      {"fixture_heap_process.dll", "the module's init routine damaged the process heap"},
      {"fixture_init_crash.dll", "the module's init routine faulted; none of its gauges is run"},
      {"fixture_heap_crt.dll", "from the update routine of \"Attitude\" to the draw routine of \"Attitude\", damaged the C runtime's heap"},
      {"fixture_service_table.dll", "rewrote ImportTable's service table pointer"},
      {"fixture_import_table_read_only.dll", "ImportTable lies in read-only data"},
      {"fixture_import_table_code.dll", "ImportTable lies in code"},
      {"fixture_throw.dll", "threw a C++ exception"},
      {"fixture_exit.dll", "called ExitProcess(0)"},
      {"fixture_fpu.dll", "floating-point exceptions unmasked"},
      {"fixture_missing_dependency.dll", "fixture_absent.dll"},
  };
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::vector<Invocation> runs;
  for (const Case& c : cases) {
    // Below zero the crash comes; above a million the deep recursion, and the throw above zero.
    // --force: past the contract checks, to what the module does when it runs.
    runs.push_back(
        {{"frame", fixture(c.fixture), "Attitude", "--var", "74=-5", "--frames", "2", "--timeout", c.time_limit, "--force"}, ""});
    runs.push_back({{"render", fixture(c.fixture), "Attitude", std::string(temp) + c.fixture + ".png", "--var",
                     "74=2e6", "--timeout", c.time_limit, "--force"},
                    ""});
  }
  const std::vector<panel::ChildOutcome> outcomes = run_all(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const panel::ChildOutcome& o = outcomes[i];
    SCOPED_TRACE(joined(runs[i].args));
    EXPECT_EQ(o.end, panel::ChildOutcome::End::Exited) << o.output;
    // 0 to 2 only: anything else is the process dying (Wine's crash status, a C runtime abort).
    EXPECT_LE(o.exit_code, 2u) << o.output;
    EXPECT_EQ(o.output.find("Unhandled exception"), std::string::npos) << o.output;
  }
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const panel::ChildOutcome& frame = outcomes[2 * k];
    const panel::ChildOutcome& render = outcomes[2 * k + 1];
    SCOPED_TRACE(c.fixture);
    if (std::string_view(c.fixture) == "fixture_sound.dll") {
      EXPECT_EQ(frame.exit_code, 0u) << frame.output;
      EXPECT_EQ(render.exit_code, 0u) << render.output;
    } else if (*c.words) {
      // Said by the command that meets it, which then exits 1.
      const panel::ChildOutcome& said = frame.output.find(c.words) != std::string::npos ? frame : render;
      EXPECT_NE(said.output.find(c.words), std::string::npos) << frame.output << render.output;
      EXPECT_EQ(said.exit_code, 1u) << said.output;
    }
  }
  // A bitmap the host cannot decode is not drawn, and render says why.
  const panel::ChildOutcome& huge = outcomes[2 * 4 + 1];
  EXPECT_EQ(huge.exit_code, 1u) << huge.output;
  EXPECT_NE(huge.output.find("bitmap 110 cannot be drawn: claims 65536 x 65537 pixels"), std::string::npos)
      << huge.output;
}

// A map that reads one waypoint past the plan, in a frame of the sample
// flight: the fault names the array, the entry and the byte.
TEST(FixtureTable, AReadPastTheGpsPlanIsNamedWithItsEntry) {
  const std::vector<panel::ChildOutcome> o =
      run_all({{{"frame", fixture("fixture_gps_past_end.dll"), "FlightMap", "--timeout", "2"}, ""}});
  EXPECT_EQ(o[0].exit_code, 1u) << o[0].output;
  EXPECT_NE(o[0].output.find("the gauge callback of \"FlightMap\" at service point 10 (pre-draw) crashed: exception "
                             "0xC0000005"),
            std::string::npos)
      << o[0].output;
  EXPECT_NE(o[0].output.find("(offset 328 of the GPS data record's waypoint array of 5 entries, 64 bytes each: entry "
                             "5, byte 8, past its end)"),
            std::string::npos)
      << o[0].output;
}

// The GPS check draws its trials from --seed: a fault met in a drawn trial
// is met again with the seed it names, in a child or in process, and
// another seed draws other trials; the real module passes whatever the seed.
TEST(Validate, TheGpsCheckReplaysItsSeed) {
  const std::string faulty = fixture("fixture_gps_claimed_size.dll");
  std::vector<Invocation> runs = {
      {{"validate", faulty, "--check", "gps-records", "--seed", "2"}, ""},
      {{"validate", faulty, "--check", "gps-records", "--seed", "2", "--in-process"}, ""},
      {{"validate", faulty, "--check", "gps-records", "--seed", "3"}, ""},
  };
  for (const char* seed : {"1", "7", "4294967295"}) {
    runs.push_back({{"validate", beside_test("VELDAN_GAUGE.dll"), "--check", "gps-records", "--seed", seed}, ""});
  }
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  const std::string two = report_line(o[0].output, "gps-records \"FlightMap\"");
  EXPECT_NE(two.find("in trial 14 of seed 2: a plan of 10 waypoints"), std::string::npos) << o[0].output;
  EXPECT_EQ(report_line(o[1].output, "gps-records \"FlightMap\""), two) << o[1].output;
  const std::string three = report_line(o[2].output, "gps-records \"FlightMap\"");
  EXPECT_NE(three.find("in trial 11 of seed 3: a plan of 2 waypoints"), std::string::npos) << o[2].output;
  for (size_t i = 3; i < runs.size(); ++i) {
    SCOPED_TRACE(joined(runs[i].args));
    EXPECT_EQ(o[i].exit_code, 0u) << o[i].output;
    EXPECT_NE(report_line(o[i].output, "gps-records \"FlightMap\"").find("(seed " + runs[i].args.back() + ")"),
              std::string::npos)
        << o[i].output;
  }
}

// The gauge sheet of a module forced past its checks draws the gauges the
// host can install and leaves out the rest (a gauge whose element list leads
// nowhere, a needle whose table cannot be read), without stopping the host.
TEST(FixtureTable, TheGaugeSheetLeavesOutWhatItCannotRead) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::vector<Invocation> runs;
  for (const char* f : {"fixture_header.dll", "fixture_table_count.dll", "fixture_table_null.dll"}) {
    runs.push_back({{"sheet", fixture(f), std::string(temp) + "panelhost_sheet_" + f + ".png", "--force"}, ""});
  }
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(joined(runs[i].args));
    EXPECT_LE(o[i].exit_code, 1u) << o[i].output;  // 1: the module's own faults, told
    EXPECT_EQ(o[i].output.find("the host stopped"), std::string::npos) << o[i].output;
    EXPECT_NE(GetFileAttributesA(runs[i].args[2].c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

// A report line's name ("elements \"Attitude\"") of a check the running commands make.
bool is_contract_check(const std::string& name) {
  for (const std::string& id : panel::cli::contract_check_ids()) {
    if (name == id || name.rfind(id + " ", 0) == 0) return true;
  }
  return false;
}

// Every fixture that validate fails in a check of its file and records is
// refused by a running command in that check's words (or, where it cannot
// be loaded at all, in the loader's), with status 1 and nothing run; --force
// runs it, the failures told first.
TEST(ContractChecks, ARunningCommandRefusesWhatValidateFails) {
  std::vector<const ValidateCase*> refused;
  std::vector<Invocation> runs;
  for (const ValidateCase& c : kValidateCases) {
    if (!is_contract_check(c.check) || std::string_view(c.status) != "FAIL" || std::string_view(c.expect) != "none") continue;
    refused.push_back(&c);
    runs.push_back({{"frame", fixture(c.fixture), "Attitude"}, ""});
  }
  runs.push_back({{"frame", fixture("fixture_linkage.dll"), "Attitude", "--force"}, ""});
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  ASSERT_GE(refused.size(), 10u);
  for (size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(refused[i]->fixture);
    EXPECT_EQ(o[i].exit_code, 1u) << o[i].output;
    EXPECT_NE(o[i].output.find(refused[i]->words), std::string::npos) << o[i].output;
    const std::string line = report_line(o[i].output, refused[i]->check);
    if (!line.empty()) {
      EXPECT_EQ(line.rfind("FAIL", 0), 0u) << o[i].output;
      EXPECT_NE(o[i].output.find("refused; --force runs it all the same"), std::string::npos) << o[i].output;
    }
    EXPECT_EQ(o[i].output.find("after 1 frame:"), std::string::npos) << o[i].output;
  }
  const panel::ChildOutcome& forced = o.back();
  EXPECT_EQ(forced.exit_code, 0u) << forced.output;
  EXPECT_NE(report_line(forced.output, "linkage").find("linkage version 0x800"), std::string::npos) << forced.output;
  EXPECT_NE(forced.output.find("\"Attitude\" after 1 frame:"), std::string::npos) << forced.output;
}

// Every running command makes the checks: each refuses the same module.
TEST(ContractChecks, EveryRunningCommandMakesThem) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string scenario = std::string(temp) + "panelhost_contract_flight.toml";
  std::ofstream(scenario) << "gauges = [\"Attitude\"]\n[[step]]\nadvance = 1\n";
  const std::string broken = fixture("fixture_linkage.dll");
  const std::string png = std::string(temp) + "panelhost_contract.png";
  // A panel file of the broken module's one gauge, the module beside it under the name it gives.
  const std::string aircraft = std::string(temp) + "panelhost_contract_panel";
  CreateDirectoryA(aircraft.c_str(), nullptr);
  CopyFileA(broken.c_str(), (aircraft + "\\VELDAN_GAUGE.dll").c_str(), FALSE);
  std::ofstream(aircraft + "\\panel.cfg") << "[Window Titles]\nWindow00=Main panel\n[Window00]\nsize_mm=100,100\n"
                                               "ident=MAIN_PANEL\ngauge00=VELDAN_GAUGE!Attitude, 0, 0, 100\n";
  const std::vector<Invocation> runs = {
      {{"frame", broken, "Attitude"}, ""},
      {{"render", broken, "Attitude", png}, ""},
      {{"render-all", broken, std::string(temp) + "panelhost_contract_all"}, ""},
      {{"sheet", broken, png}, ""},
      {{"click", broken, "Attitude", "15", "15"}, ""},
      {{"tooltip", broken, "Attitude", "15", "15"}, ""},
      {{"fly", scenario, "--module", broken, "--out", std::string(temp) + "panelhost_contract_fly"}, ""},
      {{"view", "--panel", aircraft + "\\panel.cfg", "--quit-after", "1"}, ""},
  };
  const std::vector<panel::ChildOutcome> o = run_all(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(joined(runs[i].args));
    EXPECT_EQ(o[i].exit_code, 1u) << o[i].output;
    EXPECT_NE(o[i].output.find("found linkage version 0x800: 0x900"), std::string::npos) << o[i].output;
    EXPECT_NE(o[i].output.find("refused"), std::string::npos) << o[i].output;
  }
  EXPECT_EQ(GetFileAttributesA(png.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(scenario.c_str());
}

void copy_file(const std::string& from, const std::string& to) { CopyFileA(from.c_str(), to.c_str(), FALSE); }

// Processes running the program of that file name.
int running(const std::string& exe) {
  int n = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 p{};
  p.dwSize = sizeof p;
  for (BOOL more = Process32First(snapshot, &p); more; more = Process32Next(snapshot, &p)) {
    if (_stricmp(p.szExeFile, exe.c_str()) == 0) ++n;
  }
  CloseHandle(snapshot);
  return n;
}

// A child stopped at its time limit is ended with every process it started:
// a validation stopped from outside while its own child hangs in the
// module's entry point leaves nothing running. The program runs under a
// name of its own, which its children share.
TEST(ChildProcesses, OneStoppedAtItsTimeLimitEndsWithAllItStarted) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string name = "panelhost_tree_" + std::to_string(GetCurrentProcessId()) + ".exe";
  const std::string program = std::string(temp) + name;
  copy_file(panelhost(), program);
  panel::ChildOutcome outcome;
  // No time more for its start: it says nothing until it is stopped, and
  // its own child waits in the module's entry point until then.
  panel::run_children({{.args = {"validate", fixture("fixture_entry_loop.dll"), "--timeout", "60"},
                        .time_limit = 1.0,
                        .program = program,
                        .start_seconds = 0.0}},
                      1, [&](size_t, const panel::ChildOutcome& o) { outcome = o; });
  EXPECT_EQ(outcome.end, panel::ChildOutcome::End::TimedOut) << outcome.output;
  EXPECT_LT(outcome.seconds, 30.0);
  int left = running(name);
  for (int i = 0; i < 50 && left; ++i, left = running(name)) Sleep(100);
  EXPECT_EQ(left, 0);
  DeleteFileA(program.c_str());
}

// A run ended from outside leaves its children's files in the temporary
// folder, and a later process may get its id: a file under the name a new
// child's result would take is passed over, and nothing of it is read as
// that child's, neither as it runs nor at its end.
TEST(ChildProcesses, AFileLeftUnderAResultsNameIsNeverTakenForTheChilds) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string left = "begin\nload\tPASS\tleft behind\nstart\t0\n";
  std::vector<std::string> planted;
  for (unsigned n = 0; n < 8; ++n) {
    planted.push_back(std::string(temp) + "panelhost-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(n) + ".result");
    std::ofstream(planted.back(), std::ios::binary) << left;
  }
  panel::ChildPool pool(1);
  pool.add({{"validate", fixture("fixture_sound.dll"), "--child", "0 - 0/1 *", "--result", "{result}", "--timeout", "10",
             "--expect", "none"},
            30.0,
            panelhost()});
  panel::ChildOutcome outcome;
  std::string progress;
  while (pool.next([&](size_t, const panel::ChildOutcome& o) { outcome = o; },
                   [&](size_t, std::string_view lines) { progress += lines; })) {
  }
  EXPECT_EQ(outcome.exit_code, 0u) << outcome.output;
  EXPECT_EQ(outcome.result.find("left behind"), std::string::npos) << outcome.result;
  EXPECT_EQ(outcome.result.rfind("begin\nload\tPASS\t", 0), 0u) << outcome.result;
  EXPECT_NE(outcome.result.find("\nresult\t"), std::string::npos) << outcome.result;
  EXPECT_EQ(outcome.result.substr(0, progress.size()), progress);
  for (const std::string& path : planted) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), left) << path;
    in.close();
    DeleteFileA(path.c_str());
  }
}

// The files of runs killed before they could remove theirs are removed by
// the next run once they are a day old; a younger one may be a running
// validation's, and is left, and so is one written since that run read the
// time (a running child's, written by another process a moment ago: seen
// here as written an hour ahead).
TEST(ChildProcesses, FilesADayOldAreRemovedByTheNextRun) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string old_file = std::string(temp) + "panelhost-4000000001-0.result";
  const std::string young_file = std::string(temp) + "panelhost-4000000002-0.result";
  const std::string newer_file = std::string(temp) + "panelhost-4000000003-0.result";
  for (const std::string& path : {old_file, young_file, newer_file}) std::ofstream(path, std::ios::binary) << "begin\n";
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  for (const auto& [path, hours] : {std::pair{old_file, -25}, std::pair{newer_file, 1}}) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "system error " << GetLastError();
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart += static_cast<int64_t>(hours) * 3600 * 10000000;  // in 100 ns
    const FILETIME then{t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &then));
    CloseHandle(h);
  }
  const std::vector<panel::ChildOutcome> outcomes =
      run_all({{{"validate", fixture("fixture_sound.dll"), "--check", "linkage"}, ""}});
  EXPECT_EQ(outcomes[0].exit_code, 0u) << outcomes[0].output;
  EXPECT_EQ(GetFileAttributesA(old_file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(young_file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(newer_file.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const std::string& path : {old_file, young_file, newer_file}) DeleteFileA(path.c_str());
}

// The module named on the command line is the file in the current folder,
// not a DLL of that name that the system would find first.
TEST(ModulePath, RelativeNamesAreFilesOfTheCurrentFolder) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "panelhost_module_path_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  // A broken module under the real module's name, and a sound one under a system library's.
  copy_file(fixture("fixture_linkage.dll"), folder + "\\VELDAN_GAUGE.dll");
  copy_file(fixture("fixture_sound.dll"), folder + "\\version.dll");
  const std::vector<panel::ChildOutcome> o = run_all({{{"validate", "VELDAN_GAUGE.dll", "--timeout", "5"}, folder},
                                                      {{"validate", "version.dll", "--timeout", "5"}, folder},
                                                      {{"validate", ".\\version.dll", "--in-process"}, folder}});
  EXPECT_EQ(o[0].exit_code, 1u) << o[0].output;
  EXPECT_NE(report_line(o[0].output, "linkage").find("linkage version 0x800"), std::string::npos) << o[0].output;
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(o[i].exit_code, 0u) << o[i].output;
    EXPECT_NE(report_line(o[i].output, "load").find(folder + "\\version.dll"), std::string::npos) << o[i].output;
  }
  for (const char* f : {"VELDAN_GAUGE.dll", "version.dll"}) DeleteFileA((folder + "\\" + f).c_str());
  RemoveDirectoryA(folder.c_str());
}

// A developer's own module (MYGAUGE.dll, gauges MyClock and MyMap): every
// check of the contract passes, nothing is MISSING and each gauge's rows
// bear its own name; its manifest applied passes too, and this project's
// manifest applied to it is told as that check's failure and the gauges
// it lacks.
TEST(AnyModule, ADevelopersOwnModuleIsValidatedByItsOwnTable) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string manifest = std::string(temp) + "mygauge_" + std::to_string(GetCurrentProcessId()) + ".toml";
  {
    std::ofstream out(manifest);
    out << "export_name = \"MYGAUGE.dll\"\n[[gauge]]\nindex = 0\nname = \"MyClock\"\ndesign_width = 100\n"
           "[[gauge]]\nindex = 1\nname = \"MyMap\"\ndesign_width = 276\ncallback = true\n";
  }
  const std::string m = fixture("MYGAUGE.dll");
  const std::vector<panel::ChildOutcome> o = run_all({{{"validate", m}},
                                                      {{"validate", "--expect", manifest, m}},
                                                      {{"validate", m, "--expect", "VELDAN_GAUGE"}},
                                                      {{"validate", m, "--expect", manifest + ".absent"}}});
  std::remove(manifest.c_str());
  EXPECT_EQ(o[0].exit_code, 0u) << o[0].output;
  EXPECT_EQ(o[0].output.find("MISSING "), std::string::npos) << o[0].output;
  EXPECT_EQ(o[0].output.find("FAIL "), std::string::npos) << o[0].output;
  EXPECT_EQ(report_line(o[0].output, "header \"MyClock\"").rfind("PASS", 0), 0u) << o[0].output;
  EXPECT_EQ(report_line(o[0].output, "callbacks \"MyClock\"").rfind("PASS", 0), 0u) << o[0].output;
  EXPECT_EQ(report_line(o[0].output, "gauge-callback \"MyMap\"").rfind("PASS", 0), 0u) << o[0].output;
  EXPECT_NE(report_line(o[0].output, "exports").find("in \"MYGAUGE.dll\""), std::string::npos) << o[0].output;
  EXPECT_EQ(report_line(o[0].output, "manifest").rfind("SKIPPED", 0), 0u) << o[0].output;

  EXPECT_EQ(o[1].exit_code, 0u) << o[1].output;
  EXPECT_EQ(report_line(o[1].output, "manifest").rfind("PASS", 0), 0u) << o[1].output;

  EXPECT_EQ(o[2].exit_code, 1u) << o[2].output;
  const std::string told = report_line(o[2].output, "manifest");
  EXPECT_EQ(told.rfind("FAIL", 0), 0u) << o[2].output;
  EXPECT_NE(told.find("export directory names \"MYGAUGE.dll\", expected \"VELDAN_GAUGE.dll\""), std::string::npos) << told;
  EXPECT_NE(told.find("entry 0 is \"MyClock\", expected \"Attitude\""), std::string::npos) << told;
  EXPECT_EQ(report_line(o[2].output, "gauge \"Fuel\"").rfind("MISSING", 0), 0u) << o[2].output;

  EXPECT_EQ(o[3].exit_code, 2u) << o[3].output;
  EXPECT_NE(o[3].output.find("panelhost validate: --expect: "), std::string::npos) << o[3].output;
}

// In process, a fault is contained all the same and the run goes on; a
// call that does not return ends the run there, saying so.
TEST(InProcess, FaultsAreContainedAndAHangEndsTheRunInWords) {
  const std::vector<panel::ChildOutcome> o =
      run_all({{{"validate", fixture("fixture_callback_crash.dll"), "--in-process"}, ""},
               {{"validate", fixture("fixture_routine_loop.dll"), "--in-process", "--timeout", "1"}, ""}});
  EXPECT_TRUE(ran_to_the_end(o[0])) << o[0].output;
  EXPECT_EQ(o[0].exit_code, 1u);
  EXPECT_EQ(report_line(o[0].output, "callbacks \"Attitude\"").rfind("CRASHED", 0), 0u) << o[0].output;
  // The run goes on: the rows after that need the routine say so, the others run.
  EXPECT_EQ(report_line(o[0].output, "mouse-functions \"Attitude\"").rfind("PASS", 0), 0u) << o[0].output;
  const std::string slots = report_line(o[0].output, "service-slots");
  EXPECT_EQ(slots.rfind("SKIPPED", 0), 0u) << o[0].output;
  EXPECT_NE(slots.find("not run: it needs \"Attitude\" needle 101"), std::string::npos) << slots;
  EXPECT_EQ(o[1].exit_code, 1u) << o[1].output;
  EXPECT_NE(o[1].output.find("the update routine of \"Attitude\" did not return within 1 s"), std::string::npos)
      << o[1].output;
}

// Bad command lines and files that are no module: a one-line error naming
// what is wrong, exit status 2.
TEST(CommandLine, BadInputIsToldInOneLineWithStatus2) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string text = std::string(temp) + "panelhost_not_a_module.dll";
  std::ofstream(text) << "this is text, not a program\n";
  const std::string empty = std::string(temp) + "panelhost_empty.dll";
  std::ofstream{empty};
  const std::string sound = fixture("fixture_sound.dll");
  struct Case {
    std::vector<std::string> args;
    const char* words;
  };
  const Case cases[] = {
      {{}, "A subcommand is required"},
      {{"nosuch"}, "no command \"nosuch\""},
      {{"validate"}, "MODULE is required"},
      {{"validate", "no_such_module.dll"}, "file not found"},
      {{"validate", temp}, "a folder, not a DLL"},
      {{"validate", empty}, "the file is empty"},
      {{"validate", text}, "not a PE file"},
      {{"validate", panelhost()}, "not a DLL: a Windows program (EXE)"},
      {{"validate", sound, "--check", "no-such-check"}, "no check \"no-such-check\""},
      {{"validate", sound, "--timeout", "-1"}, "--timeout"},
      {{"validate", sound, "--jobs", "0"}, "--jobs"},
      {{"validate", sound, "--fuzz", "0"}, "--fuzz: \"0\" is not a whole number from 1"},
      {{"validate", sound, "--fuzz", "ten"}, "--fuzz"},
      {{"validate", sound, "--fuzz-case", "3"}, "--fuzz-case belongs to a fuzz: give --fuzz N too"},
      {{"validate", sound, "--fuzz", "10", "--seed", "0x100000000"}, "--seed"},
      {{"validate", sound, "--fuzz", "10", "--fuzz-case", "3"}, "give its --seed too"},
      {{"validate", sound, "--fuzz", "10", "--seed", "1", "--fuzz-case", "10"}, "below its --fuzz count"},
      {{"validate", sound, "--fuzz", "10", "--check", "exports"}, "--fuzz runs the fuzz alone"},
      {{"validate", sound, "--fuzz", "3", "--seed", "1", "--shard", "1/4"}, "4 shards of 3 cases: give --fuzz 4 or more"},
      {{"soak", "--frames", "10", "--shard", "1/2"}, "--shard: the shards of a soak share its seed: give --seed too"},
      {{"soak", "--seed", "1", "--flights", "2", "--shard", "1/4"}, "4 shards of 2 flights: give --flights 4 or more"},
      {{"validate", "no_such_module.dll", "--fuzz", "10"}, "file not found"},
      {{"frame", sound}, "GAUGE is required"},
      {{"frame", sound, "NoSuchGauge"}, "the module has no gauge \"NoSuchGauge\" (it has: Attitude, FlightMap)"},
      {{"frame", sound, "Attitude", "--frames", "abc"}, "--frames"},
      {{"frame", sound, "Attitude", "--frames", "0"}, "--frames"},
      {{"frame", sound, "Attitude", "--var", "74=abc"}, "--var"},
      {{"render", sound, "Attitude", "out.png", "--scale", "0"}, "--scale"},
      {{"render", sound, "Attitude", "out.png", "--scale", "1000"}, "--scale"},
      {{"click", sound, "Attitude", "x", "5"}, "X"},
      {{"frame", "no_such_module.dll", "Attitude"}, "file not found"},
      {{"render", empty, "Attitude", "out.png"}, "the file is empty"},
  };
  std::vector<Invocation> runs;
  for (const Case& c : cases) runs.push_back({c.args, ""});
  const std::vector<panel::ChildOutcome> outcomes = run_all(runs, 20.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(joined(cases[i].args));
    EXPECT_EQ(outcomes[i].exit_code, 2u) << outcomes[i].output;
    EXPECT_NE(outcomes[i].output.find(cases[i].words), std::string::npos) << outcomes[i].output;
  }
  DeleteFileA(text.c_str());
  DeleteFileA(empty.c_str());
}

}  // namespace
