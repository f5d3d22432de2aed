#include "probe/child_runner.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>

#include "support/paths.h"

namespace panel {

namespace {

// A child's output beyond this is cut from the front: the end says most.
constexpr size_t kMaxOutput = 64 * 1024;
// Past its own time limit a child gets this long to report its time-out
// itself before it is ended from here.
constexpr double kGraceSeconds = 2.0;

std::string quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Creates a file of this run's own in the temporary folder, new and empty,
// and gives its path and an open handle (inheritable where asked). A name
// that is taken (the file of an earlier run that had this process id and
// ended before it could remove its files) is passed over: whatever such a
// file holds must never be read as a child's.
HANDLE create_temp_file(const char* kind, bool inherit, unsigned* counter, std::string* path) {
  char dir[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, dir);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, inherit};
  for (int tries = 0; tries < 10000; ++tries) {
    char name[MAX_PATH + 64];
    std::snprintf(name, sizeof name, "%.*spanelhost-%lu-%u.%s", static_cast<int>(n < MAX_PATH ? n : 0), dir,
                  static_cast<unsigned long>(GetCurrentProcessId()), (*counter)++, kind);
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *path = name;
      return h;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) break;
  }
  path->clear();
  return INVALID_HANDLE_VALUE;
}

// Called once per process, before its first pool makes files: the files of
// runs that ended before they could remove theirs (killed, or cut short by
// a time limit), a day old or more, are removed from the temporary folder.
void remove_stale_temp_files() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, dir);
  if (n == 0 || n >= MAX_PATH) return;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(dir, n) + "panelhost-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  constexpr uint64_t kDay = 24ull * 3600 * 10000000;  // in the file times' 100 ns
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Written less than a day before now, or since now was read (a running
    // child's file, written by another process a moment ago): kept.
    if (ticks(found.ftLastWriteTime) + kDay > ticks(now_time)) continue;
    DeleteFileA((std::string(dir, n) + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// What the file holds from byte `from` on, at most max bytes of it (the
// last); empty where it cannot be opened.
std::string read_from(const std::string& path, uint64_t from, size_t max) {
  std::string out;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  LARGE_INTEGER size{};
  GetFileSizeEx(h, &size);
  const uint64_t total = static_cast<uint64_t>(size.QuadPart);
  const uint64_t start = std::max<uint64_t>(from, total > max ? total - max : 0);
  if (total > start) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(start);
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    out.resize(static_cast<size_t>(total - start));
    DWORD got = 0;
    if (!ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr)) got = 0;
    out.resize(got);
  }
  CloseHandle(h);
  return out;
}

// The file's contents, at most max bytes from its end; the file is removed.
std::string take_file(const std::string& path, size_t max) {
  std::string out = read_from(path, 0, max);
  DeleteFileA(path.c_str());
  return out;
}

// A job object that holds a child and every process it starts: ending the
// job ends them all, and so does closing its last handle, so that nothing a
// child left running (a child of its own stuck in a module's entry point)
// outlives it. Null where the system will not put the child in a job.
HANDLE contain_process_tree(HANDLE process) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, process)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The command line of a child: the program and its arguments, quoted, the
// result file in place of "{result}".
std::string command_line(const std::string& exe, const std::vector<std::string>& args, const std::string& result_file) {
  std::string command = quote(exe);
  for (const std::string& arg : args) command.append(" ").append(quote(arg == "{result}" ? result_file : arg));
  return command;
}

// The files of a child about to start: the new, empty file it writes its
// result into, and the handles it inherits as its standard input (nothing)
// and output (a new file). error: why they could not all be made, or 0.
struct ChildFiles {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  std::string result_file, output_file;
  DWORD error = 0;
  explicit ChildFiles(unsigned* counter) {
    auto made = [&](HANDLE h) {
      if (h == INVALID_HANDLE_VALUE) error = std::max<DWORD>(GetLastError(), ERROR_CANNOT_MAKE);
      return h != INVALID_HANDLE_VALUE;
    };
    HANDLE result = create_temp_file("result", false, counter, &result_file);
    if (!made(result)) return;
    CloseHandle(result);
    out = create_temp_file("out", true, counter, &output_file);
    if (!made(out)) return;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    made(in);
  }
  // Once the child holds its own copies.
  void close_handles() {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    out = in = INVALID_HANDLE_VALUE;
  }
  ~ChildFiles() { close_handles(); }
};

// Whole lines the file holds past *offset, which moves past them.
std::string new_lines(const std::string& path, uint64_t* offset) {
  std::string out = read_from(path, *offset, SIZE_MAX);
  out.resize(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
  *offset += out.size();
  return out;
}

// The processors this process may run on (a job pinned to two of a
// machine's many has two), at most 8.
unsigned processors() {
  DWORD_PTR mine = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system) && mine) {
    return std::clamp<unsigned>(static_cast<unsigned>(std::popcount(static_cast<uint32_t>(mine))), 1, 8);
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::clamp<unsigned>(info.dwNumberOfProcessors, 1, 8);
}

// How often the pool looks into the result files of running children when
// someone follows their progress.
constexpr DWORD kPollMilliseconds = 50;

}  // namespace

struct ChildPool::Running {
  size_t id;
  HANDLE process;
  HANDLE job;
  uint64_t started;
  uint64_t deadline;
  uint64_t limit_ms;
  std::string result_file, output_file;
  uint64_t result_read = 0;  // bytes of the result file already given as progress
};

ChildPool::ChildPool(unsigned parallel)
    : parallel_(std::min<unsigned>(parallel ? parallel : processors(), MAXIMUM_WAIT_OBJECTS)),
      program_(support::program_path()) {
  remove_stale_temp_files();
}

