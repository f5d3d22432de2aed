#include "probe/child_runner.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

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

std::string temp_file(const char* kind) {
  static std::atomic<unsigned> counter{0};
  char dir[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, dir);
  char name[MAX_PATH + 64];
  std::snprintf(name, sizeof name, "%.*spanelhost-%lu-%u.%s", static_cast<int>(n < MAX_PATH ? n : 0), dir,
                static_cast<unsigned long>(GetCurrentProcessId()), counter++, kind);
  return name;
}

// The file's contents, at most max bytes from its end; the file is removed.
std::string take_file(const std::string& path, size_t max) {
  std::string out;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    const uint64_t total = static_cast<uint64_t>(size.QuadPart);
    const uint64_t skip = total > max ? total - max : 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(skip);
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    out.resize(static_cast<size_t>(total - skip));
    DWORD got = 0;
    if (!out.empty() && !ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr)) got = 0;
    out.resize(got);
    CloseHandle(h);
  }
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

struct Running {
  size_t index;
  HANDLE process;
  HANDLE job;
  uint64_t started;
  uint64_t deadline;
  std::string result_file, output_file;
};

}  // namespace

std::string own_program_path() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

void run_children(const std::vector<ChildJob>& jobs, unsigned parallel,
                  const std::function<void(size_t, const ChildOutcome&)>& done) {
  if (parallel == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    parallel = std::clamp<unsigned>(info.dwNumberOfProcessors, 1, 8);
  }
  parallel = std::min<unsigned>(parallel, MAXIMUM_WAIT_OBJECTS);
  const std::string program = own_program_path();
  std::vector<Running> running;
  std::map<size_t, ChildOutcome> finished;
  size_t next = 0, delivered = 0;

  auto start = [&](size_t index) {
    const ChildJob& job = jobs[index];
    Running r{index, nullptr, nullptr, GetTickCount64(), 0, temp_file("result"), temp_file("out")};
    r.deadline = r.started + static_cast<uint64_t>((job.time_limit + kGraceSeconds) * 1000.0);
    const std::string& exe = job.program.empty() ? program : job.program;
    std::string command = quote(exe);
    for (const std::string& arg : job.args) command.append(" ").append(quote(arg == "{result}" ? r.result_file : arg));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(r.output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL ok = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                                   job.folder.empty() ? nullptr : job.folder.c_str(), &si, &pi);
    const DWORD error = GetLastError();
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (!ok) {
      ChildOutcome o;
      o.error = "cannot start a child process (system error " + std::to_string(error) + ")";
      DeleteFileA(r.output_file.c_str());
      finished[index] = o;
      return;
    }
    // In its job before it runs, so that all it starts is in there too.
    r.job = contain_process_tree(pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    r.process = pi.hProcess;
    running.push_back(r);
  };

  auto finish = [&](size_t k, bool timed_out) {
    Running r = running[k];
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    ChildOutcome o;
    if (timed_out) {
      if (!r.job || !TerminateJobObject(r.job, 1)) TerminateProcess(r.process, 1);
      WaitForSingleObject(r.process, 5000);
      o.end = ChildOutcome::End::TimedOut;
    } else {
      o.end = ChildOutcome::End::Exited;
    }
    DWORD code = 0;
    GetExitCodeProcess(r.process, &code);
    CloseHandle(r.process);
    if (r.job) CloseHandle(r.job);
    o.exit_code = code;
    o.seconds = static_cast<double>(GetTickCount64() - r.started) / 1000.0;
    o.result = take_file(r.result_file, kMaxOutput);
    o.output = take_file(r.output_file, kMaxOutput);
    finished[r.index] = std::move(o);
  };

  while (delivered < jobs.size()) {
    while (next < jobs.size() && running.size() < parallel) start(next++);
    while (finished.count(delivered)) {
      done(delivered, finished[delivered]);
      finished.erase(delivered++);
    }
    if (running.empty()) continue;
    std::vector<HANDLE> handles;
    uint64_t soonest = UINT64_MAX;
    for (const Running& r : running) {
      handles.push_back(r.process);
      soonest = std::min(soonest, r.deadline);
    }
    const uint64_t now = GetTickCount64();
    const DWORD wait = soonest > now ? static_cast<DWORD>(std::min<uint64_t>(soonest - now, 60000)) : 0;
    const DWORD w = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
    if (w < WAIT_OBJECT_0 + handles.size()) {
      finish(w - WAIT_OBJECT_0, false);
    } else {
      const uint64_t t = GetTickCount64();
      for (size_t k = running.size(); k-- > 0;) {
        if (running[k].deadline <= t) finish(k, true);
      }
    }
  }
}

}  // namespace panel
