/*
 * Plays a scenario against the host and writes what it produces. Flight installs the gauges, then
 * runs the clock frame by frame up to each step's frame and plays the step; every frame run may
 * also sample the recorded tokens. Pictures are queued during the flight, while the csv file and
 * the plots are written from the samples after the last frame. The first failure ends the run, and
 * its line and message go back in the result.
 */
#include "scenario/player.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "image/picture_writer.h"
#include "input/mouse.h"
#include "panel/panel_drawing.h"
#include "render/render.h"
#include "scenario/plot.h"
#include "sim/flight_model.h"
#include "sim/tokens.h"
#include "core/format.h"

namespace panel::scenario {

namespace {

std::string token_label(uint32_t token) {
  const sim::Token* row = sim::find_token(token);
  return row ? std::string(row->name) + " (" + std::to_string(token) + "), " + row->unit
             : "token " + std::to_string(token);
}

// "80 BANK", or the number of a token the host does not know.
std::string label(uint32_t token) {
  const sim::Token* row = sim::find_token(token);
  return std::to_string(token) + (row ? std::string(" ") + row->name : "");
}

// The order of the tests matters: equal bounds come first, then an open upper or lower end, and a
// range with two finite, different ends is left for last. A minimum of 5 with an infinite maximum
// reads "at least 5".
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

// The part w x h of a picture from (x, y).
Canvas cut(const Canvas& picture, int x, int y, int w, int h) {
  Canvas out(w, h);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) out.at(px, py) = picture.at(x + px, y + py);
  }
  return out;
}

// One object flies one scenario once: run() does not reset the frame count, the samples or the
// result. It holds references to the host and the scenario, so both must outlive it.
class Flight {
 public:
  Flight(PanelHost& host, const Scenario& scenario, std::string out_dir, std::FILE* log, const PanelFile* panel)
      : host_(host), scenario_(scenario), out_(std::move(out_dir)), log_(log), panel_(panel), renderer_(host),
        mouse_(host) {}

  FlightResult run() {
    if (!install()) return result_;
    // Steps are played in list order. One whose frame has already passed, because a held click, an
    // advance or an expectation ran frames, is played at once: a step for frame 10 after an
    // advance that ended at 18 plays at 18.
    for (const Step& step : scenario_.steps) {
      while (frame_ < step.frame) run_frame();
      // A failed step returns before write_record, so no csv file or plot is written for that
      // flight.
      if (!play(step)) return result_;
    }
    while (frame_ < scenario_.total_frames) run_frame();
    if (!write_record()) return result_;
    // The pictures were written while the flight went on.
    for (const PictureWriter::Failure& f : pictures_.finish()) {
      fail(f.tag, f.path + ": cannot write the file");
      return result_;
    }
    result_.passed = true;
    return result_;
  }

 private:
  bool fail(int line, std::string message) {
    result_.passed = false;
    result_.failed_line = line;
    result_.message = std::move(message);
    return false;
  }

  // Every gauge the scenario names (or the module has), at its size on the
  // panel (else its design width).
  bool install() {
    std::vector<GAUGEHDR*> gauges;
    if (scenario_.gauges.empty()) {
      for (size_t i = 0; i < GAUGE_COUNT; ++i) {
        if (GAUGEHDR* g = host_.module().gauge(i)) gauges.push_back(g);
      }
    }
    for (const std::string& name : scenario_.gauges) {
      GAUGEHDR* g = host_.module().find_gauge(name);
      // All names are looked up before the first install, so an unknown name fails with no gauge
      // installed by this flight.
      if (!g) return fail(scenario_.gauges_line, "the module has no gauge \"" + name + "\"");
      gauges.push_back(g);
    }
    if (host_.module().find_gauge("FlightMap")) sim::load_sample_flight(host_.world().gps());
    for (GAUGEHDR* g : gauges) {
      const double on_panel = panel_ ? install_scale(*panel_, g) : 0.0;
      // Zero stands for no panel file; any panel scale that is not above zero falls back to the
      // default scale too.
      if (!host_.gauges().install(g, static_cast<float>(on_panel > 0 ? on_panel : renderer_.default_scale(g)))) {
        return fail(0, std::string("cannot install \"") + g->name + "\"");
      }
    }
    return true;
  }

  void run_frame() {
    // Cleared because the frame about to run takes in whatever was set before it, so a picture
    // after it needs no extra tick.
    set_since_frame_ = false;
    host_.clock().tick(Clock::kFrameSeconds);  // a held repeating click rings after the frame
    ++frame_;
    // Counted after the frame has run: with record_every 3, rows come from frames 3, 6 and 9, and
    // the state before the first frame is not recorded. record_every must not be 0.
    if (frame_ % scenario_.record_every == 0) record_row();
  }