ChildPool::~ChildPool() {
  for (Running* r : running_) {
    if (!r->job || !TerminateJobObject(r->job, 1)) TerminateProcess(r->process, 1);
    WaitForSingleObject(r->process, 5000);
    CloseHandle(r->process);
    if (r->job) CloseHandle(r->job);
    DeleteFileA(r->result_file.c_str());
    DeleteFileA(r->output_file.c_str());
    delete r;
  }
}

size_t ChildPool::add(ChildJob job) {
  queued_.emplace_back(added_, std::move(job));
  start_queued();
  return added_++;
}

// Starts queued jobs while there is room; one that cannot start is told at the next wait.
void ChildPool::start_queued() {
  while (!queued_.empty() && running_.size() < parallel_) {
    auto [id, job] = std::move(queued_.front());
    queued_.pop_front();
    const uint64_t limit_ms = static_cast<uint64_t>((job.time_limit + kGraceSeconds) * 1000.0);
    ChildFiles files(&files_named_);
    auto* r = new Running{id, nullptr, nullptr, GetTickCount64(), 0, limit_ms, files.result_file, files.output_file};
    r->deadline = r->started + limit_ms + static_cast<uint64_t>(std::max(job.start_seconds, 0.0) * 1000.0);
    const std::string& exe = job.program.empty() ? program_ : job.program;
    std::string command = command_line(exe, job.args, r->result_file);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = files.in;
    si.hStdOutput = files.out;
    si.hStdError = files.out;
    PROCESS_INFORMATION pi{};
    const bool made = files.error == 0;
    // Without a console of its own (its output goes to its file): a child
    // given one has the system start a console host beside it, a process
    // more for each child.
    const BOOL ok = made && CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                           DETACHED_PROCESS | CREATE_SUSPENDED, nullptr,
                                           job.folder.empty() ? nullptr : job.folder.c_str(), &si, &pi);
    const DWORD error = made ? GetLastError() : files.error;
    files.close_handles();
    if (!ok) {
      ChildOutcome o;
      o.error = std::string(made ? "cannot start a child process" : "cannot make a child's files in the temporary folder") +
                " (system error " + std::to_string(error) + ")";
      if (!r->result_file.empty()) DeleteFileA(r->result_file.c_str());
      if (!r->output_file.empty()) DeleteFileA(r->output_file.c_str());
      not_started_.emplace_back(id, std::move(o));
      delete r;
      continue;
    }
    // In its job before it runs, so that all it starts is in there too.
    r->job = contain_process_tree(pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    r->process = pi.hProcess;
    running_.push_back(r);
  }
}

// The child at k has ended (or is ended here, past its time): its outcome to ended.
void ChildPool::finish(size_t k, bool timed_out, const Ended& ended) {
  Running* r = running_[k];
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(k));
  ChildOutcome o;
  o.end = timed_out ? ChildOutcome::End::TimedOut : ChildOutcome::End::Exited;
  if (timed_out) {
    if (!r->job || !TerminateJobObject(r->job, 1)) TerminateProcess(r->process, 1);
    WaitForSingleObject(r->process, 5000);
  }
  DWORD code = 0;
  GetExitCodeProcess(r->process, &code);
  CloseHandle(r->process);
  if (r->job) CloseHandle(r->job);
  o.exit_code = code;
  o.seconds = static_cast<double>(GetTickCount64() - r->started) / 1000.0;
  o.result = take_file(r->result_file, SIZE_MAX);
  o.output = take_file(r->output_file, kMaxOutput);
  const size_t id = r->id;
  delete r;
  start_queued();
  ended(id, o);
}

// Each running child's new result lines to progress; each that said
// something has its time limit again.
void ChildPool::poll(const Progress& progress) {
  for (Running* r : running_) {
    const std::string lines = new_lines(r->result_file, &r->result_read);
    if (lines.empty()) continue;
    r->deadline = GetTickCount64() + r->limit_ms;
    progress(r->id, lines);
  }
}

bool ChildPool::next(const Ended& ended, const Progress& progress) {
  if (!not_started_.empty()) {
    auto [id, o] = std::move(not_started_.front());
    not_started_.erase(not_started_.begin());
    ended(id, o);
    return true;
  }
  if (running_.empty()) return false;
  for (;;) {
    std::vector<HANDLE> handles;
    uint64_t soonest = UINT64_MAX;
    for (const Running* r : running_) {
      handles.push_back(r->process);
      soonest = std::min(soonest, r->deadline);
    }
    const uint64_t now = GetTickCount64();
    DWORD wait = soonest > now ? static_cast<DWORD>(std::min<uint64_t>(soonest - now, 60000)) : 0;
    if (progress) wait = std::min(wait, kPollMilliseconds);
    const DWORD w = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
    if (progress) poll(progress);
    if (w < WAIT_OBJECT_0 + handles.size()) {
      finish(w - WAIT_OBJECT_0, false, ended);
      return true;
    }
    const uint64_t t = GetTickCount64();
    for (size_t k = 0; k < running_.size(); ++k) {
      if (running_[k]->deadline <= t) {
        finish(k, true, ended);
        return true;
      }
    }
  }
}

void run_children(const std::vector<ChildJob>& jobs, unsigned parallel,
                  const std::function<void(size_t, const ChildOutcome&)>& done) {
  ChildPool pool(parallel);
  for (const ChildJob& job : jobs) pool.add(job);
  std::map<size_t, ChildOutcome> finished;
  size_t delivered = 0;
  while (pool.next([&](size_t id, const ChildOutcome& o) { finished[id] = o; })) {
    for (auto at = finished.find(delivered); at != finished.end(); at = finished.find(delivered)) {
      done(delivered++, at->second);
      finished.erase(at);
    }
  }
}

}  // namespace panel
