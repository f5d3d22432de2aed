// The validator on the real module and on a module that breaks the contract.
#include <cstring>
#include <set>
#include <string>

#include "test_support.h"
#include "probe/guard.h"
#include "validate/validator.h"

namespace {

using panel::CheckStatus;

TEST(ValidatorTest, RealModulePassesWithUnbuiltGaugesReportedMissing) {
  const panel::ValidationReport report = panel::validate_module(module_path());
  EXPECT_TRUE(report.passed()) << report.text();
  struct Named { const char* check; const char* gauge; };
  for (const Named& n : {Named{"load", ""}, Named{"exports", ""}, Named{"imports", ""}, Named{"import-table", ""},
                         Named{"linkage", ""}, Named{"entry-points", ""}, Named{"gauge-table", ""},
                         Named{"gauge-names", ""}, Named{"header", "Attitude"}, Named{"elements", "Attitude"},
                         Named{"mouse", "Attitude"}, Named{"bitmaps", "Attitude"}, Named{"standard-routines", ""},
                         Named{"service-slots", ""}}) {
    const panel::CheckResult* r = report.find(n.check, n.gauge);
    ASSERT_NE(r, nullptr) << n.check << " " << n.gauge;
    EXPECT_EQ(r->status, CheckStatus::Pass) << r->name() << ": " << r->detail;
  }
  for (const panel::CheckResult& r : report.results) {
    if (r.status == CheckStatus::Missing) {
      EXPECT_EQ(r.name().rfind("gauge ", 0), 0u) << r.name();
    }
  }
}

TEST(ValidatorTest, BrokenModuleFailsTheChecksItBreaks) {
  const panel::ValidationReport report = panel::validate_module(beside_test("broken_module.dll"));
  struct Want { const char* check; const char* gauge; const char* reason; };
  const Want failures[] = {
      {"elements", "Attitude", "child list is not null-terminated"},
      {"mouse", "Attitude", "names both an event and a function"},
      {"mouse", "Temperature", "record 2: a child names neither an event nor a function"},
      {"mouse", "Attitude", "insert %1 shows"},
      {"mouse", "Attitude", "insert %3 names no argument"},
      {"gauge-names", "", "entry 1 is \"Fuel\", expected \"Control_Surfaces\""},
      {"header", "Control_Surfaces", "version 700, expected 800"},
      {"exports", "", "export directory names \"broken_module.dll\""},
      {"service-slots", "", "the module called slot 30"},
      {"standard-routines", "", "did not make exactly one call"},
      {"bitmaps", "Attitude", "bitmap 1 is not in the module"},
      {"texts", "Temperature", "\"Temperature\" element 1 (string at (0, 0)): its callback wrote past the 4 bytes"},
  };
  for (const Want& w : failures) {
    const panel::CheckResult* r = report.find(w.check, w.gauge);
    ASSERT_NE(r, nullptr) << w.check << " " << w.gauge << "\n" << report.text();
    EXPECT_EQ(r->status, CheckStatus::Fail) << r->name();
    EXPECT_NE(r->detail.find(w.reason), std::string::npos) << r->name() << ": " << r->detail;
  }
  EXPECT_EQ(report.find("mouse", "Control_Surfaces")->status, CheckStatus::Pass);
  EXPECT_EQ(report.find("elements", "Temperature")->status, CheckStatus::Pass) << report.text();
  EXPECT_FALSE(report.passed());
}

TEST(ValidatorTest, MissingFileIsAFailedLoad) {
  const panel::ValidationReport report = panel::validate_module(beside_test("no_such_module.dll"));
  ASSERT_EQ(report.results.size(), 1u);
  EXPECT_EQ(report.results[0].check, "load");
  EXPECT_EQ(report.results[0].status, CheckStatus::Fail);
}

// Every check of the registry has its own id and a description, and a
// filter on ids runs just those (after loading).
TEST(ValidatorTest, RegistryIdsAreUniqueAndAFilterRunsOnlyTheNamedChecks) {
  std::set<std::string> ids{"load"};
  for (const panel::Check& c : panel::checks()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_NE(std::strlen(c.description), 0u) << c.id;
    EXPECT_EQ(panel::find_check(c.id), &c);
  }
  EXPECT_EQ(panel::find_check("no-such-check"), nullptr);

  const panel::ValidationReport report =
      panel::validate_module(beside_test("broken_module.dll"), {.only = {"exports", "mouse"}});
  std::set<std::string> ran;
  for (const panel::CheckResult& r : report.results) ran.insert(r.check);
  EXPECT_EQ(ran, (std::set<std::string>{"load", "exports", "mouse"})) << report.text();
  EXPECT_EQ(report.find("mouse", "Attitude")->status, CheckStatus::Fail);
  EXPECT_FALSE(report.passed());
}

// A fault inside a check is CRASHED, naming the check and the address, and
// the checks after it still run.
TEST(ValidatorTest, AFaultInACheckIsCrashedAndTheRunGoesOn) {
  static const panel::Check registry[] = {
      {"faulty", panel::CheckScope::Module, "module", "writes through a null pointer",
       [](panel::CheckContext&, size_t) -> panel::Outcome {
         *static_cast<volatile int*>(nullptr) = 1;
         return {CheckStatus::Pass, ""};
       }},
      {"after", panel::CheckScope::Module, "module", "passes", [](panel::CheckContext&, size_t) -> panel::Outcome {
         return {CheckStatus::Pass, "ran"};
       }},
  };
  const panel::ValidationReport report = panel::validate_module(module_path(), {}, registry);
  const panel::CheckResult* crashed = report.find("faulty");
  ASSERT_NE(crashed, nullptr) << report.text();
  EXPECT_EQ(crashed->status, CheckStatus::Crashed);
  EXPECT_NE(crashed->detail.find("\"faulty\""), std::string::npos) << crashed->detail;
  EXPECT_NE(crashed->detail.find("0xC0000005 at 0x"), std::string::npos) << crashed->detail;
  ASSERT_NE(report.find("after"), nullptr);
  EXPECT_EQ(report.find("after")->status, CheckStatus::Pass);
  EXPECT_FALSE(report.passed());
  EXPECT_NE(report.text().find("CRASHED faulty"), std::string::npos) << report.text();
  EXPECT_NE(report.summary().find("1 crashed"), std::string::npos);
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
