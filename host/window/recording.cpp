/*
 * Builds scenario text step by step while the flight runs and puts the header, the closing step
 * and the expectations around it only when it is written. Each step keeps its frame, which becomes
 * seconds on writing. A press adds its step at once, and the matching release adds the hold to
 * that same step.
 */
#include "window/recording.h"

#include <cstdio>
#include <fstream>

#include "scenario/scenario.h"

namespace panel::window {

namespace {

// Seventeen significant digits bring a double back exactly. 5 prints as "5" and becomes "5.0"; the
// "n" in the search leaves "nan" and "inf" alone.
std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  std::string s = text;
  // TOML floats need a point or an exponent; integers would read as such anyway.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string seconds(int frame) { return number(scenario::seconds_for(frame)); }

// A TOML literal string: a path with backslashes as it stands.
std::string literal(const std::string& text) {
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  std::string out = "\"";
  for (char c : text) out += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

}  // namespace

void Recording::set(int frame, uint32_t token, const std::string& name, double value) {
  const std::string what = name.empty() ? std::to_string(token) : "\"" + name + "\"";
  steps_.push_back({frame, "set = " + what + "\nvalue = " + number(value) + "\n"});
}

void Recording::press(int frame, const std::string& gauge, int x, int y) {
  pressed_frame_ = frame;
  // An index, not a pointer, since steps pushed during the hold may move the vector's storage.
  pressed_step_ = steps_.size();
  steps_.push_back({frame, "click = \"" + gauge + "\"\npoint = [" + std::to_string(x) + ", " + std::to_string(y) + "]\n"});
}

void Recording::release(int frame) {
  if (pressed_frame_ < 0) return;
  // A press at frame 10 released at 16 holds for 6 frames; released within its own frame it gets
  // no hold line.
  if (frame > pressed_frame_) steps_[pressed_step_].text += "hold = " + seconds(frame - pressed_frame_) + "\n";
  pressed_frame_ = -1;
}

bool Recording::write(const std::string& path, const std::string& panel_file, int end_frame,
                      const std::vector<Final>& finals) const {
  std::ofstream out(path, std::ios::binary);
  out << "# Recorded in panelhost view: replay with panelhost fly " << path << "\n";
  out << "title = \"Recorded in the live window\"\n";
  if (!panel_file.empty()) out << "panel = " << literal(panel_file) << "\n";
  for (const Step& s : steps_) out << "\n[[step]]\nat = " << seconds(s.frame) << "\n" << s.text;
  // An empty step at the end frame carries the replay there before the expectations are read.
  out << "\n[[step]]\nat = " << seconds(end_frame) << "\nadvance = 0\n";
  for (const Final& f : finals) {
    out << "\n[[step]]\nexpect = " << f.token << "\nequals = " << number(f.value) << "\n";
  }
  return static_cast<bool>(out.flush());
}

}  // namespace panel::window
