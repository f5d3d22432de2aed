/*
 * Turns finished validation and fuzz reports into JSON, JUnit XML and text, returning strings or
 * JSON values and leaving the reports unchanged. Module names, messages and inputs pass through
 * one XML escaper on their way into XML, while a fault has one JSON form shared by checks and fuzz
 * findings. On the fuzz side, one function builds the replay command, and the text, JSON and JUnit
 * forms all quote it, so they give the same command for the same case. Findings point at their
 * callback by index into the report's targets, so the two lists have to come from the same report.
 */
#include "results/validate_output.h"

#include <algorithm>

#include "support/format.h"

namespace panel::results {

using Json = nlohmann::ordered_json;

namespace {

// Text as XML character data or attribute value: the five specials escaped,
// control characters XML cannot hold dropped.
std::string xml_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The byte is read as unsigned: where char is signed, bytes from 0x80 up would be negative, fail
  // the 0x20 test below and vanish from the text.
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Tab and line feed are the control characters kept; a carriage return is dropped, so
        // "a\r\nb" comes out as "a\nb".
        if (c >= 0x20 || c == '\t' || c == '\n') out += static_cast<char>(c);
    }
  }
  return out;
}

// Module text is cp1252 at worst; JSON wants UTF-8, so bytes above 0x7F
// that do not form UTF-8 are replaced when the document is dumped.
const char* status_key(CheckStatus s) {
  // There is no default case. A status added to the enum needs a key here and a place in
  // kStatuses, or it is missing from the JSON counts.
  switch (s) {
    case CheckStatus::Pass: return "passed";
    case CheckStatus::Fail: return "failed";
    case CheckStatus::Missing: return "missing";
    case CheckStatus::Skipped: return "skipped";
    case CheckStatus::Crashed: return "crashed";
    case CheckStatus::Timeout: return "timed_out";
  }
  // Reached by a value outside the six named ones.
  return "unknown";
}

// How long a check ran, and where a fault during it struck, where the
// validator says.
template <typename Result>
double seconds_of(const Result& r) {
  if constexpr (requires { r.seconds; }) {
    // The test is made at compile time, so a result type without a seconds field still compiles
    // and reports 0.
    return r.seconds;
  } else {
    return 0.0;
  }
}

// Serves check results and fuzz findings alike. JSON null stands for a type that has no fault as
// well as for a fault whose code and address are both zero; one of the two being nonzero is enough
// for an object.
template <typename Result>
Json fault_of(const Result& r) {
  if constexpr (requires { r.fault.code; }) {
    if (r.fault.code == 0 && r.fault.address == 0) return nullptr;
    return fault_json(r.fault);
  } else {
    return nullptr;
  }
}

// The JSON counts are written in this order, as ordered_json keeps the order of insertion.
constexpr CheckStatus kStatuses[] = {CheckStatus::Pass,    CheckStatus::Fail,    CheckStatus::Missing,
                                     CheckStatus::Skipped, CheckStatus::Crashed, CheckStatus::Timeout};

}  // namespace

// Code and address are padded to eight hex digits and offsets are not: 0x1234 reads "0x00001234"
// as an address and "0x1234" as an offset.
Json fault_json(const Fault& fault) {
  const auto text_or_null = [](const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); };
  // Whether an offset is known is told by its module or function having a name, not by its value,
  // so an offset of zero in a known module is "0x0" and not null.
  const bool placed = !fault.module.empty();
  const bool named = !fault.function.empty();
  // The JSON library makes an object of a braced list when each element is a pair that begins with
  // a string; an element of another shape would turn the whole into an array.
  return {{"code", format("0x%08X", static_cast<unsigned>(fault.code))},
          {"address", format("0x%08X", static_cast<unsigned>(fault.address))},
          {"module", text_or_null(fault.module)},
          {"offset", placed ? Json(format("0x%X", static_cast<unsigned>(fault.offset))) : Json(nullptr)},
          {"function", text_or_null(fault.function)},
          {"function_offset", named ? Json(format("0x%X", static_cast<unsigned>(fault.function_offset))) : Json(nullptr)},
          {"file", text_or_null(fault.file)},
          {"line", fault.file.empty() ? Json(nullptr) : Json(fault.line)}};
}

