// What programs and CI systems read: the validator's results as JSON and
// JUnit XML (every status where it belongs, text that XML cannot hold made
// safe), and the report's page made from the JSON of its parts.
#include <string>

#include <gtest/gtest.h>

#include "report/report_page.h"
#include "results/validate_output.h"

namespace {

using Json = nlohmann::ordered_json;

// One result each for Pass, Fail, Crashed and Missing, and none skipped or timed out, so the tests
// can also look for zero counts. The order matters: the JSON test reads the pass as checks[0] and
// the crash as checks[2].
panel::ValidationReport sample_report() {
  panel::ValidationReport report;
  // Each entry carries what a test looks for. The first has no gauge, so it stands for a check of
  // the whole module, and it alone has a duration. The second puts quotes, an ampersand, angle
  // brackets and the control character 0x01 through the escaping. The crash fills in every field
  // of its fault.
  report.results = {
      {.check = "exports", .status = panel::CheckStatus::Pass, .detail = "2 exports", .seconds = 0.5},
      {.check = "header", .gauge = "My<Gauge>", .status = panel::CheckStatus::Fail, .detail = "a \"bad\" & odd\x01 header"},
      {.check = "routines", .gauge = "B", .status = panel::CheckStatus::Crashed, .detail = "it crashed",
       .fault = {.code = 0xC0000005, .address = 0x10001234, .module = "M.dll", .offset = 0x1234, .function = "needle_cb",
                 .function_offset = 0x1B, .file = "my_gauge.cpp", .line = 293}},
      {.check = "gauge", .gauge = "C", .status = panel::CheckStatus::Missing, .detail = "no such gauge"},
  };
  return report;
}

TEST(ResultsTest, JsonCountsEveryStatusAndNamesTheFault) {
  const Json j = panel::results::validation_json(sample_report(), "M.dll");
  EXPECT_EQ(j["module"], "M.dll");
  EXPECT_FALSE(j["passed"].get<bool>());
  // Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as
  // inserted. Missing has a count of its own here, while the JUnit output files it under skipped.
  EXPECT_EQ(j["counts"].dump(), R"({"passed":1,"failed":1,"missing":1,"skipped":0,"crashed":1,"timed_out":0})");
  // A check without a gauge gives null, not an empty string, so a reader can tell a module check
  // from a gauge's.
  EXPECT_TRUE(j["checks"][0]["gauge"].is_null());
  EXPECT_TRUE(j["checks"][0]["fault"].is_null());
  // Where it struck, each a field of its own; null for what is not known.
  EXPECT_EQ(j["checks"][2]["fault"].dump(),
            R"({"code":"0xC0000005","address":"0x10001234","module":"M.dll","offset":"0x1234","function":"needle_cb",)"
            R"("function_offset":"0x1B","file":"my_gauge.cpp","line":293})");
  // With only code and address set, the other six keys must still be there as null, so a reader
  // finds the same keys in every fault.
  EXPECT_EQ(panel::results::fault_json({.code = 0xC0000005, .address = 0x10001234}).dump(),
            R"({"code":"0xC0000005","address":"0x10001234","module":null,"offset":null,"function":null,)"
            R"("function_offset":null,"file":null,"line":null})");
}

TEST(ResultsTest, JunitEscapesTextAndFilesEachStatusUnderItsElement) {
  const std::string xml = panel::results::validation_junit(sample_report(), "M&M.dll");
  // The four results split up as follows: Fail is the one failure, Crashed the one error, Missing
  // the one skipped, and the pass shows only in the total of 4.
  EXPECT_NE(xml.find("tests=\"4\" failures=\"1\" errors=\"1\" skipped=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<testsuite name=\"M&amp;M.dll\""), std::string::npos) << xml;
  // The 0x01 between "odd" and the space is dropped, not escaped, because XML 1.0 cannot hold that
  // character even as a numeric reference.
  EXPECT_NE(xml.find("<failure message=\"a &quot;bad&quot; &amp; odd header\" type=\"FAIL\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"header &quot;My&lt;Gauge&gt;&quot;\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<error message=\"it crashed\" type=\"CRASHED\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<skipped message=\"MISSING no such gauge\"/>"), std::string::npos) << xml;
  // This searches the whole document, so the character may not survive in an element's body
  // either.
  EXPECT_EQ(xml.find('\x01'), std::string::npos);
}

// The page from the parts' JSON: each section where its part is given, text
// escaped, the flight's files named relative to the page.
TEST(ResultsTest, ReportPageShowsEachPartGivenAndEscapesText) {
  panel::report::PageContents page{
      .module = "M<1>.dll",
      .validation = panel::results::validation_json(sample_report(), "M<1>.dll"),
      .info = Json::parse(R"({"version_resource": null, "imports": ["GDI32.dll"], "gauges": [
          {"index": 0, "name": "My Gauge", "size": null, "mouse_rectangles": [
            {"kind": "child", "x": 1, "y": 2, "width": 3, "height": 4, "depth": 0, "cursor": "hand",
             "help_id": 171, "repeats": false, "event": {"id": 65883, "name": "ALTIMETER_SETTING_UP"}, "function": false}]}]})"),
  };
  std::string html = panel::report::page_html(page, "out");
  EXPECT_NE(html.find("<h1>M&lt;1&gt;.dll</h1>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"FAIL\">1 failed</span>"), std::string::npos) << html;
  // The space in "My Gauge" becomes an underscore in the picture's file name, so the page must
  // build the name just as the picture's writer does.
  EXPECT_NE(html.find("src=\"gauges/My_Gauge_0.5.png\""), std::string::npos) << html;
  // The help id is given in decimal and shown in hexadecimal: 171 is 10 * 16 + 11, so 0xab.
  EXPECT_NE(html.find("<td>hand</td><td>0xab</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("event 65883 ALTIMETER_SETTING_UP"), std::string::npos);
  // No panel or flight has been given yet, so neither section may appear. The same page object
  // gets both below and is rendered again.
  EXPECT_EQ(html.find("id=\"panel\""), std::string::npos);
  EXPECT_EQ(html.find("id=\"flight\""), std::string::npos);

  page.panel = "p.cfg";
  page.windows = {{.title = "Main & all", .what = "the main panel", .file = "panel/window_main.png"}};
  page.scenario = "s.toml";
  page.flight = Json::parse(R"({"title": "A flight", "seconds": 12.5, "passed": false, "message": "x < y",
      "expectations": [{"held": false, "line": 7, "condition": "74 > 100", "seconds": 3, "message": "it was 50"}],
      "files": ["out/flight/a.png", "out/flight/a.csv"]})");
  html = panel::report::page_html(page, "out");
  EXPECT_NE(html.find("<h3>Main &amp; all (the main panel)</h3>\n<img src=\"panel/window_main.png\""), std::string::npos)
      << html;
  EXPECT_NE(html.find("s.toml, 12.5 s of flight: x &lt; y"), std::string::npos) << html;
  EXPECT_NE(html.find("<td class=\"status not-held\">not held</td><td>7</td><td>74 &gt; 100</td>"), std::string::npos);
  // The folder passed to page_html is taken off the front: "out/flight/a.png" becomes
  // "flight/a.png". The ending decides the form, with a PNG shown as an image and the CSV as a
  // link.
  EXPECT_NE(html.find("<img src=\"flight/a.png\""), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"flight/a.csv\">"), std::string::npos) << html;
}

}  // namespace

