/*
 * Flies a scenario from gauge installation to written results. While Flight ticks the stepper, the
 * after_frame callback samples the recorded tokens into memory; the CSV and then the plots are
 * made from those samples once the ticking has ended. Flight and the stepper report through the
 * one FlightResult that the stepper holds, and run returns a copy of it.
 */
#include "scenario/player.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "input/mouse.h"
#include "render/render.h"
#include "scenario/installer.h"
#include "support/format.h"
#include "scenario/pilot_units.h"
#include "scenario/plot.h"
#include "sim/flight_model.h"
#include "sim/tokens.h"
#include "support/format.h"

namespace panel::scenario {

namespace {

std::string token_label(uint32_t token) {
  const sim::Token* row = sim::find_token(token);
  return row ? std::string(row->name) + " (" + std::to_string(token) + "), " + row->unit
             : "token " + std::to_string(token);
}

// Good for one run: the sample buffers start empty and are never cleared. The stepper's callback
// captures this, so the object must not be moved or copied, and the host and scenario it refers to
// must outlive it.
class Flight {
 public:
  Flight(PanelHost& host, const Scenario& scenario, std::string out_dir, std::FILE* log, const PanelFile* panel,
         std::function<void(const Step&)> after_step, bool update_kept)
      : host_(host), scenario_(scenario), out_(out_dir), renderer_(host), mouse_(host),
        stepper_(host, renderer_, mouse_, scenario,
                 {.out_dir = out_dir,
                  .log = log,
                  .panel = panel,
                  .update_kept = update_kept,
                  .after_frame = [this](int frame) {
                    // With record_every 3, frames whose number divides by 3 are recorded, six rows
                    // a second at 18 frames a second. It must not be 0, since it is the divisor.
                    if (frame % scenario_.record_every == 0) record_row(frame);
                  },
                  .after_step = std::move(after_step)}),
        log_(log), panel_(panel) {}

  // The whole flight: the gauges installed, the stepper ticked to the
  // scenario's end, then the record and the pictures written.
  FlightResult run() {
    std::vector<GaugeToInstall> gauges;
    std::string error;
    // An unresolved name is reported at the scenario's gauges line; an installation failure
    // belongs to no line and reports 0.
    if (!flight_gauges(host_, scenario_, panel_, &gauges, &error)) return failed(scenario_.gauges_line, error);
    if (!install_gauges(host_, renderer_, gauges, &error)) return failed(0, error);
    for (;;) {
      const Stepper::Tick tick = stepper_.tick();
      // The result is returned as the stepper left it, and a failed flight writes neither CSV nor
      // plots.
      if (tick == Stepper::Tick::Failed) return stepper_.result();
      if (tick == Stepper::Tick::Ended) break;
    }
    if (!write_record()) return stepper_.result();
    // The pictures were written while the flight went on.
    if (!stepper_.finish_pictures()) return stepper_.result();
    // Set last, so that a flight passes only when its record and its pictures were written too.
    stepper_.result().passed = true;
    return stepper_.result();
  }

 private:
  FlightResult failed(int line, std::string message) {
    fail(line, std::move(message));
    return stepper_.result();
  }

  // Returns false so that a writer can report and leave in one statement.
  bool fail(int line, std::string message) {
    FlightResult& result = stepper_.result();
    result.passed = false;
    result.failed_line = line;
    result.message = std::move(message);
    return false;
  }

  // After every record_every frames: a row of the recorded tokens.
  void record_row(int frame) {
    if (scenario_.record.empty()) return;
    // The time and the values are pushed in the same call, so rows_[t][i] belongs to times_[i].
    // This needs each token to be listed once in record: a duplicate would push two values per
    // row.
    times_.push_back(seconds_for(frame));
    for (uint32_t t : scenario_.record) {
      rows_[t].push_back(host_.world().vars().get(t));
      // Only a token with a signal gets an entry in signals_, and write_record takes the presence
      // of that entry as the test for gaps.
      if (const uint32_t s = signal_token(t)) signals_[t].push_back(host_.world().vars().get(s));
    }
  }

