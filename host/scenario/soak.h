// A soak: the whole panel flown for a long time under seeded random input
// (clicks and holds on the gauges' mouse rectangles as a user makes them,
// the pointer resting for tooltips, failures set and cleared, the pilot's
// controls and the aircraft's state written from outside; now and then a
// long quiet stretch with none, where drift shows), checked after
// every frame: every token within its row's range, every value the
// module's callbacks gave its elements a number and every icon one of its
// images, a roll knob controller within its states and commands (one a
// module's manifest tells of; none is watched otherwise), every
// log and buffer of the host within its bound, no fault; and the process's
// memory sampled after a warm-up and at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "probe/call_costs.h"
#include "probe/process_memory.h"

namespace panel::scenario {

// A roll knob controller as a module's manifest tells of it: the event its
// commands go with and the commands it may send at L and at R (centred,
// the centre action's 0 alone).
struct RollKnob {
  uint32_t command_event = 0;
  std::vector<int32_t> left, right;
};

// What the host sees of a gauge's roll knob controller: the knob's picture
// (the gauge's icon of three images: 0 turned to L, 1 centred, 2 turned to
// R) and the roll commands the module sends, each one of its side's, one
// other than 0 only while the autopilot is on.
class RollKnobWatch {
 public:
  // Watches nothing where the gauge is null or has no icon of three images.
  RollKnobWatch(const GAUGEHDR* gauge, RollKnob knob);
  bool watching() const { return knob_ != nullptr; }

  // After a frame, with the events sent since the last look and the
  // autopilot's state as the frame's update read it: empty while the
  // controller is within its states, else what is not.
  std::string check(const std::vector<KeyEvent>& events, double autopilot_engaged);

  // The knob's position as its picture shows it, -1 where none is watched.
  int knob() const;
  // Each command sent, with how often.
  const std::map<int32_t, int64_t>& commands() const { return commands_; }

 private:
  const ELEMENT_ICON* knob_ = nullptr;
  RollKnob expected_;
  std::map<int32_t, int64_t> commands_;
};

// What is wrong with what a gauge's elements were given by their last
// update: a needle's, slider's, moving image's or sprite's value that is not
// a finite number (unless a source holds a value that is no ordinary input,
// passed through), an icon's image that is not one of its own (or -1, none).
// Empty when nothing is.
std::string element_problem(const GAUGEHDR* gauge);

// A buffer of the host that must keep within a bound, and the most it held.
struct BufferSize {
  const char* name;
  size_t most = 0;
  size_t bound = 0;
};

// The private bytes a soak may gain after its warm-up: what the allocator
// keeps for itself and the system's pages moving about, not a buffer that grows.
inline constexpr uint64_t kSoakMemoryTolerance = 4u << 20;

// After the warm-up, the private bytes are read around each call into the
// module in one frame of this many, to name the call that grows them.
inline constexpr int64_t kMemoryReadEvery = 16;

// The same seed and the same number of frames give the same input, frame
// by frame (the length of a quiet stretch depends on the run's).
struct SoakOptions {
  uint64_t seed = 1;
  int64_t frames = 100000;
  // A picture of the panel's main window, and of each pop-up window that
  // stands open, after the first frame, every this many frames and after
  // the last; 0: none.
  int64_t draw_every = 1000;
  // The windows drawn; null: none.
  const PanelFile* panel = nullptr;
  // The roll knobs watched, each on its gauge (installed), named in what is
  // told (MODULE!Gauge); none: nothing of one is checked or counted.
  struct WatchedKnob {
    GAUGEHDR* gauge = nullptr;
    std::string name;
    RollKnob knob;
  };
  std::vector<WatchedKnob> roll_knobs;
  // A line every tenth of the run; null: none.
  std::FILE* progress = nullptr;
};

struct SoakResult {
  bool passed = true;
  int64_t frames = 0;    // frames run: all, or up to the one that failed
  std::string failure;   // what was out of range or broke, at that frame

  // The random input made.
  int64_t clicks = 0, holds = 0, misses = 0, hovers = 0;
  int64_t failures_set = 0, failures_cleared = 0, controls = 0, state_writes = 0;
  int64_t pictures = 0;
  // Stretches of no input at all, and the frames they took.
  int64_t quiet_stretches = 0, quiet_frames = 0;
  // Of each roll knob watched: frames with the knob at L, centred, at R, and
  // each command sent with how often.
  struct KnobFigures {
    std::string name;
    int64_t frames[3] = {0, 0, 0};
    std::map<int32_t, int64_t> commands;
  };
  std::vector<KnobFigures> roll_knobs;

  std::vector<BufferSize> buffers;

  // Memory: after the warm-up (the first tenth of the frames, at least
  // 10000) and at the end; judged in a run of 20000 frames or more.
  bool memory_judged = false;
  int64_t warm_up_frames = 0;
  ProcessMemory after_warm_up, at_end;
  // The host's operator new calls per frame after the warm-up.
  double allocations_per_frame = 0;
  // The call into the module whose calls added the most private bytes in the
  // frames after the warm-up where the bytes were read around each call (one
  // in kMemoryReadEvery); calls 0 where none added any.
  CallCost grew_memory;

  // The calls into the module, after the first second, that took more than
  // a tenth of the frame (kSlowCallSeconds), slowest first.
  std::vector<CallCost> slow_calls;

  // Seconds of the soak's frames, whole (the input, the checks and the
  // pictures with them), and of their ticks alone: the same frames with no
  // input and no checks.
  double seconds = 0;
  double tick_seconds = 0;
};

// The seed of flight `flight` (1 to N) of a soak of `seed` flown as N
// flights, each from the panel's start: the seed itself for the first (a
// soak of one flight is the seed's), for each other one drawn from the two
// alone, so that a flight draws the same input on any machine.
uint64_t flight_seed(uint64_t seed, unsigned flight);

// Bytes in words: "54.14 MiB".
std::string mib_text(uint64_t bytes);

// Flies the installed gauges of the host (the panel's, installed already)
// for options.frames frames of 1/18 s. Stops at the first frame whose checks
// fail, with what failed.
SoakResult soak(PanelHost& host, const SoakOptions& options);

}  // namespace panel::scenario
