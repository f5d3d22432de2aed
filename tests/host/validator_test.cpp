// The validator on the real module and on a module that breaks the contract.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "cli/expect.h"
#include "test_support.h"
#include "probe/guard.h"
#include "validate/child_protocol.h"
#include "gauge_manifest.h"
#include "validate/expectations.h"
#include "validate/validator.h"

namespace {

using panel::CheckStatus;

// A run that applies this project's manifest.
panel::ValidateOptions with_manifest() { return {.expectations = panel::project_manifest()}; }

// The report as a whole is asked first, then single rows are looked up by check id and gauge name.
// The second step matters because a check that left no row at all would not show up as a failure,
// while here find() returning null stops the test.
TEST(ValidatorTest, RealModulePassesWithEveryGaugePresent) {
  const panel::ValidationReport report = panel::validate_module(module_path(), with_manifest());
  EXPECT_TRUE(report.passed()) << report.text();
  struct Named { const char* check; const char* gauge; };
  // An empty gauge name asks for the row that a check files for the module as a whole. Checks that
  // run gauge by gauge are sampled on "Attitude" here.
  for (const Named& n : {Named{"load", ""}, Named{"exports", ""}, Named{"imports", ""}, Named{"import-table", ""},
                         Named{"linkage", ""}, Named{"entry-points", ""}, Named{"gauge-table", ""},
                         Named{"gauge-names", ""}, Named{"manifest", ""}, Named{"header", "Attitude"}, Named{"elements", "Attitude"},
                         Named{"mouse", "Attitude"}, Named{"bitmaps", "Attitude"}, Named{"standard-routines", ""},
                         Named{"service-slots", ""}}) {
    const panel::CheckResult* r = report.find(n.check, n.gauge);
    ASSERT_NE(r, nullptr) << n.check << " " << n.gauge;
    EXPECT_EQ(r->status, CheckStatus::Pass) << r->name() << ": " << r->detail;
  }
  // Every gauge is there: none is MISSING, each has its header checked.
  EXPECT_EQ(report.count(CheckStatus::Missing), 0) << report.text();
  // The loop walks the manifest itself, so a gauge added there is looked for here without a change
  // to this test.
  for (const veldan::ManifestGauge& g : veldan::kGaugeManifest) {
    const panel::CheckResult* header = report.find("header", g.name);
    ASSERT_NE(header, nullptr) << g.name << "\n" << report.text();
    EXPECT_EQ(header->status, CheckStatus::Pass) << header->detail;
  }
}

// The module is held to the same manifest as the real one, so wrong names and a wrong export name
// count as failures beside the broken records. Each row wanted is found by check and gauge, must
// be Fail, and must give the stated reason somewhere in its detail.
TEST(ValidatorTest, BrokenModuleFailsTheChecksItBreaks) {
  const panel::ValidationReport report = panel::validate_module(beside_test("broken_module.dll"), with_manifest());
  struct Want { const char* check; const char* gauge; const char* reason; };
  // Several entries share one row: "mouse" of "Attitude" is listed three times and the module-wide
  // "manifest" twice. One detail therefore has to carry each of those reasons, and a check that
  // stopped at its first problem would fail this test.
  const Want failures[] = {
      {"elements", "Attitude", "a child list ends with a null entry"},
      {"mouse", "Attitude", "a child names one of them, never both"},
      {"mouse", "Temperature", "record 2: found neither an event nor a function"},
      {"mouse", "Attitude", "found insert %1 showing"},
      {"mouse", "Attitude", "found insert %3 in the format with"},
      {"manifest", "", "entry 1 is \"Fuel\", expected \"Control_Surfaces\""},
      {"manifest", "", "export directory names \"broken_module.dll\", expected \"VELDAN_GAUGE.dll\""},
      {"header", "Fuel", "found version 700: a gauge header is of version 800"},
      {"service-slots", "", "the module called slot 30"},
      {"standard-routines", "", "exactly one call to slot"},
      {"bitmaps", "Attitude", "bitmap 1 nowhere in the module's resources"},
      {"texts", "Temperature", "\"Temperature\" element 1 (string at (0, 0)): its callback wrote past the 4 bytes"},
  };
  for (const Want& w : failures) {
    const panel::CheckResult* r = report.find(w.check, w.gauge);
    ASSERT_NE(r, nullptr) << w.check << " " << w.gauge << "\n" << report.text();
    EXPECT_EQ(r->status, CheckStatus::Fail) << r->name();
    // The reason is matched as a part of the detail, so the text around it may change, but the
    // words listed above are fixed by this test.
    EXPECT_NE(r->detail.find(w.reason), std::string::npos) << r->name() << ": " << r->detail;
  }
  // Failures stay with their own check and gauge: "Fuel" fails "header" and still passes "mouse",
  // and "Temperature" fails "mouse" and "texts" and still passes "elements".
  EXPECT_EQ(report.find("mouse", "Fuel")->status, CheckStatus::Pass);
  EXPECT_EQ(report.find("elements", "Temperature")->status, CheckStatus::Pass) << report.text();
  EXPECT_FALSE(report.passed());
}

// A module's gauge table is read to its null end, not to this project's
// fourteen: a manifest names each of a module's twenty gauges at its index
// and a twenty-first it lacks (MISSING); a table with no null end within the
// host's 256 gauges is the gauge-table check's failure.
TEST(ValidatorTest, AGaugeTableIsReadToItsNullEndWithinTheHostsBound) {
  const std::string manifest = beside_test("many_gauges_manifest.toml");
  {
    // The stream lives in a block of its own, so it is flushed and closed before read_expectations
    // opens the same path.
    std::ofstream out(manifest);
    out << "[[gauge]]\nindex = 0\nname = \"Attitude\"\n[[gauge]]\nindex = 1\nname = \"FlightMap\"\ncallback = true\n";
    // Indexes count from 0 and names from 1, so i = 2 writes "MyGauge3" and i = 20 writes
    // "MyGauge21". With the two entries above that makes 21, one more than the module has.
    for (int i = 2; i <= 20; ++i) out << "[[gauge]]\nindex = " << i << "\nname = \"MyGauge" << i + 1 << "\"\n";
  }
  std::optional<panel::Expectations> expected;
  std::string error;
  ASSERT_TRUE(panel::cli::read_expectations(manifest, &expected, &error)) << error;
  // The file can go before the module is validated, because the run below is given the parsed
  // expectations and not the path.
  std::remove(manifest.c_str());
  const panel::ValidationReport many = panel::validate_module(
      beside_test("fixtures\\fixture_many_gauges.dll"), {.only = {"manifest", "header", "gauge"}, .expectations = expected});
  struct Row { const char* check; const char* gauge; CheckStatus status; const char* words; };
  // The absent gauge does not fail the "manifest" row, which passes with "20 of its 21 gauges
  // present". It gets a "gauge" row of its own under its name, with the status Missing.
  for (const Row& r : {Row{"manifest", "", CheckStatus::Pass, "20 of its 21 gauges present"},
                       Row{"header", "MyGauge20", CheckStatus::Pass, "design width 50"},
                       Row{"gauge", "MyGauge21", CheckStatus::Missing, ""}}) {
    const panel::CheckResult* found = many.find(r.check, r.gauge);
    ASSERT_NE(found, nullptr) << r.check << " " << r.gauge << "\n" << many.text();
    EXPECT_EQ(found->status, r.status) << found->name() << ": " << found->detail;
    // An empty string is found at position 0 of whatever is searched, so the entry with no words
    // accepts any detail and tests just the status.
    EXPECT_NE(found->detail.find(r.words), std::string::npos) << found->detail;
  }
  // No expectations are passed here: the missing end of the table has to be found from the module
  // alone.
  const panel::ValidationReport unended =
      panel::validate_module(beside_test("fixtures\\fixture_gauge_table_unended.dll"), {.only = {"gauge-table"}});
  const panel::CheckResult* table = unended.find("gauge-table", "");
  ASSERT_NE(table, nullptr) << unended.text();
  EXPECT_EQ(table->status, CheckStatus::Fail);
  EXPECT_NE(table->detail.find(": null, the end of the table, within 256 gauges"), std::string::npos) << table->detail;
}

TEST(ValidatorTest, MissingFileIsAFailedLoad) {
  const panel::ValidationReport report = panel::validate_module(beside_test("no_such_module.dll"));
  // A failed load is the whole report, with no rows for checks that had no module to work on. The
  // assertion also guards the indexing of results[0] below.
  ASSERT_EQ(report.results.size(), 1u);
  EXPECT_EQ(report.results[0].check, "load");
  EXPECT_EQ(report.results[0].status, CheckStatus::Fail);
}

// Every check of the registry has its own id and a description, and a
// filter on ids runs just those (after loading).
TEST(ValidatorTest, RegistryIdsAreUniqueAndAFilterRunsOnlyTheNamedChecks) {
  // The set starts with "load", which validate_module reports itself, so a registry check that
  // took that id would be caught as a duplicate too.
  std::set<std::string> ids{"load"};
  for (const panel::Check& c : panel::checks()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_NE(std::strlen(c.description), 0u) << c.id;
    // Addresses are compared, not contents: find_check must return the registry's own entry and
    // not a copy of it.
    EXPECT_EQ(panel::find_check(c.id), &c);
  }
  EXPECT_EQ(panel::find_check("no-such-check"), nullptr);

  const panel::ValidationReport report =
      panel::validate_module(beside_test("broken_module.dll"), {.only = {"exports", "mouse"}});
  // A check such as "mouse" leaves a row for each gauge it looks at. The set folds these into one
  // id, so the comparison is about which checks ran and not how many rows they made.
  std::set<std::string> ran;
  for (const panel::CheckResult& r : report.results) ran.insert(r.check);
  // "load" is expected although the filter does not name it, since the named checks need the
  // loaded module.
  EXPECT_EQ(ran, (std::set<std::string>{"load", "exports", "mouse"})) << report.text();
  EXPECT_EQ(report.find("mouse", "Attitude")->status, CheckStatus::Fail);
  EXPECT_FALSE(report.passed());
}

// A fault inside a check is CRASHED, naming the check and the address, and
// the checks after it still run.
TEST(ValidatorTest, AFaultInACheckIsCrashedAndTheRunGoesOn) {
  // This registry takes the place of the built-in one for the run. The faulty check stands first
  // on purpose: the row of "after" shows that the run went on only because it comes later.
  static const panel::Check registry[] = {
      {.id = "faulty", .scope = panel::CheckScope::Module, .applies_to = "module",
       .description = "writes through a null pointer",
       .run = [](panel::CheckContext&, size_t) -> panel::Outcome {
         *static_cast<volatile int*>(nullptr) = 1;
         // This is not reached, since the write above faults. If the write were ever to go
         // through, the row would be Pass and the test would fail on its status.
         return {CheckStatus::Pass, ""};
       }},
      {.id = "after", .scope = panel::CheckScope::Module, .applies_to = "module", .description = "passes",
       .run = [](panel::CheckContext&, size_t) -> panel::Outcome { return {CheckStatus::Pass, "ran"}; }},
  };
  const panel::ValidationReport report = panel::validate_module(module_path(), {}, registry);
  const panel::CheckResult* crashed = report.find("faulty");
  ASSERT_NE(crashed, nullptr) << report.text();
  EXPECT_EQ(crashed->status, CheckStatus::Crashed);
  EXPECT_NE(crashed->detail.find("\"faulty\""), std::string::npos) << crashed->detail;
  // The text stops at "0x" because the address itself depends on where the code was loaded.
  EXPECT_NE(crashed->detail.find("0xC0000005 at 0x"), std::string::npos) << crashed->detail;
  ASSERT_NE(report.find("after"), nullptr);
  EXPECT_EQ(report.find("after")->status, CheckStatus::Pass);
  EXPECT_FALSE(report.passed());
  EXPECT_NE(report.text().find("CRASHED faulty"), std::string::npos) << report.text();
  EXPECT_NE(report.summary().find("1 crashed"), std::string::npos);
}

// What a child says reads back as it was said, a detail's tabs and line
// breaks made spaces; a line that is no record is none.
TEST(ChildProtocolTest, RecordsAndTasksReadBackAsWritten) {
  using Kind = panel::ChildRecord::Kind;
  // The order counts: the assertions below pick out read[4], the Result with a full fault, and
  // read[5], the Faulted record, by index. Tabs part the fields of a record and a line break ends
  // it, so the tab and the break in the Result's detail would split the record if they were
  // written as they are.
  const panel::ChildRecord said[] = {
      {.kind = Kind::Begin},
      {.kind = Kind::Load, .status = CheckStatus::Pass, .detail = "C:\\m.dll"},
      {.kind = Kind::Row, .row = 7, .check = "mouse-functions", .gauge = 13},
      {.kind = Kind::Start, .row = 7},
      {.kind = Kind::Result, .row = 7, .status = CheckStatus::Crashed, .detail = "it crashed:\tat\nonce",
       .seconds = 0.25,
       .fault = {.code = 0xC0000005u, .address = 0x67841798u, .module = "m.dll", .offset = 0x1798,
                 .function = "needle_cb", .function_offset = 0x1B, .file = "my gauge.cpp", .line = 293}},
      {.kind = Kind::Faulted, .detail = "\"MyGauge\" needle 101: its value callback, which crashed",
       .fault = {.address = 0x1798}},
  };
  std::string text;
  for (const panel::ChildRecord& r : said) text += r.encode();
  // Three lines that must be dropped: a word that is no kind of record, a "result" with too few
  // fields, and an empty line. The count below stays at the six records of said.
  text += "garbage\nresult\t1\tPASS\n\n";
  const std::vector<panel::ChildRecord> read = panel::decode_records(text);
  // The loop below indexes both lists by the same i, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(read.size(), std::size(said)) << text;
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, said[i].kind) << i;
    EXPECT_EQ(read[i].row, said[i].row) << i;
    EXPECT_EQ(read[i].check, said[i].check) << i;
    EXPECT_EQ(read[i].gauge, said[i].gauge) << i;
    EXPECT_EQ(read[i].status, said[i].status) << i;
  }
  EXPECT_EQ(read[4].detail, "it crashed: at once");
  EXPECT_DOUBLE_EQ(read[4].seconds, 0.25);
  EXPECT_EQ(read[4].fault.code, 0xC0000005u);
  EXPECT_EQ(read[4].fault.address, 0x67841798u);
  EXPECT_EQ(read[4].fault.module, "m.dll");
  EXPECT_EQ(read[4].fault.offset, 0x1798u);
  EXPECT_EQ(read[4].fault.function, "needle_cb");
  EXPECT_EQ(read[4].fault.function_offset, 0x1Bu);
  EXPECT_EQ(read[4].fault.file, "my gauge.cpp");
  EXPECT_EQ(read[4].fault.line, 293u);
  EXPECT_EQ(read[5].fault.address, 0x1798u);
  EXPECT_EQ(read[5].detail, said[5].detail);

  const panel::ChildTask task{.first = 3, .end = 40, .part = 1, .parts = 3, .only = {"mouse", "texts"}};
  const std::optional<panel::ChildTask> back = panel::ChildTask::decode(task.encode());
  ASSERT_TRUE(back) << task.encode();
  EXPECT_EQ(back->only, task.only);
  EXPECT_EQ(back->range(100), task.range(100));
  // Rows 3 to 39 are 37 rows, and a third of them is 12 whole rows. Part 0 takes 3 to 14, so part
  // 1 starts at 3 + 12 = 15 and ends before 27. The 100 rows asked about do not matter, as the
  // task's own end of 40 comes first.
  EXPECT_EQ(task.range(100), (std::pair<size_t, size_t>{15, 27}));
  // A task left at its defaults covers the whole list, with the end taken from the number of rows
  // passed to range().
  EXPECT_EQ(panel::ChildTask::decode(panel::ChildTask{}.encode())->range(5), (std::pair<size_t, size_t>{0, 5}));
  // In order: nothing at all, a word that is no task, part 1 of no parts, part 2 of 2, a first row
  // that is no number, and a task without its last field. Parts count from 0, so 2/2 is out of
  // range, unlike the K/N text of a shard, which counts from 1.
  for (const char* bad : {"", "probe", "0 - 1/0 *", "0 - 2/2 *", "x - 0/1 *", "0 - 0/1"}) {
    EXPECT_FALSE(panel::ChildTask::decode(bad)) << bad;
  }
  // Shares of a report cover every row once.
  size_t covered = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const auto [begin, end] = panel::ChildTask{.part = k, .parts = 4}.range(10);
    // Each share must begin where the one before it ended. Together with the final count of 10
    // this rules out both gaps and overlaps.
    EXPECT_EQ(begin, covered);
    covered = end;
  }
  EXPECT_EQ(covered, 10u);

  // The fuzz's records and tasks, 64-bit case numbers and seeds among them.
  using Fuzz = panel::FuzzRecord::Kind;
  // The case number 0x1234567890 does not fit in 32 bits. A reader that cut it would give back
  // 0x34567890 and fail the comparison below.
  const panel::FuzzRecord heard[] = {
      {.kind = Fuzz::Target, .target = 43, .detail = "the gauge callback of \"RadioAP2\""},
      {.kind = Fuzz::Finding, .case_index = 0x1234567890ull, .target = 2, .finding = panel::FindingKind::TooLong,
       .fault = {.code = 0xC0000005u, .address = 0x6CD816B5u, .function = "needle_cb", .line = 12},
       .detail = "wrote\tpast", .input = "token 74 = -0\n"},
      {.kind = Fuzz::Count, .target = 2, .finding = panel::FindingKind::StackDamage, .count = 99},
      {.kind = Fuzz::Stop, .case_index = 0x1234567890ull},
  };
  text.clear();
  for (const panel::FuzzRecord& r : heard) text += r.encode();
  // The line added at the end opens like a finding but must not be read as one, so the count stays
  // at the four records of heard.
  const std::vector<panel::FuzzRecord> got = panel::decode_fuzz_records(text + "finding\t1\t2\t9\t0\t0\tx\ty\n");
  ASSERT_EQ(got.size(), std::size(heard)) << text;
  EXPECT_EQ(got[0].detail, heard[0].detail);
  EXPECT_EQ(got[1].case_index, 0x1234567890ull);
  EXPECT_EQ(got[1].finding, panel::FindingKind::TooLong);
  EXPECT_EQ(got[1].fault.address, 0x6CD816B5u);
  EXPECT_EQ(got[1].fault.function, "needle_cb");
  EXPECT_EQ(got[1].fault.line, 12u);
  EXPECT_EQ(got[1].detail, "wrote past");
  // The line break at the end of the input becomes a space and is kept, not trimmed away.
  EXPECT_EQ(got[1].input, "token 74 = -0 ");
  EXPECT_EQ(got[2].finding, panel::FindingKind::StackDamage);
  EXPECT_EQ(got[2].count, 99u);
  EXPECT_EQ(got[3].kind, Fuzz::Stop);
  // The seed is the largest 32-bit value, and the skipped list is out of order and holds a 0. Both
  // must come back as they are, the list neither sorted nor cleared of its 0.
  const panel::FuzzTask fuzz{.seed = 0xFFFFFFFFull, .first = 25000, .end = 50000, .skipped = {3, 0}, .position = "p-1"};
  const std::optional<panel::FuzzTask> again = panel::FuzzTask::decode(fuzz.encode());
  ASSERT_TRUE(again) << fuzz.encode();
  EXPECT_EQ(again->seed, fuzz.seed);
  EXPECT_EQ(again->end, 50000u);
  EXPECT_EQ(again->skipped, fuzz.skipped);
  EXPECT_EQ(again->position, "p-1");
  // In order: nothing at all, an empty position, a range from 10 back to 0, a skipped entry that
  // is no number, and no position field.
  for (const char* bad : {"", "5 0 10 - ", "5 10 0 - p", "5 0 10 1,x p", "5 0 10 -"}) {
    EXPECT_FALSE(panel::FuzzTask::decode(bad)) << bad;
  }
}

}  // namespace