  bool write_record() {
    if (!scenario_.csv.empty()) {
      const std::string path = out_ + "/" + scenario_.csv;
      // Binary mode keeps each "\n" a single byte on Windows.
      std::ofstream csv(path, std::ios::binary);
      csv << "time_s";
      // Each column named by the token's name and number (ALTITUDE_74), the
      // token's own value; then, for a token whose unit no pilot reads, its
      // value in each unit one does (VERTICAL_SPEED_65_ft_min).
      for (uint32_t t : scenario_.record) {
        const sim::Token* row = sim::find_token(t);
        csv << "," << (row ? row->name : "token") << "_" << t;
      }
      // A second pass puts the converted columns after all the raw ones; the two value loops below
      // must keep this order. Recording 74 and 65 gives ALTITUDE_74, VERTICAL_SPEED_65,
      // VERTICAL_SPEED_65_ft_min.
      for (uint32_t t : scenario_.record) {
        const sim::Token* row = sim::find_token(t);
        for (const PilotUnit& u : pilot_units(t)) csv << "," << (row ? row->name : "token") << "_" << t << "_" << u.column;
      }
      csv << "\n";
      char cell[40];
      for (size_t i = 0; i < times_.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%.4f", times_[i]);
        csv << cell;
        for (uint32_t t : scenario_.record) {
          // The shortest text that reads back as the same double.
          const auto [end, error] = std::to_chars(cell, cell + sizeof cell, rows_[t][i]);
          // to_chars writes no terminating zero, so the text is cut at end.
          csv << ',' << (error == std::errc() ? std::string(cell, end) : std::string("nan"));
        }
        for (uint32_t t : scenario_.record) {
          for (const PilotUnit& u : pilot_units(t)) csv << ',' << exact_number_text(rows_[t][i] * u.scale + u.offset);
        }
        csv << "\n";
      }
      // No earlier write is checked: a failed open or write leaves the stream in a failed state,
      // which shows here after the buffer is pushed out.
      if (!csv.flush()) return fail(0, path + ": cannot write the file");
      stepper_.result().files.push_back(path);
      if (log_) std::fprintf(log_, "  %s: %s\n", path.c_str(), counted(times_.size(), "row").c_str());
    }
    for (const Plot& plot : scenario_.plots) {
      std::vector<Series> series;
      for (uint32_t t : plot.tokens) {
        const auto signal = signals_.find(t);
        // values is a copy, so the conversion below leaves rows_ raw for another plot of the same
        // token.
        std::vector<double> values = signal == signals_.end() ? rows_[t] : with_gaps(rows_[t], signal->second);
        // In the unit a pilot reads; an angle that wraps broken where it does.
        const std::vector<PilotUnit> units = pilot_units(t);
        std::string label = token_label(t);
        if (!units.empty()) {
          // Gaps survive this step, as not-a-number stays so when scaled. A raw vertical speed of
          // 1280 becomes 1280 / 256 x 196.85, about 984 ft/min.
          for (double& v : values) v = v * units[0].scale + units[0].offset;
          const sim::Token* row = sim::find_token(t);
          label = (row ? std::string(row->name) + " (" + std::to_string(t) + ")" : "token " + std::to_string(t)) + ", " +
                  units[0].unit;
        }
        // Runs after the conversion because the half-turn limit of 180 is compared with the values
        // as drawn.
        if (wraps_at_360(t)) values = with_wrap_gaps(std::move(values));
        series.push_back({label, std::move(values)});
      }
      const std::string path = out_ + "/" + plot.file;
      const std::string title = !plot.title.empty() ? plot.title : !scenario_.title.empty() ? scenario_.title : plot.file;
      std::string error;
      // The first plot that fails ends the writing and is reported at its own line; files made
      // before it stay listed in the result.
      if (!write_plot(path, title, times_, series, plot.references, &error)) return fail(plot.line, error);
      stepper_.result().files.push_back(path);
      if (log_) std::fprintf(log_, "  %s\n", path.c_str());
    }
    return true;
  }

  PanelHost& host_;
  const Scenario& scenario_;
  std::string out_;
  // This and mouse_ must stay declared above stepper_, whose constructor is handed both: members
  // are built in order of declaration, whatever the initialiser list says.
  Renderer renderer_;
  Mouse mouse_;
  std::vector<double> times_;
  // Samples by token, each vector running parallel to times_.
  std::map<uint32_t, std::vector<double>> rows_;
  std::map<uint32_t, std::vector<double>> signals_;  // each gated token's signal, by the token
  Stepper stepper_;  // after the rows its frames are recorded into
  std::FILE* log_;
  const PanelFile* panel_;
};

}  // namespace

Names host_names() {
  return {
      [](uint32_t t) { return sim::find_token(t) != nullptr; },
      [](std::string_view name) { return sim::find_quantity(name); },
      [](std::string_view name) -> uint32_t {
        for (const sim::Token& t : sim::tokens()) {
          if (name == t.name) return t.id;
        }
        // 0 stands for an unknown name here, so no token can use it as its id.
        return 0;
      },
  };
}

FlightResult fly(PanelHost& host, const Scenario& scenario, const std::string& out_dir, std::FILE* log,
                 const PanelFile* panel, std::function<void(const Step&)> after_step, bool update_kept) {
  // The temporary Flight lives until run has returned, and the result comes back by value, so
  // nothing refers to the destroyed stepper.
  return Flight(host, scenario, out_dir, log, panel, std::move(after_step), update_kept).run();
}

}  // namespace panel::scenario
