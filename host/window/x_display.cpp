#include "window/x_display.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/format.h"

namespace panel::window {

namespace {

std::string environment(const char* name) {
  char value[1024];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// A Unix path as this process opens it: through Wine's own translation where
// it has one, else on the drive Wine maps to the root.
std::string windows_path(const std::string& unix_path) {
  using ToDos = wchar_t* (*)(const char*);
  if (auto to_dos = reinterpret_cast<ToDos>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")))) {
    if (wchar_t* w = to_dos(unix_path.c_str())) {
      char path[MAX_PATH];
      const int n = WideCharToMultiByte(CP_ACP, 0, w, -1, path, sizeof path, nullptr, nullptr);
      HeapFree(GetProcessHeap(), 0, w);
      if (n > 0) return path;
    }
  }
  return "Z:" + unix_path;
}

// The inspector's report of `what` ("-root", "-id 0x..."), or "" with the
// reason. Wine starts a Unix program with this process's own standard
// files, not with pipes, and gives no handle to wait on, so the report and
// its exit status come back through files of their own.
std::string inspect(const std::string& what, std::string* why) {
  const std::string report = format("/tmp/panelhost-view-%lu.xwininfo", GetCurrentProcessId());
  const std::string command = "/bin/sh -c \"xwininfo " + what + " >" + report + " 2>&1; echo $? >" + report +
                              ".part && mv " + report + ".part " + report + ".status\"";
  const std::string text_path = windows_path(report), status_path = windows_path(report + ".status");
  DeleteFileA(status_path.c_str());
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string line = command;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    *why = format("cannot run X's window inspector xwininfo (system error %lu)", GetLastError());
    return {};
  }
  // A Unix program has no Windows process, and what Wine leaves in the
  // record for one is not ours: values from its own stack (a thread "handle"
  // 0x4A, a process id 80), which are handles of ours where they happen to
  // match one. They are not closed: closing them closed the call watchdog's
  // wake-up event, which left it waking without end, a processor's third.
  auto read = [](const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  };
  std::string status;
  for (int waited = 0; (status = read(status_path)).empty() && waited < 10000; waited += 10) Sleep(10);
  std::string text = read(text_path);
  DeleteFileA(text_path.c_str());
  DeleteFileA(status_path.c_str());
  if (status.empty()) {
    *why = "X's window inspector xwininfo did not answer within 10 s";
    return {};
  }
  const int code = std::atoi(status.c_str());
  if (code != 0 || text.find("Map State:") == std::string::npos) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (code == 127) *why = "X's window inspector xwininfo is not installed (Debian's x11-utils)";
    else if (text.find("BadWindow") != std::string::npos) *why = "the X server has no such window";
    else *why = text.empty() ? format("xwininfo %s failed (status %d)", what.c_str(), code) : text;
    return {};
  }
  return text;
}

// The number after "KEY:" in the inspector's report; -1 when it has none.
int field(const std::string& text, const char* key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::strlen(key));
}

}  // namespace

std::string display_name() { return environment("DISPLAY"); }

uint32_t x_window_of(void* hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetPropA(static_cast<HWND>(hwnd), "__wine_x11_whole_window")));
}

bool XDisplay::open(std::string* why) {
  const std::string display = display_name();
  if (display.empty()) {
    *why = "no display: DISPLAY is not set (run it on a desktop, or under xvfb-run)";
    return false;
  }
  std::string reason;
  const std::string root = inspect("-root", &reason);
  if (root.empty()) {
    *why = "the X server of DISPLAY=" + display + " cannot be used: " + reason;
    return false;
  }
  screen_width_ = field(root, "Width:");
  screen_height_ = field(root, "Height:");
  return true;
}

bool XDisplay::query(uint32_t id, XWindowSeen* seen, std::string* why) {
  if (id == 0) {
    *why = "Wine made no X window for it";
    return false;
  }
  const std::string text = inspect(format("-id 0x%x", id), why);
  if (text.empty()) return false;
  seen->viewable = text.find("Map State: IsViewable") != std::string::npos;
  seen->x = field(text, "Absolute upper-left X:");
  seen->y = field(text, "Absolute upper-left Y:");
  seen->width = field(text, "Width:");
  seen->height = field(text, "Height:");
  return true;
}

}  // namespace panel::window