namespace {

// The page reads top-down: contents, summary, panel, gauges, flight,
// validation, fuzz; zero counts neutral; a group of checks with a failure
// open and the rest folded; the module named by its file alone; durations
// that read; pictures compared with kept ones side by side.
TEST(ResultsTest, ReportPageReadsTopDown) {
  panel::report::PageContents page{
      .module = "C:\\builds\\bin\\M.dll",
      .validation = panel::results::validation_json(sample_report(), "C:\\builds\\bin\\M.dll"),
      .info = Json::parse(R"({"version_resource": null, "imports": [], "gauges": [
          {"index": 0, "name": "G", "size": null, "mouse_rectangles": []}]})"),
      .panel = "C:\\aircraft\\panel\\panel.cfg",
      .windows = {{.title = "Main", .what = "the main panel", .file = "panel/window_main.png"}},
      .scenario = "C:\\flights\\s.toml",
      .flight = Json::parse(R"({"title": "A flight", "seconds": 12.5, "passed": true, "message": "",
          "expectations": [], "pictures": [{"line": 3, "kept": "k/a.png", "actual": "out/flight/a.png",
          "difference": "out/flight/a.difference.png", "passed": false, "updated": false, "message": "2 pixels differ"}],
          "files": ["out/flight/a.png", "out/flight/a.difference.png", "out/flight/a.csv"]})"),
      .kept_copies = {"flight/kept/a.png"},
      .seconds = 0.0042,
  };
  const std::string html = panel::report::page_html(page, "out");
  // Holds the position of the last section found. Each section must start after it, so the list in
  // the loop is the order the page has to keep.
  size_t at = 0;
  for (const char* part : {"id=\"contents\"", "id=\"summary\"", "id=\"panel\"", "id=\"gauges\"", "id=\"flight\"",
                           "id=\"validation\"", "id=\"fuzz\""}) {
    const size_t next = html.find(part);
    // The ASSERT has to come before the order check: npos is the largest size_t, so a section that
    // is absent would otherwise count as lying after the one before.
    ASSERT_NE(next, std::string::npos) << part;
    EXPECT_GT(next, at) << part << " is out of order";
    at = next;
  }
  // The module, the panel and the scenario are all given with full Windows paths, so this one
  // search covers the three of them.
  EXPECT_EQ(html.find("C:\\"), std::string::npos) << "a path outside the output folder";
  EXPECT_NE(html.find("<h1>M.dll</h1>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"zero\">0 skipped</span>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\"zero\">0 timed out</span>"), std::string::npos);
  EXPECT_NE(html.find("<tr><th>Duration</th><td>4.2 ms</td></tr>"), std::string::npos);
  // The exports check names no gauge, so it falls in the module's group. Its 0.5 s reads as 500
  // ms, and the group stays folded because all of it passed.
  EXPECT_NE(html.find("<details><summary>The module: 1 check, all passed (500 ms)</summary>"), std::string::npos) << html;
  EXPECT_NE(html.find("<details open><summary>&quot;My&lt;Gauge&gt;&quot;: 1 check, 1 did not pass"), std::string::npos);
  // The page shows the copy listed in kept_copies, not the "k/a.png" named in the flight's JSON,
  // which does not lie under the output folder.
  EXPECT_NE(html.find("<img src=\"flight/kept/a.png\" alt=\"kept\">"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"flight/a.difference.png\" alt=\"difference\">"), std::string::npos);
  EXPECT_NE(html.find("<p>Data: <a href=\"flight/a.csv\">a.csv</a></p>"), std::string::npos);
  // Each picture once: the compared one beside its kept one, not again below.
  EXPECT_EQ(html.find("src=\"flight/a.png\""), html.rfind("src=\"flight/a.png\""));
}

TEST(ResultsTest, DurationsRead) {
  // One case or more for each unit: 0.00004 s is 40 microseconds, 0.0042 s is 4.2 ms and 2.44 s is
  // rounded to 2.4 s. Zero gets plain seconds, and 75 s is not turned into minutes.
  const std::pair<double, const char*> cases[] = {{0, "0 s"},        {0.00004, "40 \u00b5s"}, {0.0042, "4.2 ms"},
                                                  {0.25, "250 ms"},  {2.44, "2.4 s"},       {75, "75 s"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(panel::report::duration_text(seconds), text) << seconds;
}

}  // namespace
