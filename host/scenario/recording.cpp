#include "scenario/recording.h"

#include <algorithm>
#include <fstream>

#include "scenario/scenario.h"

#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace panel::scenario {

namespace {

// A step's table, its time first.
toml::table at(int frame) { return toml::table{{"at", seconds_for(frame)}}; }

}  // namespace

void Recording::set(int frame, uint32_t token, const std::string& name, double value) {
  steps_.push_back({.frame = frame, .token = token, .name = name, .value = value});
}

void Recording::press(int frame, const std::string& gauge, int x, int y) {
  pressed_frame_ = frame;
  pressed_step_ = steps_.size();
  steps_.push_back({.frame = frame, .click = true, .name = gauge, .x = x, .y = y});
}

void Recording::release(int frame) {
  if (pressed_frame_ < 0) return;
  steps_[pressed_step_].held_frames = frame - pressed_frame_;
  pressed_frame_ = -1;
}

bool Recording::write(const std::string& path, const std::string& panel_file, int end_frame,
                      const std::vector<Final>& finals) const {
  toml::array steps;
  for (const Step& s : steps_) {
    toml::table step = at(s.frame);
    if (s.click) {
      step.insert("click", s.name);
      step.insert("point", toml::array{s.x, s.y});
      if (s.held_frames > 0) step.insert("hold", seconds_for(s.held_frames));
    } else {
      if (s.name.empty()) step.insert("set", static_cast<int64_t>(s.token));
      else step.insert("set", s.name);
      step.insert("value", s.value);
    }
    steps.push_back(std::move(step));
  }
  toml::table end = at(end_frame);
  end.insert("advance", 0);
  steps.push_back(std::move(end));
  for (const Final& f : finals) steps.push_back(toml::table{{"expect", static_cast<int64_t>(f.token)}, {"equals", f.value}});
  toml::table document{{"title", "Recorded in the live window"}};
  if (!panel_file.empty()) document.insert("panel", panel_file);
  document.insert("step", std::move(steps));

  std::ofstream out(path, std::ios::binary);
  // Strings in double quotes, escaped where they must be, as a person writes a scenario.
  std::string shown = path;  // a comment ends at the line's end
  std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  out << "# Recorded in panelhost view: replay with panelhost fly " << shown << "\n"
      << toml::toml_formatter(document, toml::format_flags::none) << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace panel::scenario