Json validation_json(const ValidationReport& report, const std::string& module) {
  Json out = Json::object();
  out["module"] = module;
  // An unreadable report does not pass, whatever its checks say.
  out["passed"] = report.passed() && !report.unreadable;
  Json counts = Json::object();
  // Statuses that no check had are written too, with their count, so a reader finds the same six
  // keys in each document.
  for (CheckStatus s : kStatuses) counts[status_key(s)] = report.count(s);
  out["counts"] = counts;
  Json list = Json::array();
  for (const CheckResult& r : report.results) {
    Json c = Json::object();
    c["id"] = r.check;
    c["gauge"] = r.gauge.empty() ? Json(nullptr) : Json(r.gauge);
    // This is the status word of the text report, not the lower-case key used under "counts".
    c["status"] = status_name(r.status);
    c["message"] = r.detail;
    c["seconds"] = seconds_of(r);
    c["fault"] = fault_of(r);
    list.push_back(c);
  }
  out["checks"] = list;
  return out;
}

std::string validation_junit(const ValidationReport& report, const std::string& module) {
  const int failures = report.count(CheckStatus::Fail);
  // JUnit keeps failures and errors apart: with one Fail, one Crashed, one Timeout and two Missing
  // among ten checks, the suite has 10 tests, 1 failure, 2 errors and 2 skipped.
  const int errors = report.count(CheckStatus::Crashed) + report.count(CheckStatus::Timeout);
  const int skipped = report.count(CheckStatus::Missing) + report.count(CheckStatus::Skipped);
  const int tests = static_cast<int>(report.results.size());
  double total = 0;
  // The suite's time is the sum of its checks' times, not the time that passed on the clock.
  for (const CheckResult& r : report.results) total += seconds_of(r);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += format(
      "<testsuites name=\"panelhost validate\" tests=\"%d\" failures=\"%d\" errors=\"%d\" skipped=\"%d\" "
      "time=\"%.3f\">\n",
      tests, failures, errors, skipped, total);
  out += format("  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\" errors=\"%d\" skipped=\"%d\" time=\"%.3f\">\n",
                xml_text(module).c_str(), tests, failures, errors, skipped, total);
  for (const CheckResult& r : report.results) {
    // Escaped once here, and then fit for both the attribute and the element text below; escaping
    // it again would show "&amp;lt;" for "<".
    const std::string message = xml_text(r.detail);
    // The tag is left open, since the status decides whether it closes itself or takes a child
    // element.
    out += format("    <testcase classname=\"validate.%s\" name=\"%s\" time=\"%.3f\"", xml_text(r.check).c_str(),
                  xml_text(r.name()).c_str(), seconds_of(r));
    switch (r.status) {
      case CheckStatus::Pass:
        out += "/>\n";
        // Continues the loop over the results, not just the switch, so the closing tag after the
        // switch is not written for a test case that has closed itself.
        continue;
      case CheckStatus::Fail:
        out += format(">\n      <failure message=\"%s\" type=\"FAIL\">%s</failure>\n", message.c_str(), message.c_str());
        break;
      case CheckStatus::Crashed:
      case CheckStatus::Timeout:
        out += format(">\n      <error message=\"%s\" type=\"%s\">%s</error>\n", message.c_str(), status_name(r.status),
                      message.c_str());
        break;
      case CheckStatus::Missing:
      case CheckStatus::Skipped:
        out += format(">\n      <skipped message=\"%s %s\"/>\n", status_name(r.status), message.c_str());
        break;
    }
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

// A single case still carries the run's case count and seed: case 7 of 1000 with seed 0xAB gives
// "--fuzz 1000 --seed 0xAB --fuzz-case 7". The limit is named only where it differs from 10.
std::string fuzz_replay(const FuzzReport& report, const std::string& module, std::optional<uint64_t> one_case) {
  std::string out = format("panelhost validate %s --fuzz %llu --seed 0x%llX", command_word(module).c_str(),
                           static_cast<unsigned long long>(report.cases), static_cast<unsigned long long>(report.seed));
  if (report.time_limit != 10) out += format(" --timeout %g", report.time_limit);  // a hang is one at that limit
  if (one_case) out += format(" --fuzz-case %llu", static_cast<unsigned long long>(*one_case));
  // A run of a shard is the shard's; a case keeps the run's number, and is
  // replayed after the cases its shard's process ran before it.
  if (!report.shard.whole()) out += " --shard " + report.shard.text();
  return out;
}

namespace {

// "crashed 1, result not showable 2", or "none".
std::string kinds_found(const std::array<uint64_t, kFindingKinds>& found) {
  std::string out;
  for (size_t k = 0; k < kFindingKinds; ++k) {
    // Kinds that found nothing are passed over, and the comma depends on whether anything was
    // written yet, so the first kind named has none before it whichever it is.
    if (found[k]) out += format("%s%s %llu", out.empty() ? "" : ", ", finding_kind_words(static_cast<FindingKind>(k)),
                                static_cast<unsigned long long>(found[k]));
  }
  return out.empty() ? "none" : out;
}

}  // namespace

// Where a case run alone found nothing there: what it was replayed after,
// and whether that found it, in a line; "" for a case that needed no more.
std::string replay_note(const FuzzReport& report) {
  if (!report.only_case || !report.replayed_from) return "";
  const auto k = static_cast<unsigned long long>(*report.only_case);
  const auto from = static_cast<unsigned long long>(*report.replayed_from);
  // Ends both warnings and brings their line break; the note at the end has its own.
  const char* cannot = ": a finding the run told of at this case cannot be replayed (it may depend on the time a call "
                       "took or on the machine, or, for a shard's finding, on the shard: give its --shard as well)\n";
  // This comes first because the messages below name a range that ends at k - 1. With k = 12 and
  // from = 8 they say "8 to 11"; with both 0, the unsigned k - 1 would wrap to a huge number.
  if (from == k) {
    return format("WARNING case %llu finds nothing alone in a new process, and it is the first case of its process in "
                  "the run, with none before it to replay",
                  k) +
           cannot;
  }
  // No findings here means that the replay after the earlier cases found nothing either.
  if (report.findings.empty()) {
    return format("WARNING case %llu finds nothing, alone in a new process or after cases %llu to %llu, the cases "
                  "before it in its process as the run ran them",
                  k, from, k - 1) +
           cannot;
  }
  return format("NOTE    case %llu finds nothing alone in a new process: what it found depends on what the module kept "
                "from the cases before it, and is found again after cases %llu to %llu, the cases before it in its "
                "process as the run ran them\n",
                k, from, k - 1);
}

// The order is findings, replay note, table, error, summary. Quiet shortens the table alone;
// findings and the summary are still written.
std::string fuzz_text(const FuzzReport& report, const std::string& module, bool quiet) {
  std::string out;
  for (const FuzzFinding& f : report.findings) {
    out += format("FOUND   %s %s (case %llu)\n", report.targets[f.target].name.c_str(), f.detail.c_str(),
                  static_cast<unsigned long long>(f.case_index));
    out += format("        %s; given: %s\n", finding_kind_words(f.kind), f.input.c_str());
    out += "        replay: " + fuzz_replay(report, module, f.case_index) + "\n";
  }
  out += replay_note(report);
  // The heading goes when quiet leaves no rows to stand under it.
  if (!report.targets.empty() && (!quiet || report.total_findings())) {
    out += format("%9s %9s  %s\n", "CASES", "FOUND", "CALLBACK");
  }
  std::array<uint64_t, kFindingKinds> all{};
  uint64_t cases = 0;
  for (const FuzzTarget& t : report.targets) {
    // Totals are taken before the rows are filtered, so the summary also counts callbacks that the
    // table leaves out.
    for (size_t k = 0; k < kFindingKinds; ++k) all[k] += t.found[k];
    cases += t.cases;
    if (!t.cases && !t.skipped && !t.findings()) continue;  // a case run alone: the one it called
    if (quiet && !t.findings()) continue;
    out += format("%9llu %9llu  %s", static_cast<unsigned long long>(t.cases), static_cast<unsigned long long>(t.findings()),
                  t.name.c_str());
    if (t.findings()) out += ": " + kinds_found(t.found);
    if (t.skipped) out += format(" (%llu cases left out after a finding)", static_cast<unsigned long long>(t.skipped));
    out += "\n";
  }
  if (!report.error.empty()) out += "ERROR   " + report.error + "\n";
  // A report that took no time gives a rate of 0 instead of a division by zero; 5000 cases in 2.5
  // s give 2000.
  const double rate = report.seconds > 0 ? static_cast<double>(cases) / report.seconds : 0.0;
  // An error with no callbacks means there is nothing to sum up. With callbacks present, the error
  // line is followed by the usual summary of what did run.
  if (!report.error.empty() && report.targets.empty()) return out + "fuzz: not run\n";
  out += format("fuzz: %s: %s of %s in %.1f s (%.0f cases/s), findings: %s\n", report.clean() ? "clean" : "NOT clean",
                counted(cases, "case", "cases").c_str(), counted(report.targets.size(), "callback", "callbacks").c_str(),
                report.seconds, rate, kinds_found(all).c_str());
  return out;
}

nlohmann::ordered_json fuzz_json(const FuzzReport& report, const std::string& module) {
  Json out = Json::object();
  out["module"] = module;
  // Written as hex text in the form --seed takes, which also keeps all 64 bits in readers that
  // hold JSON numbers as doubles.
  out["seed"] = format("0x%llX", static_cast<unsigned long long>(report.seed));
  out["cases"] = report.cases;
  out["case"] = report.only_case ? Json(*report.only_case) : Json(nullptr);
  out["replayed_from"] = report.replayed_from ? Json(*report.replayed_from) : Json(nullptr);
  if (report.shard.whole()) {
    out["shard"] = nullptr;
  } else {
    // The range is half open and the JSON gives its last case inclusively: first 100 and end 200
    // are written as 100 and 199.
    const auto [first, end] = shard_cases(report.cases, report.shard);
    out["shard"] = {{"index", report.shard.index}, {"count", report.shard.count}, {"first", first}, {"last", end - 1}};
  }
  out["passed"] = report.clean();
  out["error"] = report.error.empty() ? Json(nullptr) : Json(report.error);
  out["seconds"] = report.seconds;
  // Repeats the whole run, or the one case if the report is of a case run alone; each finding
  // below has a command for its own case.
  out["replay"] = fuzz_replay(report, module, report.only_case);
  Json callbacks = Json::array();
  for (const FuzzTarget& t : report.targets) {
    Json found = Json::object();
    // Kinds with a count of zero are kept, unlike in the text form, so each callback has the same
    // keys.
    for (size_t k = 0; k < kFindingKinds; ++k) found[finding_kind_key(static_cast<FindingKind>(k))] = t.found[k];
    callbacks.push_back({{"name", t.name}, {"cases", t.cases}, {"skipped", t.skipped}, {"findings", found}});
  }
  out["callbacks"] = callbacks;
  Json findings = Json::array();
  for (const FuzzFinding& f : report.findings) {
    findings.push_back({{"case", f.case_index},
                        {"callback", report.targets[f.target].name},
                        {"kind", finding_kind_key(f.kind)},
                        {"message", f.detail},
                        {"input", f.input},
                        {"fault", fault_of(f)},
                        {"replay", fuzz_replay(report, module, f.case_index)}});
  }
  out["findings"] = findings;
  return out;
}

std::string fuzz_junit(const FuzzReport& report, const std::string& module) {
  // An error of the run itself takes a test case of its own beside the callbacks. Five callbacks,
  // two of them with findings, and an error make 6 tests and 3 failures.
  const int tests = static_cast<int>(report.targets.size()) + (report.error.empty() ? 0 : 1);
  int failures = report.error.empty() ? 0 : 1;
  // Counts callbacks with findings, not the findings, so failures cannot exceed tests.
  for (const FuzzTarget& t : report.targets) failures += t.findings() ? 1 : 0;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += format("<testsuites name=\"panelhost validate --fuzz\" tests=\"%d\" failures=\"%d\" errors=\"0\" skipped=\"0\" "
                "time=\"%.3f\">\n",
                tests, failures, report.seconds);
  out += format("  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\" errors=\"0\" skipped=\"0\" time=\"%.3f\">\n",
                xml_text(module).c_str(), tests, failures, report.seconds);
  if (!report.error.empty()) {
    const std::string message = xml_text(report.error);
    // The run's error as a failed test case named "load"; the counts above already include it.
    out += format("    <testcase classname=\"validate.fuzz\" name=\"load\" time=\"0\">\n"
                  "      <failure message=\"%s\" type=\"FAIL\">%s</failure>\n    </testcase>\n",
                  message.c_str(), message.c_str());
  }
  // Goes by index because a finding names its callback by its place in the targets.
  for (size_t i = 0; i < report.targets.size(); ++i) {
    const FuzzTarget& t = report.targets[i];
    out += format("    <testcase classname=\"validate.fuzz\" name=\"%s\" time=\"0\"", xml_text(t.name).c_str());
    if (!t.findings()) {
      out += "/>\n";
      continue;
    }
    std::string text;
    for (const FuzzFinding& f : report.findings) {
      if (f.target == i) {
        // Gathered unescaped and escaped as a whole when written below; the line breaks survive,
        // as xml_text keeps line feeds.
        text += format("%s: %s (case %llu; given: %s; replay: %s)\n", finding_kind_words(f.kind), f.detail.c_str(),
                       static_cast<unsigned long long>(f.case_index), f.input.c_str(),
                       fuzz_replay(report, module, f.case_index).c_str());
      }
    }
    out += format(">\n      <failure message=\"%s\" type=\"FAIL\">%s</failure>\n    </testcase>\n",
                  xml_text(kinds_found(t.found)).c_str(), xml_text(text).c_str());
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

// The sequence only switches the colour on; whoever writes it has to end it with the reset
// "\x1b[0m", as result_line does. Crashed and Timeout share one colour.
const char* status_colour(CheckStatus status) {
  switch (status) {
    case CheckStatus::Pass: return "\x1b[32m";
    case CheckStatus::Fail: return "\x1b[1;31m";
    case CheckStatus::Missing: return "\x1b[33m";
    case CheckStatus::Skipped: return "\x1b[2m";
    case CheckStatus::Crashed: return "\x1b[1;35m";
    case CheckStatus::Timeout: return "\x1b[1;35m";
  }
  return "";
}

// Without colour the line is the validator's own; the layout below is for the coloured form alone.
std::string result_line(const CheckResult& r, bool colour) {
  if (!colour) return ValidationReport::line(r);
  const std::string word = status_name(r.status);
  // The status column is padded by hand after the reset, since a width on the coloured text would
  // count the escape bytes too. "FAIL" gets 7 - 4 = 3 spaces; a word of seven letters or more gets
  // none, as the min keeps the unsigned subtraction from going below zero.
  return format("%s%s\x1b[0m%*s %-28s %s\n", status_colour(r.status), word.c_str(),
                static_cast<int>(7 - std::min<size_t>(7, word.size())), "", r.name().c_str(), r.detail.c_str());
}

}  // namespace panel::results
