// One flight of a scenario, a frame at a time: the steps played at their
// frames, then the world advanced and the gauges' frame run through the one
// clock (core/clock.h). fly's loop and the live window's timer both drive
// it, one tick() per frame, so that every step behaves alike in both.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "image/picture_writer.h"
#include "input/mouse.h"
#include "panel/panel_file.h"
#include "render/render.h"
#include "scenario/scenario.h"

namespace panel::scenario {

// One expect step as it was flown: its line, the condition in words, the
// flight time it was decided at, and whether it held (else why not).
struct ExpectationResult {
  int line = 0;
  std::string condition;
  double seconds = 0;
  bool held = false;
  std::string message;
};

// One picture step compared with its kept picture: the files (the
// difference empty where the pictures are the same), whether it passed and
// the comparison in words; or, with update_kept, the kept picture rewritten.
struct PictureResult {
  int line = 0;
  std::string kept;
  std::string actual;
  std::string difference;
  bool passed = false;
  bool updated = false;
  std::string message;
};

struct FlightResult {
  bool passed = false;   // every expectation held
  bool expectation_failed = false;  // else a step could not be played
  int failed_line = 0;   // the step that did not hold (0: none)
  std::string message;   // why not, or what went wrong
  std::vector<ExpectationResult> expectations;  // in the order flown
  std::vector<std::string> files;               // every file written, in order
  std::vector<PictureResult> pictures;          // every comparison with a kept picture, in order
};

struct StepperOptions {
  std::string out_dir = ".";  // where picture steps write their files
  // Progress lines (pictures written, expectations held), each after the prefix.
  std::FILE* log = nullptr;
  std::string log_prefix = "  ";
  // The panel that pictures of the whole panel are drawn from (its main
  // window, cut to the gauges installed); with none, such a picture is a
  // fault of its step.
  const PanelFile* panel = nullptr;
  // Picture steps with a kept picture rewrite it from what they draw
  // instead of comparing (fly --update).
  bool update_kept = false;
  // After the last step: frames go on for as long as the driver ticks (the
  // live window), else the flight ends at the scenario's length.
  bool flies_on = false;
  // Called after a step has called into the module between frames (a
  // click's press or release), after each frame, and after each step played.
  std::function<void()> after_calls;
  std::function<void(int frame)> after_frame;
  std::function<void(const Step&)> after_step;
};

class Stepper {
 public:
  // The gauges are installed already (scenario/installer.h); the mouse is
  // the driver's, shared with a person's clicks in the live window.
  Stepper(PanelHost& host, Renderer& renderer, Mouse& mouse, const Scenario& scenario, StepperOptions options);

  enum class Tick {
    Ran,     // a frame ran
    Ended,   // the flight is over: no frame ran
    Failed,  // a step failed (result() says which): no frame ran; it plays no step from now on
  };
  // Called once per frame by the driver: every step due at this frame is
  // played, then one frame runs, and an expectation held over time is
  // checked against it.
  Tick tick();

  // Frames run so far.
  int frame() const { return frame_; }
  // Whether a click of the scenario is held down (a person's clicks wait).
  bool holding() const { return active_ && active_->action == Action::Click; }
  // Whether the scenario has played (or given up) every step.
  bool steps_done() const { return failed_ || (!active_ && next_ == scenario_.steps.size()); }

  // Called when the flight is over: waits for the pictures to be written;
  // false, failing the step that made it, for one that could not be.
  bool finish_pictures();

  FlightResult& result() { return result_; }

 private:
  bool fail(int line, std::string message);
  bool play(const Step& step);
  void finish_active();
  std::string condition(const Step& step) const;
  bool check(const Step& step);
  void held(const Step& step);
  void run_frame();
  bool write_png(const Step& step);
  std::string compare_kept(const Step& step, const Canvas& canvas, const std::string& path);
  GAUGEHDR* installed_gauge(const std::string& name) const;
  std::string no_gauge(const std::string& name) const;

  PanelHost& host_;
  Renderer& renderer_;
  Mouse& mouse_;
  const Scenario& scenario_;
  StepperOptions options_;
  FlightResult result_;
  size_t next_ = 0;                 // the next step to play
  const Step* active_ = nullptr;    // a step that lasts: a click held, time passing, an expectation held
  int active_until_ = 0;            // the frame it ends at
  int frame_ = 0;
  bool failed_ = false;
  bool set_since_frame_ = false;    // a set, fail or repair step since the last frame ran
  PictureWriter pictures_;          // last: every picture is written before the rest goes
};

// The condition of an expect step in words: "token 80 BANK within 20 to 23".
std::string describe(const Step& step);

}  // namespace panel::scenario
