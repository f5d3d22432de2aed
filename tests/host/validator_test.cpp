// The validator on the real module and on a module that breaks the contract.
#include <cstring>

#include "test_support.h"
#include "probe/guard.h"
#include "validate/validator.h"

namespace {

using panel::CheckStatus;

TEST(ValidatorTest, RealModulePassesWithUnbuiltGaugesReportedMissing) {
  const panel::ValidationReport report = panel::validate_module(module_path());
  EXPECT_TRUE(report.passed()) << report.text();
  for (const char* name : {"load", "exports", "imports", "import-table", "linkage", "entry-points", "gauge-table",
                           "gauge-names", "header \"Attitude\"", "elements \"Attitude\"", "mouse \"Attitude\"",
                           "bitmaps \"Attitude\"",
                           "standard-routines", "service-slots"}) {
    const panel::CheckResult* r = report.find(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(r->status, CheckStatus::Pass) << name << ": " << r->detail;
  }
  for (const panel::CheckResult& r : report.results) {
    if (r.status == CheckStatus::Missing) {
      EXPECT_EQ(r.name.rfind("gauge ", 0), 0u) << r.name;
    }
  }
}

TEST(ValidatorTest, BrokenModuleFailsTheChecksItBreaks) {
  const panel::ValidationReport report = panel::validate_module(beside_test("broken_module.dll"));
  struct Want { const char* check; const char* reason; };
  const Want failures[] = {
      {"elements \"Attitude\"", "child list is not null-terminated"},
      {"mouse \"Attitude\"", "names both an event and a function"},
      {"mouse \"Attitude\"", "insert %1 shows"},
      {"mouse \"Attitude\"", "insert %3 names no argument"},
      {"gauge-names", "entry 1 is \"Fuel\", expected \"Control_Surfaces\""},
      {"header \"Control_Surfaces\"", "version 700, expected 800"},
      {"exports", "export directory names \"broken_module.dll\""},
      {"service-slots", "the module called slot 30"},
      {"standard-routines", "did not make exactly one call"},
      {"bitmaps \"Attitude\"", "bitmap 1 is not in the module"},
      {"texts \"Temperature\"", "\"Temperature\" element 1 (string at (0, 0)): its callback wrote past the 4 bytes"},
  };
  for (const Want& w : failures) {
    const panel::CheckResult* r = report.find(w.check);
    ASSERT_NE(r, nullptr) << w.check << "\n" << report.text();
    EXPECT_EQ(r->status, CheckStatus::Fail) << w.check;
    EXPECT_NE(r->detail.find(w.reason), std::string::npos) << w.check << ": " << r->detail;
  }
  EXPECT_EQ(report.find("mouse \"Control_Surfaces\"")->status, CheckStatus::Pass);
  EXPECT_EQ(report.find("elements \"Temperature\"")->status, CheckStatus::Pass) << report.text();
  EXPECT_FALSE(report.passed());
}

TEST(ValidatorTest, MissingFileIsAFailedLoad) {
  const panel::ValidationReport report = panel::validate_module(beside_test("no_such_module.dll"));
  ASSERT_EQ(report.results.size(), 1u);
  EXPECT_EQ(report.results[0].name, "load");
  EXPECT_EQ(report.results[0].status, CheckStatus::Fail);
}

}  // namespace

namespace {

// A crash inside guarded code comes back as a result, and the process goes on.
TEST(GuardTest, AccessViolationIsContained) {
  volatile int* nowhere = nullptr;
  const panel::GuardResult crashed = panel::guarded([&] { *nowhere = 1; });
  EXPECT_FALSE(crashed.ok);
  EXPECT_EQ(crashed.fault_code, 0xC0000005u);
  const panel::GuardResult nested = panel::guarded([&] {
    EXPECT_FALSE(panel::guarded([&] { *nowhere = 2; }).ok);
  });
  EXPECT_TRUE(nested.ok);
  EXPECT_TRUE(panel::guarded([] {}).ok);
}

}  // namespace
