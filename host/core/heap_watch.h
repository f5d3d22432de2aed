// The walks of the process heap and the C runtime's heap after calls into
// modules. The heaps are the process's, not a module's: one watch serves
// every module of a panel, so that the calls of frames since the last walk
// are counted across modules and damage is put to the call after which it
// was found (or the first and last of the frames' calls), each named with
// its module where the watch serves more than one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "probe/guard.h"

namespace panel {

class ModuleLog;

// Which heap is damaged, in words ("the process heap", "the C runtime's
// heap"), or null: the system's walks of both.
const char* heap_damage();
// Whether the words heap_damage gave are the process heap's.
bool is_process_heap(const char* heap);

// Called where a running command finds the process heap damaged: the system
// itself allocates there (a first lock, a file's buffer, a window), so the
// next step of the host may crash anywhere. What happened is written to
// standard error from the stack alone, and the process ends with status 1.
[[noreturn]] void stop_on_damaged_process_heap(const std::string& what);

class HeapWatch {
 public:
  // Whether a walk has found a heap damaged (told once, in a log).
  bool damaged() const { return damaged_; }
  void set_damaged() { damaged_ = true; }

  // Called by the modules it serves as each is loaded and unloaded: with
  // more than one, the frames' calls are named with their module.
  void joined() { ++modules_; }
  void left(const ModuleLog* log);
  // Called for a module whose heap imports go to the page heap
  // (probe/page_heap.h), as it is loaded and unloaded: while one does, each
  // walk also takes what the page heap found, put to the frames' calls.
  void page_heap_joined() { ++page_heaps_; }
  void page_heap_left() { --page_heaps_; }

  // Around the calls of one frame (nested: the outermost counts).
  void begin_frame() { ++depth_; }
  // At the end of the outermost frame: the heaps walked for its calls, as
  // often as a twentieth of the time allows.
  void end_frame();
  bool in_frame() const { return depth_ > 0; }

  // A call of a frame noted for the next walk (its name kept or copied), for
  // the module whose log takes what the walk finds, named module.
  void note(const std::string& what, CallName name, ModuleLog* log, const std::string* module) {
    if (name == CallName::Kept) {
      if (calls_ == 0) first_ = &what;
      last_ = &what;
    } else {
      if (calls_ == 0) first_ = &(first_copy_ = what);
      last_ = &(last_copy_ = what);
    }
    if (calls_ == 0) first_module_ = module;
    last_module_ = module;
    last_log_ = log;
    ++calls_;
  }
  // The heaps walked now for the calls of frames since the last walk; a
  // running command calls it before it reports.
  void check();
  // Called before kept names of calls are freed or changed: the names of the
  // first and last calls of frames since the last walk are copied.
  void copy_names();

 private:
  // A call's name with its module where the watch serves several.
  std::string named(const std::string* what, const std::string* module) const;

  bool damaged_ = false;
  int modules_ = 0;
  int page_heaps_ = 0;
  int depth_ = 0;
  uint64_t next_walk_ = 0;
  size_t calls_ = 0;  // calls in frames since the heaps were last walked
  // The first and last calls of frames since the last walk: a kept name
  // where the call had one, else the copy beside it; and their modules.
  const std::string* first_ = nullptr;
  const std::string* last_ = nullptr;
  std::string first_copy_, last_copy_;
  const std::string* first_module_ = nullptr;
  const std::string* last_module_ = nullptr;
  std::string first_module_copy_, last_module_copy_;
  ModuleLog* last_log_ = nullptr;
};

}  // namespace panel
