// The validator's and the fuzz's results as programs and CI systems read
// them: one JSON document (its schema in host/cli/schemas/), JUnit XML, and
// the text lines with their status words in colour where asked.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "validate/fuzz.h"
#include "validate/validator.h"

namespace panel::results {

// A fault as JSON: its code and address, and where it struck in the
// developer's terms, each a field of its own (module and offset, function
// and offset in it, file and line; null where not known).
nlohmann::ordered_json fault_json(const Fault& fault);
// The report as JSON: the module, whether it passed, the counts by status
// and one object per check (id, gauge, status, message, seconds, fault).
nlohmann::ordered_json validation_json(const ValidationReport& report, const std::string& module);
// The report as JUnit XML: one test suite for the module, one test case per
// check; FAIL a failure, CRASHED and TIMEOUT errors, MISSING and SKIPPED skipped.
std::string validation_junit(const ValidationReport& report, const std::string& module);
// The fuzz's report: the command that replays the run (or one of its
// cases), the findings (what each callback was given, how to replay it) and
// the cases per callback, as text, JSON (one object: module, seed, counts,
// callbacks, findings) and JUnit XML (one test case per callback).
std::string fuzz_replay(const FuzzReport& report, const std::string& module, std::optional<uint64_t> one_case = {});
// quiet: the table lists only the callbacks with findings.
std::string fuzz_text(const FuzzReport& report, const std::string& module, bool quiet = false);
nlohmann::ordered_json fuzz_json(const FuzzReport& report, const std::string& module);
std::string fuzz_junit(const FuzzReport& report, const std::string& module);
// One line of the text report, its status word in colour where colour is true.
std::string result_line(const CheckResult& result, bool colour);
// The status word's ANSI colour sequence ("" for none).
const char* status_colour(CheckStatus status);

}  // namespace panel::results
