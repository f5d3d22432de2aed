/*
 * Carries the talk between the validator and its child processes as plain text. A task becomes one
 * line of space-separated fields that the child decodes again; a record becomes one tab-separated
 * line whose first field names its kind. The child encodes a record and appends it with say_line
 * to the handle from open_result_file, and the reader passes the file's text to decode_records or
 * decode_fuzz_records. Each encode and its decode must agree on field order and count, since a
 * line that does not fit is dropped without a message.
 */
#include "validate/child_protocol.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "support/format.h"

namespace panel {

namespace {

// In the order of ChildRecord::Kind, because decode casts the index found here to the enum. encode
// spells the same words itself, so a new or renamed kind changes both places.
constexpr std::string_view kKindNames[] = {"begin", "load", "row", "start", "result", "hung", "faulted"};

// Keeps free text from adding a field or ending its record early. The change is one way: "a<tab>b"
// is read back as "a b".
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// Gives at least one field, even for empty text, so callers may read f[0] unchecked. Empty fields
// are kept: "3,,5" gives three. The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t at = text.find(by, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// The number must fill the whole field: "12x", an empty field or a value too large for T fails.
// The target may be changed even on failure, as "12x" stores 12 first.
template <typename T>
bool read_number(std::string_view text, T* value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// strtod needs a terminated string, which a view does not promise, hence the copy.
bool read_seconds(std::string_view text, double* value) {
  const std::string copy(text);
  char* end = nullptr;
  *value = std::strtod(copy.c_str(), &end);
  return !copy.empty() && end == copy.c_str() + copy.size();
}

// Tries each listed status against status_name, so the spelling lives in one place. A status
// missing from this list makes its records undecodable.
std::optional<CheckStatus> status_named(std::string_view name) {
  for (CheckStatus s : {CheckStatus::Pass, CheckStatus::Fail, CheckStatus::Missing, CheckStatus::Skipped,
                        CheckStatus::Crashed, CheckStatus::Timeout}) {
    if (name == status_name(s)) return s;
  }
  return std::nullopt;
}

// A fault as fields of a record: "CODE<tab>ADDRESS<tab>MODULE<tab>OFFSET<tab>FUNCTION<tab>OFFSET<tab>FILE<tab>LINE",
// the numbers in hex but the line.
constexpr size_t kFaultFields = 8;
// Writes eight fields with seven tabs between them and none at the end; the caller adds the tab
// before its next field. Addresses and offsets go out as 32 bits, the width read_fault takes back.
std::string fault_fields(const Fault& f) {
  return format("%X\t%X\t", f.code, static_cast<unsigned>(f.address)) + one_line(f.module) +
         format("\t%X\t", static_cast<unsigned>(f.offset)) + one_line(f.function) +
         format("\t%X\t", static_cast<unsigned>(f.function_offset)) + one_line(f.file) + format("\t%u", f.line);
}
// Here at is the index of the fault's first field. The size test comes first because the reads
// after it index up to at + 7. On false the fault may be partly filled, so callers discard the
// record.
bool read_fault(const std::vector<std::string_view>& f, size_t at, Fault* fault) {
  uint32_t address = 0, offset = 0, function_offset = 0;
  if (f.size() < at + kFaultFields || !read_number(f[at], &fault->code, 16) || !read_number(f[at + 1], &address, 16) ||
      !read_number(f[at + 3], &offset, 16) || !read_number(f[at + 5], &function_offset, 16) ||
      !read_number(f[at + 7], &fault->line)) {
    return false;
  }
  fault->address = address;
  fault->module = f[at + 2];
  fault->offset = offset;
  fault->function = f[at + 4];
  fault->function_offset = function_offset;
  fault->file = f[at + 6];
  return true;
}

// Every record of a result file's text, lines that are none left out.
template <typename Record>
std::vector<Record> decode_lines(std::string_view text) {
  std::vector<Record> out;
  // The newline that ends the last record yields one more, empty line; it matches no kind and
  // drops out.
  for (std::string_view line : split(text, '\n')) {
    // With a carriage return left on, a number in the last field would fail to parse and its
    // record would be lost.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto r = Record::decode(line)) out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace

std::pair<size_t, size_t> ChildTask::range(size_t rows) const {
  // Clamping turns the open end SIZE_MAX into the number of rows.
  size_t begin = std::min(first, rows), stop = std::min(end, rows);
  if (parts > 1 && part < parts) {
    // Tested before subtracting, as the unsigned difference would wrap where first lies past the
    // end.
    const size_t n = stop > begin ? stop - begin : 0;
    // Multiplying before dividing makes each share end where the next begins, with no row lost or
    // run twice: 10 rows in 3 parts give [0,3), [3,6) and [6,10).
    const size_t from = begin + n * part / parts, to = begin + n * (part + 1) / parts;
    begin = from, stop = to;
  }
  // Never returns an end before the begin: first 8 and end 5 of 10 rows give the empty range {8,
  // 8}.
  return {begin, std::max(begin, stop)};
}

// "FIRST END PART/PARTS ID,ID,...", END "-" for no end and the ids "*" for all.
std::string ChildTask::encode() const {
  std::string ids;
  // The ids are joined unescaped, so an id must hold neither a comma nor a space.
  for (const std::string& id : only) ids += (ids.empty() ? "" : ",") + id;
  // The second quarter of all rows, with every check, reads "0 - 1/4 *". The string from to_string
  // lives until the whole return expression is done, so its c_str() is valid during the call.
  return format("%u %s %u/%u %s", static_cast<unsigned>(first),
                end == SIZE_MAX ? "-" : std::to_string(end).c_str(), part, parts, ids.empty() ? "*" : ids.c_str());
}

std::optional<ChildTask> ChildTask::decode(std::string_view text) {
  const std::vector<std::string_view> f = split(text, ' ');
  if (f.size() != 4) return std::nullopt;
  ChildTask task;
  const std::vector<std::string_view> share = split(f[2], '/');
  // "-" leaves end at its default, SIZE_MAX. A part not below parts is refused here, since range()
  // would ignore the share and give the child all the rows.
  if (!read_number(f[0], &task.first) || (f[1] != "-" && !read_number(f[1], &task.end)) || share.size() != 2 ||
      !read_number(share[0], &task.part) || !read_number(share[1], &task.parts) || task.parts == 0 ||
      task.part >= task.parts) {
    return std::nullopt;
  }
  if (f[3] != "*") {
    for (std::string_view id : split(f[3], ',')) task.only.emplace_back(id);
  }
  return task;
}

// begin / load STATUS DETAIL / row N ID GAUGE / start N / result N STATUS SECONDS FAULT DETAIL / hung OFFSET CALL /
// faulted OFFSET CALL (FAULT: fault_fields)
std::string ChildRecord::encode() const {
  switch (kind) {
    case Kind::Begin: return "begin\n";
    case Kind::Load: return format("load\t%s\t", status_name(status)) + one_line(detail) + "\n";
    case Kind::Row:
      return format("row\t%u\t%s\t%u\t", unsigned(row), one_line(check).c_str(), unsigned(gauge)) + one_line(detail) +
             "\n";
    case Kind::Start: return format("start\t%u\n", unsigned(row));
    case Kind::Result:
      // The fault's eight fields sit between the seconds and the detail, making 13 in all; decode
      // counts on that number.
      return format("result\t%u\t%s\t%.6f\t", unsigned(row), status_name(status), seconds) + fault_fields(fault) +
             "\t" + one_line(detail) + "\n";
    case Kind::Hung: return format("hung\t%X\t", static_cast<unsigned>(fault.address)) + one_line(detail) + "\n";
    case Kind::Faulted: return format("faulted\t%X\t", static_cast<unsigned>(fault.address)) + one_line(detail) + "\n";
  }
  return {};
}

std::optional<ChildRecord> ChildRecord::decode(std::string_view line) {
  const std::vector<std::string_view> f = split(line, '\t');
  ChildRecord r;
  const auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), f[0]);
  if (kind == std::end(kKindNames)) return std::nullopt;
  r.kind = static_cast<Kind>(kind - std::begin(kKindNames));
  // Sets the record's status from field at, and fails on a missing field or an unknown name.
  auto status = [&](size_t at) {
    const auto s = at < f.size() ? status_named(f[at]) : std::nullopt;
    if (s) r.status = *s;
    return s.has_value();
  };
  switch (r.kind) {
    case Kind::Begin:
      if (f.size() != 1) return std::nullopt;
      return r;
    case Kind::Load:
      if (f.size() != 3 || !status(1)) return std::nullopt;
      r.detail = f[2];
      return r;
    case Kind::Row:
      // encode writes five fields; a row of four, without the detail, is accepted too.
      if ((f.size() != 4 && f.size() != 5) || !read_number(f[1], &r.row) || !read_number(f[3], &r.gauge)) {
        return std::nullopt;
      }
      r.check = f[2];
      if (f.size() == 5) r.detail = f[4];
      return r;
    case Kind::Start:
      if (f.size() != 2 || !read_number(f[1], &r.row)) return std::nullopt;
      return r;
    case Kind::Result:
      // Fields 4 to 11 are the fault, which puts the detail at 12.
      if (f.size() != 5 + kFaultFields || !read_number(f[1], &r.row) || !status(2) || !read_seconds(f[3], &r.seconds) ||
          !read_fault(f, 4, &r.fault)) {
        return std::nullopt;
      }
      r.detail = f[4 + kFaultFields];
      return r;
    case Kind::Hung:
    case Kind::Faulted: {
      // For both kinds the hex field is an offset in the module, carried in fault.address.
      uint32_t offset = 0;
      if (f.size() != 3 || !read_number(f[1], &offset, 16)) return std::nullopt;
      r.fault.address = offset;
      r.detail = f[2];
      return r;
    }
  }
  return std::nullopt;
}

std::vector<ChildRecord> decode_records(std::string_view text) { return decode_lines<ChildRecord>(text); }

// "SEED FIRST END SKIPPED POSITION", the seed in hex, SKIPPED "-" for none
// or the callbacks' indexes joined by commas.
std::string FuzzTask::encode() const {
  std::string list;
  for (size_t t : skipped) list.append(list.empty() ? "" : ",").append(std::to_string(t));
  // The position is the last field and goes out as it is: one that is empty or holds a space makes
  // a task that decode refuses.
  return format("%llX %llu %llu %s %s", static_cast<unsigned long long>(seed), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(end), list.empty() ? "-" : list.c_str(), position.c_str());
}

std::optional<FuzzTask> FuzzTask::decode(std::string_view text) {
  const std::vector<std::string_view> f = split(text, ' ');
  FuzzTask task;
  // An end equal to first is a valid task with no cases.
  if (f.size() != 5 || !read_number(f[0], &task.seed, 16) || !read_number(f[1], &task.first) ||
      !read_number(f[2], &task.end) || task.end < task.first || f[4].empty()) {
    return std::nullopt;
  }
  if (f[3] != "-") {
    for (std::string_view t : split(f[3], ',')) {
      size_t n = 0;
      // One bad index refuses the whole task, so the child does not run a callback it was told to
      // leave out.
      if (!read_number(t, &n)) return std::nullopt;
      task.skipped.push_back(n);
    }
  }
  task.position = f[4];
  return task;
}

namespace {

// In the order of FuzzRecord::Kind, for the same cast from index to enum in decode.
constexpr std::string_view kFuzzKindNames[] = {"load", "target", "finding", "count", "done", "stop", "end"};

}  // namespace

// load STATUS DETAIL / target T NAME / finding CASE T KIND FAULT DETAIL INPUT /
// count T KIND N / done CASE / stop CASE / end CASE
std::string FuzzRecord::encode() const {
  const auto n = [](uint64_t v) { return static_cast<unsigned long long>(v); };
  switch (kind) {
    case Kind::Load: return format("load\t%s\t", status_name(status)) + one_line(detail) + "\n";
    case Kind::Target: return format("target\t%llu\t", n(target)) + one_line(detail) + "\n";
    case Kind::Finding:
      // The finding's kind travels as its number, so parent and child must agree on the order of
      // FindingKind.
      return format("finding\t%llu\t%llu\t%d\t", n(case_index), n(target), static_cast<int>(finding)) +
             fault_fields(fault) + "\t" + one_line(detail) + "\t" + one_line(input) + "\n";
    case Kind::Count:
      return format("count\t%llu\t%d\t%llu\n", n(target), static_cast<int>(finding), n(count));
    case Kind::Done: return format("done\t%llu\n", n(case_index));
    case Kind::Stop: return format("stop\t%llu\n", n(case_index));
    case Kind::End: return format("end\t%llu\n", n(case_index));
  }
  return {};
}

std::optional<FuzzRecord> FuzzRecord::decode(std::string_view line) {
  const std::vector<std::string_view> f = split(line, '\t');
  const auto kind = std::find(std::begin(kFuzzKindNames), std::end(kFuzzKindNames), f[0]);
  if (kind == std::end(kFuzzKindNames)) return std::nullopt;
  FuzzRecord r;
  r.kind = static_cast<Kind>(kind - std::begin(kFuzzKindNames));
  // Checks the range before the cast, so r.finding is not given a number outside the known kinds.
  // Reading into an int lets "-1" parse and then fail the test.
  auto finding = [&](std::string_view text) {
    int k = 0;
    if (!read_number(text, &k) || k < 0 || k >= static_cast<int>(kFindingKinds)) return false;
    r.finding = static_cast<FindingKind>(k);
    return true;
  };
  switch (r.kind) {
    case Kind::Load: {
      const auto s = f.size() == 3 ? status_named(f[1]) : std::nullopt;
      if (!s) return std::nullopt;
      r.status = *s;
      r.detail = f[2];
      return r;
    }
    case Kind::Target:
      if (f.size() != 3 || !read_number(f[1], &r.target)) return std::nullopt;
      r.detail = f[2];
      return r;
    case Kind::Finding:
      // 14 fields: the fault at 4 to 11, the detail at 12, the input at 13.
      if (f.size() != 6 + kFaultFields || !read_number(f[1], &r.case_index) || !read_number(f[2], &r.target) ||
          !finding(f[3]) || !read_fault(f, 4, &r.fault)) {
        return std::nullopt;
      }
      r.detail = f[4 + kFaultFields];
      r.input = f[5 + kFaultFields];
      return r;
    case Kind::Count:
      if (f.size() != 4 || !read_number(f[1], &r.target) || !finding(f[2]) || !read_number(f[3], &r.count)) {
        return std::nullopt;
      }
      return r;
    case Kind::Done:
    case Kind::Stop:
    case Kind::End:
      if (f.size() != 2 || !read_number(f[1], &r.case_index)) return std::nullopt;
      return r;
  }
  return std::nullopt;
}

std::vector<FuzzRecord> decode_fuzz_records(std::string_view text) { return decode_lines<FuzzRecord>(text); }

// Writes straight to the handle with no buffer in the process, so a line already said survives the
// child's sudden end. The line must bring its own newline, as encode's do.
void say_line(void* file, const std::string& line) {
  // WriteFile requires a place for the count when it is given no OVERLAPPED.
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void* open_result_file(const std::string& path) {
  // Sharing for read lets the parent follow the file while the child writes, and sharing for
  // delete lets it be removed while still open. CREATE_ALWAYS empties an existing file, so records
  // of an earlier run do not mix in. The caller owns the handle.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "panelhost validate: cannot write the result file %s (system error %lu)\n", path.c_str(),
                 static_cast<unsigned long>(GetLastError()));
  }
  return file;
}

namespace {

// The exception code becomes the exit code, 0xC0000005 for an access violation, which is how the
// parent can tell a fault from an ordinary end.
LONG WINAPI end_quietly(EXCEPTION_POINTERS* e) {
  TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// The filter holds for the whole process and runs once no handler has taken the exception. A later
// call to SetUnhandledExceptionFilter, by the module too, replaces it.
void end_quietly_on_unheld_faults() { SetUnhandledExceptionFilter(end_quietly); }

[[noreturn]] void end_child_process(int status) {
  // TerminateProcess does not flush stdio, so text still buffered for stdout would be lost without
  // this.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // TerminateProcess is declared as a function that returns; abort keeps the [[noreturn]] promise
  // if it does.
  std::abort();
}

}  // namespace panel
