// The scenario writer, beside its reader (scenario/scenario.h), whose TOML
// it writes through the same library: what a person did in the live window
// as a scenario that fly replays, clicks with their points (design pixels)
// and holds, keys as set steps, each at the frame it came in, and the final
// value of the tokens the panel shows as expectations, so that the replay
// checks itself. Every name is written as the reader reads it back, quotes
// and backslashes and all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel::scenario {

class Recording {
 public:
  // A token written (name empty) or a quantity set, at a frame.
  void set(int frame, uint32_t token, const std::string& name, double value);
  // A click pressed at a frame on a gauge at a point of its design pixels;
  // held until release().
  void press(int frame, const std::string& gauge, int x, int y);
  void release(int frame);

  // The scenario: its title, the panel file it was flown with, the steps,
  // time passing to end_frame, and an expectation that each token equals
  // its final value. False when the file cannot be written.
  struct Final {
    uint32_t token;
    double value;
  };
  bool write(const std::string& path, const std::string& panel_file, int end_frame,
             const std::vector<Final>& finals) const;

  size_t size() const { return steps_.size(); }

 private:
  struct Step {
    int frame = 0;
    bool click = false;  // else a set
    uint32_t token = 0;  // set: the token (name empty), or
    std::string name;    // the quantity; click: the gauge
    double value = 0.0;
    int x = 0, y = 0;
    int held_frames = 0;
  };
  std::vector<Step> steps_;
  int pressed_frame_ = -1;  // the press under way
  size_t pressed_step_ = 0;
};

}  // namespace panel::scenario