  // Adds one time and one value for each recorded token, which keeps every rows_ list as long as
  // times_; write_record reads them by the same index. That needs each token to be listed once in
  // the record.
  void record_row() {
    if (scenario_.record.empty()) return;
    times_.push_back(seconds_for(frame_));
    for (uint32_t t : scenario_.record) {
      rows_[t].push_back(host_.world().vars().get(t));
      // Stored under the gated token, not under the signal's own number, so write_record can find
      // it from the plotted token. Both are sampled together and so match entry for entry.
      if (const uint32_t s = signal_token(t)) signals_[t].push_back(host_.world().vars().get(s));
    }
  }

  // The name must match exactly; null where no installed gauge has it.
  GAUGEHDR* installed_gauge(const std::string& name) {
    for (GAUGEHDR* g : host_.gauges().installed()) {
      if (g->name && name == g->name) return g;
    }
    return nullptr;
  }

  // Plays one step and returns false only through fail(). Click, advance and expect steps can run
  // frames themselves, and so move frame_ on beyond the step's own frame.
  bool play(const Step& step) {
    const int line = step.line;
    switch (step.action) {
      case Action::Set:
        set_since_frame_ = true;
        // A step without a name addresses a token by number, and its write is followed by a
        // publish; a named one goes through set_quantity, which can refuse it.
        if (step.name.empty()) {
          host_.world().write(step.token, step.value);
          host_.world().publish();
        } else if (!host_.world().set_quantity(step.name, step.value)) {
          return fail(line, "cannot set " + step.name);
        }
        return true;
      case Action::Click: {
        GAUGEHDR* g = installed_gauge(step.gauge);
        if (!g) return fail(line, "no gauge \"" + step.gauge + "\" is installed");
        // Step positions are in design pixels and are scaled to displayed ones: 10.5 at scale 1.5
        // is 15.75, so column 15. Rounding down, not toward zero, keeps -0.4 at -1, outside the
        // gauge, where a plain cast would give column 0.
        const MouseHit hit = mouse_.press(g, static_cast<int>(std::floor(step.x * g->display_scale_x)),
                                          static_cast<int>(std::floor(step.y * g->display_scale_y)));
        if (!hit.child) {
          // The press is ended on this path as well, so each press has its release.
          mouse_.release();
          return fail(line, "no mouse rectangle of \"" + step.gauge + "\" answers at (" + std::to_string(step.x) +
                                ", " + std::to_string(step.y) + ")");
        }
        // The button stays down while these frames run, which lets a repeating click ring; they
        // are recorded like other frames.
        const int until = frame_ + frames_for(step.hold);
        while (frame_ < until) run_frame();
        mouse_.release();
        return true;
      }
      case Action::Advance:
        for (int i = 0; i < step.frames; ++i) run_frame();
        return true;
      case Action::Png:
        return write_png(step);
      case Action::Fail:
      case Action::Repair:
        set_since_frame_ = true;
        host_.world().set_failure(step.token, step.action == Action::Fail);
        return true;
      case Action::Expect: {
        const std::string condition =
            describe(step) + (step.frames ? " for " + number_text(seconds_for(step.frames)) + " s" : "");
        // Tested once before any frame and again after each one, so a step of 3 frames makes 4
        // tests, and a value that strays for a single frame fails it.
        auto check = [&] {
          const double v = host_.world().vars().get(step.token);
          // A NaN fails both comparisons and is therefore reported as a failure.
          if (v >= step.min && v <= step.max) return true;
          char text[96];
          std::snprintf(text, sizeof text, "; at %.2f s it was %s", seconds_for(frame_), number_text(v).c_str());
          result_.expectation_failed = true;
          // Skipping two characters drops the leading "; ", which is needed only where the text
          // follows the condition in the message.
          result_.expectations.push_back({line, condition, seconds_for(frame_), false, std::string(text + 2)});
          return fail(line, "expected " + condition + text);
        };
        if (!check()) return false;
        for (int i = 0; i < step.frames; ++i) {
          run_frame();
          if (!check()) return false;
        }
        result_.expectations.push_back({line, condition, seconds_for(frame_), true, ""});
        if (log_) std::fprintf(log_, "  %.2f s: %s held\n", seconds_for(frame_), describe(step).c_str());
        return true;
      }
    }
    return true;
  }

