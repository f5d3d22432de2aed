#include "scenario/stepper.h"

#include <cmath>

#include "support/format.h"
#include "image/picture_compare.h"
#include "panel/panel_drawing.h"
#include "sim/tokens.h"
#include "support/near_miss.h"

namespace panel::scenario {

namespace {

// "80 BANK", or the number of a token the host does not know.
std::string label(uint32_t token) {
  const sim::Token* row = sim::find_token(token);
  return std::to_string(token) + (row ? std::string(" ") + row->name : "");
}

// The part w x h of a picture from (x, y).
Canvas cut(const Canvas& picture, int x, int y, int w, int h) {
  Canvas out(w, h);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) out.at(px, py) = picture.at(x + px, y + py);
  }
  return out;
}

}  // namespace

std::string describe(const Step& step) {
  char text[160];
  if (step.min == step.max) {
    std::snprintf(text, sizeof text, "token %s equal to %s", label(step.token).c_str(), number_text(step.min).c_str());
  } else if (std::isinf(step.max)) {
    std::snprintf(text, sizeof text, "token %s at least %s", label(step.token).c_str(), number_text(step.min).c_str());
  } else if (std::isinf(step.min)) {
    std::snprintf(text, sizeof text, "token %s at most %s", label(step.token).c_str(), number_text(step.max).c_str());
  } else {
    std::snprintf(text, sizeof text, "token %s within %s to %s", label(step.token).c_str(), number_text(step.min).c_str(),
                  number_text(step.max).c_str());
  }
  return text;
}

Stepper::Stepper(PanelHost& host, Renderer& renderer, Mouse& mouse, const Scenario& scenario, StepperOptions options)
    : host_(host), renderer_(renderer), mouse_(mouse), scenario_(scenario), options_(std::move(options)) {}

Stepper::Tick Stepper::tick() {
  while (!failed_) {
    if (active_) {
      if (frame_ < active_until_) break;
      finish_active();
      continue;
    }
    if (next_ == scenario_.steps.size() || scenario_.steps[next_].frame > frame_) break;
    const Step& step = scenario_.steps[next_++];
    if (!play(step)) return Tick::Failed;
    if (!active_ && options_.after_step) options_.after_step(step);
  }
  if (!options_.flies_on && steps_done() && frame_ >= scenario_.total_frames) return Tick::Ended;
  run_frame();
  if (!failed_ && active_ && active_->action == Action::Expect && !check(*active_)) return Tick::Failed;
  return Tick::Ran;
}

// A step that failed: the flight's result says where and why, and no step plays after it.
bool Stepper::fail(int line, std::string message) {
  failed_ = true;
  active_ = nullptr;
  result_.passed = false;
  result_.failed_line = line;
  result_.message = std::move(message);
  return false;
}

// One frame of flight time through the clock, then the driver's hook.
void Stepper::run_frame() {
  set_since_frame_ = false;
  host_.clock().tick(Clock::kFrameSeconds);  // a held repeating click rings after the frame
  ++frame_;
  if (options_.after_frame) options_.after_frame(frame_);
}

// The installed gauge a click or a picture step names (a bare name or MODULE!Name), or null.
GAUGEHDR* Stepper::installed_gauge(const std::string& name) const { return host_.find_installed(name); }

// "no gauge "NAME" is installed", with the installed one meant by a near miss.
std::string Stepper::no_gauge(const std::string& name) const {
  std::vector<std::string> names;
  for (GAUGEHDR* g : host_.gauges().installed()) {
    if (g->name) names.push_back(g->name);
  }
  return "no gauge \"" + name + "\" is installed" + did_you_mean(name, names);
}

// Plays a step at its frame; a step that lasts (a click held, time passing,
// an expectation held over time) stays active until its last frame has run.
bool Stepper::play(const Step& step) {
  const int line = step.line;
  switch (step.action) {
    case Action::Set:
      set_since_frame_ = true;
      if (step.name.empty()) {
        host_.world().write(step.token, step.value);
        host_.world().publish();
      } else if (!host_.world().set_quantity(step.name, step.value)) {
        return fail(line, "cannot set " + step.name);
      }
      return true;
    case Action::Click: {
      GAUGEHDR* g = installed_gauge(step.gauge);
      if (!g) return fail(line, no_gauge(step.gauge));
      const MouseHit hit = mouse_.press(g, static_cast<int>(std::floor(step.x * g->display_scale_x)),
                                        static_cast<int>(std::floor(step.y * g->display_scale_y)));
      if (!hit.child) {
        mouse_.release();
        if (options_.after_calls) options_.after_calls();
        return fail(line, "no mouse rectangle of \"" + step.gauge + "\" answers at (" + std::to_string(step.x) + ", " +
                              std::to_string(step.y) + ")");
      }
      if (options_.after_calls) options_.after_calls();
      active_ = &step;
      active_until_ = frame_ + frames_for(step.hold);
      return true;
    }
    case Action::Advance:
      if (step.frames > 0) active_ = &step, active_until_ = frame_ + step.frames;
      return true;
    case Action::Png:
      return write_png(step);
    case Action::Fail:
    case Action::Repair:
      set_since_frame_ = true;
      host_.world().set_failure(step.token, step.action == Action::Fail);
      return true;
    case Action::Expect:
      if (!check(step)) return false;
      if (step.frames > 0) {
        active_ = &step;
        active_until_ = frame_ + step.frames;
        return true;
      }
      held(step);
      return true;
  }
  return true;
}

