#include "scenario/recording.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/format.h"

#include "scenario/scenario.h"

#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace panel::scenario {

namespace {

// A string as the reader reads it back: in double quotes, escaped where it must be.
std::string quoted(const std::string& text) {
  std::ostringstream out;
  out << toml::toml_formatter(toml::value<std::string>(text), toml::format_flags::none);
  return out.str();
}

// A number in the shortest digits that read back as the same double, a
// float where it has no point of its own (TOML's whole numbers are integers).
std::string number(double value) {
  std::string text = exact_number_text(value);
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

// The panel file as the recording names it: from the recording's folder,
// with forward slashes, so that the recording moves with its panel; as
// given where no such path leads there (another drive).
std::string panel_from(const std::string& recording, const std::string& panel_file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path panel = fs::absolute(panel_file, error);
  if (error) return panel_file;
  const fs::path folder = fs::absolute(recording, error).parent_path();
  if (error) return panel_file;
  const fs::path relative = panel.lexically_relative(folder);
  return relative.empty() ? panel_file : relative.generic_string();
}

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
  std::ostringstream toml_text;
  toml_text << "title = \"Recorded in the live window\"\n";
  if (!panel_file.empty()) toml_text << "panel = " << quoted(panel_from(path, panel_file)) << "\n";
  for (const Step& s : steps_) {
    toml_text << "\n[[step]]\nat = " << number(seconds_for(s.frame)) << "\n";
    if (s.click) {
      toml_text << "click = " << quoted(s.name) << "\npoint = [" << s.x << ", " << s.y << "]\n";
      if (s.held_frames > 0) toml_text << "hold = " << number(seconds_for(s.held_frames)) << "\n";
    } else {
      toml_text << "set = " << (s.name.empty() ? std::to_string(s.token) : quoted(s.name)) << "\nvalue = " << number(s.value)
                << "\n";
    }
  }
  toml_text << "\n[[step]]\nat = " << number(seconds_for(end_frame)) << "\nadvance = 0\n";
  for (const Final& f : finals) toml_text << "\n[[step]]\nexpect = " << f.token << "\nequals = " << number(f.value) << "\n";

  std::ofstream out(path, std::ios::binary);
  std::string shown = path;  // a comment ends at the line's end
  std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  out << "# Recorded in panelhost view: replay with panelhost fly " << shown << "\n" << toml_text.str();
  return static_cast<bool>(out.flush());
}

}  // namespace panel::scenario