namespace {

// A crash inside guarded code comes back as a result, and the process goes on.
TEST(GuardTest, AccessViolationIsContained) {
  // The pointed-to int is volatile so that the compiler may not drop the writes, which have no
  // other effect, and with them the faults under test.
  volatile int* nowhere = nullptr;
  const panel::GuardResult crashed = panel::guarded([&] { *nowhere = 1; });
  EXPECT_FALSE(crashed.ok);
  EXPECT_EQ(crashed.fault_code, 0xC0000005u);
  // The inner guard takes its own fault, so the outer one sees code that ran to its end and must
  // report ok. A fault that leaked outwards would turn nested.ok false.
  const panel::GuardResult nested = panel::guarded([&] {
    EXPECT_FALSE(panel::guarded([&] { *nowhere = 2; }).ok);
  });
  EXPECT_TRUE(nested.ok);
  // A guard entered after earlier faults starts afresh and does not report theirs.
  EXPECT_TRUE(panel::guarded([] {}).ok);
}

}  // namespace

namespace {

// The log is cut while the module runs (its lists to their latest entries,
// its fault lines to the first few): what a module did during a check is
// still that check's, however long the log had grown before it.
TEST(ValidatorTest, WhatTheModuleDidInACheckIsFoundAfterTheLogWasCut) {
  using panel::ModuleLog;
  // The checks build on each other through the one log of the host, so their order must stay: the
  // first fills the log, the second runs past its bound and cuts it, the third adds a fault beyond
  // those kept, and the last empties it.
  static const panel::Check registry[] = {
      {.id = "earlier", .scope = panel::CheckScope::Module, .applies_to = "module",
       .description = "fills the log nearly to its bound, and the fault lines to theirs",
       .run = [](panel::CheckContext& context, size_t) -> panel::Outcome {
         ModuleLog& log = context.host().log();
         // This leaves room for ten more entries. The 20 added by the next check then go ten past
         // the bound, so its call to bound() has something to cut. The slot numbers differ, 30
         // here and 31 there, so a call credited to the wrong check would show in the detail.
         for (size_t i = 0; i + 10 < ModuleLog::kMaxEntries; ++i) log.add_violation(30, "the earlier call");
         for (size_t i = 0; i < ModuleLog::kMaxFaults; ++i) log.add_fault("fault " + std::to_string(i));
         return {CheckStatus::Pass, ""};
       }},
      {.id = "slots", .scope = panel::CheckScope::Module, .applies_to = "module",
       .description = "a forbidden slot called past the bound, and the log cut",
       .run = [](panel::CheckContext& context, size_t) -> panel::Outcome {
         ModuleLog& log = context.host().log();
         for (int i = 0; i < 20; ++i) log.add_violation(31, "the later call");
         log.bound();
         // The check itself says Pass, yet its row is expected to be Fail: the validator reads
         // what was logged while the check ran and lets that overrule the outcome returned.
         return {CheckStatus::Pass, ""};
       }},
      {.id = "faults", .scope = panel::CheckScope::Module, .applies_to = "module",
       .description = "a fault past the lines kept",
       .run = [](panel::CheckContext& context, size_t) -> panel::Outcome {
         // The fault lines are full by now, so the text of this one is not kept. The row can give
         // just the number of faults past the limit, which is why the detail expected below does
         // not quote it.
         context.host().log().add_fault("one fault too many");
         return {CheckStatus::Pass, ""};
       }},
      // The log emptied, so that the module, which has "faulted", is freed
      // at the end and the tests after load it afresh.
      {.id = "clean", .scope = panel::CheckScope::Module, .applies_to = "module", .description = "empties the log",
       .run = [](panel::CheckContext& context, size_t) -> panel::Outcome {
         context.host().log().clear();
         return {CheckStatus::Pass, "ran"};
       }},
  };
  const panel::ValidationReport report = panel::validate_module(module_path(), {}, registry);
  const panel::CheckResult* slots = report.find("slots");
  ASSERT_NE(slots, nullptr) << report.text();
  EXPECT_EQ(slots->status, CheckStatus::Fail) << slots->detail;
  // Twenty equal calls make one sentence. The whole detail is compared, so a leftover "the earlier
  // call" from the first check would fail here.
  EXPECT_EQ(slots->detail, "the later call called slot 31, which no module may call");
  const panel::CheckResult* faults = report.find("faults");
  ASSERT_NE(faults, nullptr) << report.text();
  EXPECT_EQ(faults->status, CheckStatus::Fail) << faults->detail;
  EXPECT_EQ(faults->detail, "1 fault past the first 64 the host keeps");
  ASSERT_NE(report.find("clean"), nullptr);
  EXPECT_EQ(report.find("clean")->status, CheckStatus::Pass) << report.find("clean")->detail;
}

}  // namespace