// The end of the step that lasted: a click let go, an expectation held.
void Stepper::finish_active() {
  const Step& step = *active_;
  active_ = nullptr;
  if (step.action == Action::Click) {
    mouse_.release();
    if (options_.after_calls) options_.after_calls();
  }
  if (step.action == Action::Expect) held(step);
  if (options_.after_step) options_.after_step(step);
}

std::string Stepper::condition(const Step& step) const {
  return describe(step) + (step.frames ? " for " + number_text(seconds_for(step.frames)) + " s" : "");
}

// An expect step's condition against the token as it stands; one that does
// not hold fails the flight.
bool Stepper::check(const Step& step) {
  const double v = host_.world().vars().get(step.token);
  if (v >= step.min && v <= step.max) return true;
  char text[96];
  std::snprintf(text, sizeof text, "; at %.2f s it was %s", seconds_for(frame_), number_text(v).c_str());
  result_.expectation_failed = true;
  result_.expectations.push_back({step.line, condition(step), seconds_for(frame_), false, std::string(text + 2)});
  return fail(step.line, "expected " + condition(step) + text);
}

// An expect step that held to its end.
void Stepper::held(const Step& step) {
  result_.expectations.push_back({step.line, condition(step), seconds_for(frame_), true, ""});
  if (options_.log) {
    std::fprintf(options_.log, "%s%.2f s: %s held\n", options_.log_prefix.c_str(), seconds_for(frame_),
                 describe(step).c_str());
  }
}

// The whole panel, or one gauge, as the last frame left it; after a set,
// fail or repair step at this time, as a frame of no time shows it.
bool Stepper::write_png(const Step& step) {
  if (set_since_frame_) {
    host_.clock().tick(0.0);
    set_since_frame_ = false;
  }
  const std::string path = options_.out_dir + "/" + step.file;
  Canvas canvas;
  if (!step.gauge.empty()) {
    GAUGEHDR* g = installed_gauge(step.gauge);
    if (!g) return fail(step.line, no_gauge(step.gauge));
    canvas = renderer_.render(g, renderer_.default_scale(g));
  } else {
    const PanelWindow* main = options_.panel ? options_.panel->main_window() : nullptr;
    if (!main) return fail(step.line, "no panel file to draw the panel from: give panel = \"FILE\"");
    canvas = draw_window(renderer_, host_, *main);
    const auto [x, y, w, h] = installed_extent(host_, *main);
    if (w != canvas.width() || h != canvas.height()) canvas = cut(canvas, x, y, w, h);
  }
  // Compared before it goes to the writer; a comparison past its tolerance
  // fails the flight once the picture is on its way.
  if (options_.log) {
    std::fprintf(options_.log, "%s%.2f s: %s\n", options_.log_prefix.c_str(), seconds_for(frame_), path.c_str());
  }
  std::string failure;
  if (!step.kept.empty()) failure = compare_kept(step, canvas, path);
  // Encoded and written on the writer's thread while the flight goes on; a
  // file that cannot be written fails the flight at this step's line.
  pictures_.write(std::move(canvas), path, step.line);
  result_.files.push_back(path);
  if (!failure.empty()) return fail(step.line, failure);
  return true;
}

// A picture step's picture against its kept one (from the scenario's
// folder), by the rule compare judges by; past the tolerance, the
// difference is written beside the picture and the flight fails here, as an
// expectation that does not hold (the message returned). With update_kept
// the kept one is rewritten instead.
std::string Stepper::compare_kept(const Step& step, const Canvas& canvas, const std::string& path) {
  const bool absolute = step.kept[0] == '/' || step.kept[0] == '\\' || (step.kept.size() > 1 && step.kept[1] == ':');
  PictureResult r{.line = step.line,
                  .kept = scenario_.folder.empty() || absolute ? step.kept : scenario_.folder + "/" + step.kept,
                  .actual = path};
  std::string error;
  if (options_.update_kept) {
    if (!keep_picture(canvas, r.kept, &error)) {
      result_.expectation_failed = true;
      return r.kept + ": cannot keep the picture: " + error;
    }
    r.passed = r.updated = true;
    r.message = "kept anew";
    if (options_.log) std::fprintf(options_.log, "%s  %s: kept anew\n", options_.log_prefix.c_str(), r.kept.c_str());
    result_.pictures.push_back(std::move(r));
    return "";
  }
  Canvas kept;
  if (!read_png_file(r.kept, &kept, &error)) {
    result_.expectation_failed = true;
    return r.kept + ": cannot read the kept picture: " + error + " (fly --update keeps it)";
  }
  const PictureTolerance tolerance{.channel = step.tolerance, .pixels = step.pixels};
  const PictureComparison c = compare_pictures(kept, canvas, tolerance);
  r.passed = c.passed;
  r.message = describe(c, kept, canvas, tolerance);
  if (c.changed > 0) {
    r.difference = difference_path(path);
    pictures_.write(c.difference, r.difference, step.line);
    result_.files.push_back(r.difference);
  }
  if (options_.log) {
    std::fprintf(options_.log, "%s  against %s: %s\n", options_.log_prefix.c_str(), r.kept.c_str(), r.message.c_str());
  }
  const std::string message = r.message;
  const std::string kept_path = r.kept;
  result_.pictures.push_back(std::move(r));
  if (c.passed) return "";
  result_.expectation_failed = true;
  return path + " against " + kept_path + ": " + message + ": past the tolerance";
}

bool Stepper::finish_pictures() {
  for (const PictureWriter::Failure& f : pictures_.finish()) return fail(f.tag, f.path + ": cannot write the file");
  return true;
}

}  // namespace panel::scenario
