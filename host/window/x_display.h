// The X display the live window is shown on, asked through the window
// system itself: X's own window inspector (xwininfo, run as the Unix program
// it is) says whether a window is mapped, where it stands and how large it
// is, and how large the screen is. Wine's word that a window is open is not
// taken for it: a program whose Wine desktop has no display (its server
// started by a command run without one) gets windows that no screen shows.
#pragma once

#include <cstdint>
#include <string>

namespace panel::window {

// What the X server says of one of its windows.
struct XWindowSeen {
  bool viewable = false;  // mapped, and every window above it too
  int x = 0, y = 0;       // its top-left corner on the screen
  int width = 0, height = 0;
};

// The display this process was given ("" when DISPLAY is not set).
std::string display_name();

// The X window that Wine's X driver made for a top-level window (0 when Wine
// drew it on no X display).
uint32_t x_window_of(void* hwnd);

class XDisplay {
 public:
  // Asks the server of DISPLAY for its screen; false with the reason when
  // there is none or it cannot be reached.
  bool open(std::string* why);
  // Asks the server about the window `id`; false with the reason when the
  // server does not know it or does not answer.
  bool query(uint32_t id, XWindowSeen* seen, std::string* why);

  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }

 private:
  int screen_width_ = 0, screen_height_ = 0;
};

}  // namespace panel::window