  // The whole panel, or one gauge, as the last frame left it; after a set,
  // fail or repair step at this time, as a frame of no time shows it.
  bool write_png(const Step& step) {
    if (set_since_frame_) {
      // Ticks the clock directly, not through run_frame, so frame_ stays as it is and taking a
      // picture adds no row to the record.
      host_.clock().tick(0.0);
      set_since_frame_ = false;
    }
    const std::string path = out_ + "/" + step.file;
    Canvas canvas;
    if (!step.gauge.empty()) {
      GAUGEHDR* g = installed_gauge(step.gauge);
      if (!g) return fail(step.line, "no gauge \"" + step.gauge + "\" is installed");
      // A single gauge is drawn at its default scale, even if it was installed at the panel's
      // scale.
      canvas = renderer_.render(g, renderer_.default_scale(g));
    } else {
      const PanelWindow* main = panel_ ? panel_->main_window() : nullptr;
      if (!main) return fail(step.line, "no panel file to draw the panel from: give panel = \"FILE\"");
      canvas = draw_window(renderer_, host_, *main);
      const auto [x, y, w, h] = installed_extent(host_, *main);
      // Trimmed to the part the installed gauges take up, unless that part is already the size of
      // the whole window.
      if (w != canvas.width() || h != canvas.height()) canvas = cut(canvas, x, y, w, h);
    }
    // Encoded and written on the writer's thread while the flight goes on; a
    // file that cannot be written fails the flight at this step's line.
    pictures_.write(std::move(canvas), path, step.line);
    // Listed once queued; whether the write worked is known only when run() calls finish().
    result_.files.push_back(path);
    if (log_) std::fprintf(log_, "  %.2f s: %s\n", seconds_for(frame_), path.c_str());
    return true;
  }

  bool write_record() {
    if (!scenario_.csv.empty()) {
      const std::string path = out_ + "/" + scenario_.csv;
      // Binary mode keeps each line end a single newline on Windows.
      std::ofstream csv(path, std::ios::binary);
      csv << "time_s";
      // Each column named by the token's name and number: ALTITUDE_74.
      for (uint32_t t : scenario_.record) {
        const sim::Token* row = sim::find_token(t);
        csv << "," << (row ? row->name : "token") << "_" << t;
      }
      csv << "\n";
      char cell[40];
      for (size_t i = 0; i < times_.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%.4f", times_[i]);
        csv << cell;
        for (uint32_t t : scenario_.record) {
          // The shortest text that reads back as the same double.
          const auto [end, error] = std::to_chars(cell, cell + sizeof cell, rows_[t][i]);
          // to_chars writes no terminating zero, so the text is built from its two ends. The
          // buffer still holding the time is simply overwritten.
          csv << ',' << (error == std::errc() ? std::string(cell, end) : std::string("nan"));
        }
        csv << "\n";
      }
      // Stream errors stick, so this one test after the flush also catches a file that did not
      // open or an earlier write that failed.
      if (!csv.flush()) return fail(0, path + ": cannot write the file");
      result_.files.push_back(path);
      if (log_) std::fprintf(log_, "  %s: %u rows\n", path.c_str(), static_cast<unsigned>(times_.size()));
    }
    for (const Plot& plot : scenario_.plots) {
      std::vector<Series> series;
      for (uint32_t t : plot.tokens) {
        const auto signal = signals_.find(t);
        // A token with a recorded signal is plotted with gaps made from that signal, others as
        // sampled. The samples exist only for tokens in the scenario's record; any other token
        // gives an empty series here.
        series.push_back({token_label(t), signal == signals_.end() ? rows_[t] : with_gaps(rows_[t], signal->second)});
      }
      const std::string path = out_ + "/" + plot.file;
      // The plot's own title comes first, then the scenario's, then the file name, so the title
      // falls back to something that tells plots apart.
      const std::string title = !plot.title.empty() ? plot.title : !scenario_.title.empty() ? scenario_.title : plot.file;
      std::string error;
      if (!write_plot(path, title, times_, series, plot.references, &error)) return fail(plot.line, error);
      result_.files.push_back(path);
      if (log_) std::fprintf(log_, "  %s\n", path.c_str());
    }
    return true;
  }

  PanelHost& host_;
  const Scenario& scenario_;
  std::string out_;
  std::FILE* log_;
  const PanelFile* panel_;
  Renderer renderer_;
  Mouse mouse_;
  FlightResult result_;
  // Frames run so far, which is the flight's time: seconds_for(frame_) gives the seconds used in
  // rows, log lines and messages.
  int frame_ = 0;
  bool set_since_frame_ = false;  // a set, fail or repair step since the last frame ran
  std::vector<double> times_;
  std::map<uint32_t, std::vector<double>> rows_;
  std::map<uint32_t, std::vector<double>> signals_;  // each gated token's signal, by the token
  PictureWriter pictures_;  // last: every picture is written before the rest goes
};

}  // namespace

// Lookups into the host's own tables, for checking and resolving the names a scenario uses.
Names host_names() {
  return {
      [](uint32_t t) { return sim::find_token(t) != nullptr; },
      [](std::string_view name) { return sim::find_quantity(name); },
      [](std::string_view name) -> uint32_t {
        for (const sim::Token& t : sim::tokens()) {
          if (name == t.name) return t.id;
        }
        // 0 tells the caller that no token has exactly this name.
        return 0;
      },
  };
}

// Both log and panel may be null. Without a log nothing is printed; without a panel the gauges
// take their default scale, and a picture step that names no gauge fails.
FlightResult fly(PanelHost& host, const Scenario& scenario, const std::string& out_dir, std::FILE* log,
                 const PanelFile* panel) {
  return Flight(host, scenario, out_dir, log, panel).run();
}

}  // namespace panel::scenario