// Every distinct problem is named; only one problem met at several places is
// said once, with its places.
TEST(ValidatorTest, OnlyRepeatsOfOneProblemAreFolded) {
  // Five of these differ just in the record number at the front, which is the place and not the
  // problem. The two install routines differ inside the sentence, by the gauge named, so they
  // count as two problems and both must stay.
  const std::vector<std::string> problems = {
      "record 2: found cursor 6: a cursor is -1, 1 to 5 or 7",
      "found no mouse rectangle list: every gauge has one",
      "record 5: found cursor 6: a cursor is -1, 1 to 5 or 7",
      "record 1: found box 0, 0, 120, 120: the outermost parent of a list is 0, 0, 0, 0, the whole gauge",
      "record 7: found cursor 6: a cursor is -1, 1 to 5 or 7",
      "record 9: found cursor 6: a cursor is -1, 1 to 5 or 7",
      "record 11: found cursor 6: a cursor is -1, 1 to 5 or 7",
      "the install routine of \"A\" crashed: exception 0xC0000005",
      "the install routine of \"B\" crashed: exception 0xC0000005",
  };
  // Problems keep the order in which they were first met. Of the five places, 2, 5, 7, 9 and 11,
  // the first three are named and the rest are counted as "2 more". A problem met once, such as
  // that of record 1, keeps its text unchanged.
  EXPECT_EQ(panel::fold_problems(problems),
            "record 2, record 5, record 7 and 2 more: found cursor 6: a cursor is -1, 1 to 5 or 7; "
            "found no mouse rectangle list: every gauge has one; "
            "record 1: found box 0, 0, 120, 120: the outermost parent of a list is 0, 0, 0, 0, the whole gauge; "
            "the install routine of \"A\" crashed: exception 0xC0000005; "
            "the install routine of \"B\" crashed: exception 0xC0000005");
}
