#include "window/view.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "image/dib_surface.h"
#include "support/format.h"
#include "core/wall_clock.h"
#include "input/cursor_names.h"
#include "input/mouse.h"
#include "input/tooltip.h"
#include "panel/panel_drawing.h"
#include "scenario/player.h"
#include "scenario/scenario.h"
#include "sim/tokens.h"
#include "window/help_texts.h"
#include "window/live_flight.h"
#include "window/x_display.h"
#include "scenario/recording.h"

namespace panel::window {

namespace {

constexpr int kStatusHeight = 40;  // the status line under the main panel, two rows of text at the least
constexpr int kStatusRow = 17;     // a row of its text
constexpr const char* kClassName = "VeldanPanelWindow";
// Frames run for one picture at most, when drawing falls behind.
constexpr int kMaxFramesPerPicture = 4;
// Why Wine puts a window on no screen, or on one of the wrong size, and what to do.
constexpr const char* kStaleServer =
    "the Wine server of this prefix was started for another display or none (by a command run without one?); run "
    "view again once that server has ended (wineserver -w), or through cmake/wine-run.sh, which waits for it";

// Values not listed get the plain arrow. Cursors loaded with a null instance are shared by the
// system, so nobody destroys them.
HCURSOR system_cursor(int32_t cursor) {
  const char* id = IDC_ARROW;
  switch (cursor) {
    case CURSOR_UP_ARROW: id = IDC_UPARROW; break;
    case CURSOR_DOWN_ARROW: id = IDC_SIZENS; break;
    case CURSOR_LEFT_ARROW:
    case CURSOR_RIGHT_ARROW: id = IDC_SIZEWE; break;
    case CURSOR_HAND: id = IDC_HAND; break;
    case CURSOR_GRAB: id = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorA(nullptr, id);
}

// A 64-bit FNV-1a hash, folded over byte ranges.
struct Hash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
};

bool installed(const PanelHost& host, const GAUGEHDR* gauge) { return gauge && host.installed(gauge); }

class LiveView;

// One Win32 window showing one window of the panel file.
struct Surface {
  LiveView* view = nullptr;
  const PanelWindow* window = nullptr;  // the panel's window it shows (laid anew by a reload)
  std::string title;                   // and its title, as the console names it
  HWND hwnd = nullptr;
  int status_height = 0;  // the main window's status line; 0 for a pop-up
  double scale = 1.0;     // window pixels per panel pixel: below 1 where the panel is larger than the screen
  int shown_width = 0, shown_height = 0;  // the panel's part of the window, in window pixels
  std::unique_ptr<DibSurface> back;    // the panel as the window shows it (before scaling), BGRA
  std::unique_ptr<DibSurface> status;  // the status line, at the window's width
  Canvas canvas;                     // the panel window as composed, RGBA
  std::vector<std::optional<Canvas>> pictures;  // each gauge's last picture, by placement
  std::vector<uint64_t> signatures;             // and the gauge's state it was drawn from
  std::vector<int> drawn_frames;                // and the frame it was drawn at
  bool drawn = false;
  // The status line's texts as last drawn, and whether the back buffer or
  // the status line holds what the window does not show yet.
  std::vector<std::pair<std::string, COLORREF>> status_texts;
  bool unshown = true;
};

class LiveView {
 public:
  LiveView(PanelHost& host, Renderer& renderer, const PanelFile& panel, const ViewOptions& options,
           scenario::Scenario scenario)
      : host_(host), renderer_(renderer), panel_(panel), options_(options), mouse_(host),
        live_(host, renderer, mouse_, panel_, std::move(scenario),
              {.scenario_path = options.scenario, .quit_after = options.quit_after}) {
    if (options.watch) watch_ = std::make_unique<PanelWatch>(host, renderer, panel_, options.watching);
  }

  int run();
  LRESULT handle(Surface& surface, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool open_surface(Surface& surface, const PanelWindow& window, int status_height);
  void start_pictures(Surface& surface, const PanelWindow& window);
  void look_at_files();
  void lay_out_anew();
  bool on_the_screen(const Surface& surface, POINT* origin);
  void close_surface(Surface& surface, uint32_t ident);
  void sync_popups();
  void frame();
  void present(double budget_seconds);
  void draw_changed(double budget_seconds);
  void compose(Surface& surface, const std::vector<std::array<int, 4>>& boxes);
  bool draw_status(Surface& surface);
  std::string status_text() const;
  int status_rows(int width) const;
  void show(Surface& surface);
  uint64_t signature(GAUGEHDR* gauge) const;
  void press(Surface& surface, int x, int y);
  void release();
  void hover(Surface& surface, int x, int y);
  void key(WPARAM key);
  void set_token(uint32_t token, double value);
  void set_quantity(const char* name, double value);
  void reset_flight();
  void status(const std::string& text) { live_.set_message(text); }
  void write_recording();

  PanelHost& host_;
  Renderer& renderer_;
  PanelFile panel_;  // the panel as the windows show it: laid out anew by a reload (--watch)
  const ViewOptions& options_;
  Mouse mouse_;
  LiveFlight live_;  // the flight: the scenario's steps and the frames, the module's faults
  Surface main_;
  std::map<uint32_t, std::unique_ptr<Surface>> popups_;  // by ident
  bool running_ = true;
  bool paused_ = false;
  bool step_once_ = false;

  // The start, for the reset key.
  sim::FlightState start_state_;
  sim::FlightControls start_controls_;

  // The person's press under way (recorded).
  bool pressed_ = false;

  std::string typed_ident_;  // the digits of a window's ident typed so far

  // What lies under the pointer.
  std::string pointer_text_;
  int32_t pointer_cursor_ = CURSOR_NONE;

  // Frame rate and cost.
  double fps_ = 0.0, frame_ms_ = 0.0, world_ms_ = 0.0, draw_ms_ = 0.0;
  // The slowest frame's costs of the second under way, and of the last one,
  // which the status line shows (renewed once a second, so that a view with
  // nothing moving draws nothing).
  std::array<double, 3> slowest_ms_{}, shown_ms_{};
  size_t waiting_ = 0;  // gauges that changed and wait to be drawn
  int frames_counted_ = 0, pictures_counted_ = 0;
  double pictures_per_second_ = 0.0;
  double counted_since_ = 0.0;

  scenario::Recording recording_;
  XDisplay display_;  // the X server the windows must be seen on

  std::unique_ptr<PanelWatch> watch_;  // with --watch
  double looked_at_ = 0.0;             // when the files were last looked at
};

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The first chance to tie the window to its Surface. The handle is stored here too, because
  // handle() uses it for messages that arrive before CreateWindowExA has returned.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Surface*>(create->lpCreateParams)->hwnd = hwnd;
  }
  auto* surface = reinterpret_cast<Surface*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, and others come while a window is destroyed, after its
  // user data was cleared; neither may reach LiveView.
  if (!surface || !surface->view) return DefWindowProcA(hwnd, message, wparam, lparam);
  return surface->view->handle(*surface, message, wparam, lparam);
}

// Called when a window opens, and when a reload lays it out anew: its
// buffers made at the window's size, and every gauge to be drawn afresh.
void LiveView::start_pictures(Surface& s, const PanelWindow& window) {
  s.window = &window;
  s.title = window.title;
  s.back = std::make_unique<DibSurface>(window.width, window.height);
  s.canvas = Canvas(window.width, window.height, window.background);
  draw_background(s.canvas, window, {0, 0, window.width, window.height});
  s.pictures.assign(window.gauges.size(), std::nullopt);
  s.signatures.assign(window.gauges.size(), 0);
  s.drawn_frames.assign(window.gauges.size(), -1);
  s.drawn = false;
  s.status_texts.clear();
  s.unshown = true;
}

bool LiveView::open_surface(Surface& s, const PanelWindow& window, int status_height) {
  s.view = this;
  s.status_height = status_height;
  start_pictures(s, window);
  const DWORD style = (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME & ~WS_MAXIMIZEBOX) | WS_CLIPCHILDREN;
  // The screen's room for a window (less its task bar, where it has one),
  // and the frame a window takes round its panel.
  RECT room{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &room, 0);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, style, FALSE);
  const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
  const int room_w = room.right - room.left, room_h = room.bottom - room.top;
  // The scale: --scale, else 1 where the panel fits and the largest that fits where it does not (the main
  // window's for every pop-up that fits at it).
  const double fit = std::min({1.0, double(room_w - frame_w) / window.width,
                               double(room_h - frame_h - status_height) / window.height});
  s.scale = options_.scale > 0 ? options_.scale : std::min(fit, window.main ? 1.0 : main_.scale);
  s.shown_width = std::max(1, static_cast<int>(std::lround(window.width * s.scale)));
  s.shown_height = std::max(1, static_cast<int>(std::lround(window.height * s.scale)));
  if (s.scale != 1.0) {
    std::printf("view: window %s \"%s\" is %d x %d, %s the %d x %d the screen has for it: shown at scale %s, "
                "%d x %d (--scale chooses another)\n",
                window.main ? "MAIN_PANEL" : std::to_string(window.ident).c_str(), window.title.c_str(), window.width,
                window.height, fit < 1.0 ? "larger than" : "within", room_w - frame_w, room_h - frame_h - status_height,
                number_text(s.scale, 3).c_str(), s.shown_width, s.shown_height);
  }
  // The status line is whole at any width: it takes as many rows as its parts need.
  const int client_w = s.shown_width;
  if (status_height) {
    status_height = status_rows(client_w) * kStatusRow + 6;
    s.status_height = status_height;
    s.status = std::make_unique<DibSurface>(client_w, status_height);
  }
  RECT r{0, 0, client_w, s.shown_height + status_height};
  AdjustWindowRect(&r, style, FALSE);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (window.has_window_pos) {
    x = window.window_x, y = window.window_y;
  } else if (window.position >= 0) {
    x = room.left + std::max(0, (room_w - w) * (window.position % 3) / 2);
    y = room.top + std::max(0, (room_h - h) * (window.position / 3) / 2);
  } else if (!window.main) {
    x = room.left + std::max(0, room_w - w) / 2, y = room.top + std::max(0, room_h - h) / 2;
  }
  // Every window opens on the screen, wherever the file asked for it.
  if (x != CW_USEDEFAULT) {
    x = std::clamp(x, static_cast<int>(room.left), static_cast<int>(std::max(room.left, room.right - w)));
    y = std::clamp(y, static_cast<int>(room.top), static_cast<int>(std::max(room.top, room.bottom - h)));
  }
  const std::string title = window.title + (status_height ? " - panelhost view" : "");
  CreateWindowExA(0, kClassName, title.c_str(), style, x, y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), &s);
  if (!s.hwnd) return false;
  ShowWindow(s.hwnd, SW_SHOWNORMAL);
  UpdateWindow(s.hwnd);
  POINT origin{0, 0};
  if (!on_the_screen(s, &origin)) {
    HWND hwnd = s.hwnd;
    s.hwnd = nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    return false;
  }
  std::printf("view: window %s \"%s\" open, its panel at (%ld, %ld) on the screen, %d x %d%s\n",
              window.main ? "MAIN_PANEL" : std::to_string(window.ident).c_str(), window.title.c_str(), origin.x,
              origin.y, window.width, window.height,
              s.scale == 1.0 ? "" : format(", shown %d x %d", s.shown_width, s.shown_height).c_str());
  std::fflush(stdout);
  return true;
}

// Called once a window is shown: true when the X server shows it mapped, at
// least as large as its panel, with the panel's corner on the screen in
// `origin`; else the reason is told and the view ends with status 1. The
// server maps a window when it has the request (later where a window
// manager places it first), so it is asked for up to 15 s: each answer is
// a program run, slow on a loaded machine.
bool LiveView::on_the_screen(const Surface& s, POINT* origin) {
  const std::string name = s.window->main ? "MAIN_PANEL" : std::to_string(s.window->ident);
  const uint32_t id = x_window_of(s.hwnd);
  std::string why;
  XWindowSeen seen;
  if (id == 0) {
    why = std::string("Wine made no X window for it: ") + kStaleServer;
  } else {
    const double until = now_seconds() + 15.0;
    while (display_.query(id, &seen, &why) && !seen.viewable && now_seconds() < until) Sleep(50);
    if (why.empty() && !seen.viewable) why = format("the X server has its X window 0x%x but does not show it", id);
  }
  if (why.empty()) {
    RECT client;
    GetClientRect(s.hwnd, &client);
    if (client.right < s.shown_width || client.bottom < s.shown_height + s.status_height) {
      why = "it is " + std::to_string(client.right) + " x " + std::to_string(client.bottom) + " on the screen, not " +
            std::to_string(s.shown_width) + " x " + std::to_string(s.shown_height + s.status_height);
    }
  }
  if (!why.empty()) {
    std::fprintf(stderr, "panelhost view: window %s \"%s\" is not on the screen of DISPLAY=%s: %s\n", name.c_str(),
                 s.window->title.c_str(), display_name().c_str(), why.c_str());
    live_.raise_status(1);
    running_ = false;
    return false;
  }
  ClientToScreen(s.hwnd, origin);
  return true;
}

void LiveView::close_surface(Surface& s, uint32_t ident) {
  if (!s.hwnd) return;
  HWND hwnd = s.hwnd;
  s.hwnd = nullptr;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  std::printf("view: window %s \"%s\" closed\n", std::to_string(ident).c_str(), s.title.c_str());
  std::fflush(stdout);
}

// Opens the pop-ups the module has opened and closes those it has closed.
void LiveView::sync_popups() {
  for (const PanelWindow& w : panel_.windows) {
    if (w.main) continue;
    const bool open = host_.services().window_open(w.ident);
    auto it = popups_.find(w.ident);
    if (open && it == popups_.end()) {
      auto s = std::make_unique<Surface>();
      if (open_surface(*s, w, 0)) popups_[w.ident] = std::move(s);
    } else if (!open && it != popups_.end()) {
      close_surface(*it->second, it->first);
      popups_.erase(it);
    }
  }
}

// A gauge's state as drawing sees it: every element record, every text its
// strings show and every drawing surface's pixels.
uint64_t LiveView::signature(GAUGEHDR* gauge) const {
  Hash h;
  if (!readable_memory(gauge->element_list, sizeof(void*))) return 0;
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (const ELEMENT_KIND_INFO* kind = element_kind(e->element_type)) h.add(e, kind->size);
    if (e->element_type == ELEMENT_TYPE_STRING) {
      const auto* s = element_cast<ELEMENT_STRING>(e);
      const size_t n = std::min<size_t>(s->char_count + 1, 4096);
      if (s->text && readable_memory(s->text, n)) h.add(s->text, n);
    }
    if (const DibSurface* surface = host_.owner(gauge).gauges.drawing_surface(e)) {
      h.add(surface->bits(), static_cast<size_t>(surface->width()) * surface->height() * 4);
    }
  });
  return h.value;
}

// Draws what changed: every gauge whose state moved since its picture was
// drawn is drawn again, the longest waiting first, for as long as the budget
// lasts (at least one), and put back in its box; the rest wait for the next
// frame. A gauge no longer installed (frozen after a fault) keeps its last
// picture. A budget of 0 draws every gauge that changed.
void LiveView::draw_changed(double budget_seconds) {
  struct Dirty {
    Surface* surface;
    size_t index;
    uint64_t signature;
  };
  std::vector<Dirty> dirty;
  std::vector<Surface*> surfaces{&main_};
  for (auto& [ident, s] : popups_) surfaces.push_back(s.get());
  for (Surface* s : surfaces) {
    const PanelWindow& w = *s->window;
    for (size_t i = 0; i < w.gauges.size(); ++i) {
      if (!installed(host_, w.gauges[i].gauge)) continue;
      const uint64_t sig = signature(w.gauges[i].gauge);
      if (!s->pictures[i] || sig != s->signatures[i]) dirty.push_back({s, i, sig});
    }
  }
  std::stable_sort(dirty.begin(), dirty.end(), [](const Dirty& a, const Dirty& b) {
    return a.surface->drawn_frames[a.index] < b.surface->drawn_frames[b.index];
  });
  const double start = now_seconds();
  std::map<Surface*, std::vector<std::array<int, 4>>> boxes;
  for (const Dirty& d : dirty) {
    if (budget_seconds > 0 && !boxes.empty() && now_seconds() - start > budget_seconds) break;
    const PanelGauge& g = d.surface->window->gauges[d.index];
    d.surface->pictures[d.index] = draw_placement(renderer_, g);
    d.surface->signatures[d.index] = d.signature;
    d.surface->drawn_frames[d.index] = live_.frames();
    boxes[d.surface].push_back({g.x, g.y, g.width, g.height});
  }
  waiting_ = dirty.size() - [&] {
    size_t n = 0;
    for (auto& [s, b] : boxes) n += b.size();
    return n;
  }();
  for (Surface* s : surfaces) {
    if (!s->drawn) boxes[s].assign(1, {0, 0, s->window->width, s->window->height});
    s->drawn = true;
    if (!boxes[s].empty()) s->unshown = true;
    compose(*s, boxes[s]);
    if (s->status_height && draw_status(*s)) s->unshown = true;
  }
}

// Puts the gauges' pictures back into the boxes of a window and its back buffer.
void LiveView::compose(Surface& s, const std::vector<std::array<int, 4>>& boxes) {
  const PanelWindow& w = *s.window;
  uint8_t* bits = s.back->bits();
  const int stride = w.width * 4;
  for (const std::array<int, 4>& box : boxes) {
    draw_background(s.canvas, w, box);
    for (size_t i = 0; i < w.gauges.size(); ++i) {
      const PanelGauge& g = w.gauges[i];
      if (!s.pictures[i] || g.x >= box[0] + box[2] || g.y >= box[1] + box[3] || g.x + g.width <= box[0] ||
          g.y + g.height <= box[1]) {
        continue;
      }
      blend_placement(s.canvas, *s.pictures[i], g, box);
    }
    for (int y = box[1]; y < box[1] + box[3]; ++y) {
      uint8_t* row = bits + static_cast<size_t>(y) * stride;
      for (int x = box[0]; x < box[0] + box[2]; ++x) {
        const Rgba& c = s.canvas.at(x, y);
        row[x * 4 + 0] = c.b, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.r, row[x * 4 + 3] = 0;
      }
    }
  }
}

// The status line's first text: the flight, its rate and cost, the controls, the message.
std::string LiveView::status_text() const {
  const sim::FlightControls& c = host_.world().flight().controls;
  const std::string& message = live_.message();
  return format("%s  %.2f s  |  %.1f frames/s, %.1f pictures/s  |  frame %.1f ms (world and gauges %.1f, drawing %.1f, "
                "%u waiting)  |  throttle %.2f  pitch command %.0f  rudder %.1f  |  %s",
                paused_ ? "PAUSED" : "FLYING", host_.world().now(), fps_, pictures_per_second_, shown_ms_[0], shown_ms_[1],
                shown_ms_[2], static_cast<unsigned>(waiting_), c.throttle, c.pitch_command, c.rudder,
                message.empty() || message.rfind("FAULT", 0) == 0 ? "H: the keys" : message.c_str()) +
         (live_.slow_call().empty() ? "" : "  |  " + live_.slow_call());
}

// Lays texts out in rows of a width, word by word, each text from a new
// row (drawn at top when draw is set, each in its colour); returns the rows.
int flow_text(HDC dc, int width, int top, const std::vector<std::pair<std::string, COLORREF>>& texts, bool draw) {
  int rows = 0;
  auto wide = [&](const std::string& text) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx);
  };
  auto emit = [&](const std::string& row) {
    if (draw) TextOutA(dc, 6, top + 4 + rows * kStatusRow, row.c_str(), static_cast<int>(row.size()));
    ++rows;
  };
  for (const auto& [text, colour] : texts) {
    if (draw) SetTextColor(dc, colour);
    std::string row;
    size_t at = 0;
    while (at < text.size()) {
      // The next word with the spaces before it.
      size_t end = text.find_first_not_of(' ', at);
      if (end == std::string::npos) break;
      end = text.find(' ', end);
      if (end == std::string::npos) end = text.size();
      const std::string piece = text.substr(at, end - at);
      if (!row.empty() && wide(row + piece) > width - 10) {
        emit(row);
        row = piece.substr(piece.find_first_not_of(' '));
      } else {
        row += row.empty() ? piece.substr(piece.find_first_not_of(' ')) : piece;
      }
      at = end;
    }
    emit(row);
  }
  return rows;
}

// The rows the status line takes at a width: its first text at its widest
// (the longest numbers it shows), and two for what lies under the pointer.
int LiveView::status_rows(int width) const {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const std::string widest =
      "PAUSED  99999.99 s  |  99.9 frames/s, 99.9 pictures/s  |  frame 999.9 ms (world and gauges 999.9, drawing "
      "999.9, 99 waiting)  |  throttle 1.00  pitch command -30  rudder -1.0  |  H: the keys  |  SLOW \"MyGauge\" "
      "needle 101 at (100, 100): its value callback 99.9 ms, over 5.6 ms";
  const int rows = flow_text(dc, width, 0, {{widest, 0}}, false) + 2;
  SelectObject(dc, old);
  DeleteDC(dc);
  return rows;
}

// Draws the status line where its texts changed since it was last drawn;
// whether it drew.
bool LiveView::draw_status(Surface& s) {
  if (!s.status) return false;
  // A fault stands in the second text, in place of what lies under the pointer.
  const std::string& message = live_.message();
  const bool fault = message.rfind("FAULT", 0) == 0;
  std::vector<std::pair<std::string, COLORREF>> texts{{status_text(), RGB(220, 220, 220)}};
  const std::string& second = fault ? message : pointer_text_;
  if (!second.empty()) texts.push_back({second, fault ? RGB(255, 120, 100) : RGB(170, 200, 255)});
  if (texts == s.status_texts) return false;
  HDC dc = s.status->dc();
  RECT r{0, 0, s.status->width(), s.status->height()};
  HBRUSH brush = CreateSolidBrush(RGB(20, 20, 22));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  flow_text(dc, s.status->width(), 0, texts, true);
  GdiFlush();
  s.status_texts = std::move(texts);
  return true;
}

// Puts the panel (scaled to the window where it is shown scaled) and the
// status line on the window.
void paint(const Surface& s, HDC dc) {
  if (s.scale == 1.0) {
    BitBlt(dc, 0, 0, s.window->width, s.window->height, s.back->dc(), 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, s.shown_width, s.shown_height, s.back->dc(), 0, 0, s.window->width, s.window->height, SRCCOPY);
  }
  if (s.status) BitBlt(dc, 0, s.shown_height, s.status->width(), s.status->height(), s.status->dc(), 0, 0, SRCCOPY);
}

// The panel's pixel under a point of the window (a mouse message's), or
// none where the point is off the panel (on the status line).
std::optional<POINT> panel_point(const Surface& s, LPARAM lparam) {
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  if (y >= s.shown_height) return std::nullopt;
  return POINT{static_cast<LONG>(std::floor(x / s.scale)), static_cast<LONG>(std::floor(y / s.scale))};
}

void LiveView::show(Surface& s) {
  if (!s.hwnd) return;
  HDC dc = GetDC(s.hwnd);
  paint(s, dc);
  ReleaseDC(s.hwnd, dc);
  s.unshown = false;
}

// Called from the timer every half second with --watch, between frames:
// the modules' files and the panel file looked at, and what was reloaded
// or refused told on the console and in the status line. A press held (by
// the person or the scenario) waits: its gauge is the module's.
void LiveView::look_at_files() {
  looked_at_ = now_seconds();
  if (pressed_ || live_.holding()) return;
  const PanelWatch::Outcome outcome = watch_->look(looked_at_);
  if (outcome.laid_anew) {
    // Paused, the new gauges are shown the world as it stands: a frame in which no time passes.
    if (paused_) {
      host_.clock().tick(0.0);
      live_.after_module_calls();
    }
    lay_out_anew();
  }
  if (outcome.message.empty()) return;
  std::printf("view: %.2f s: %s\n", host_.world().now(), outcome.message.c_str());
  std::fflush(stdout);
  status(outcome.message);
}

// After a reload (the windows the surfaces pointed at are gone with the
// panel laid out before): each window open shows its window of the panel as
// it now stands, every gauge drawn afresh; a window whose size changed
// opens anew at it, and a pop-up the panel no longer has closes.
void LiveView::lay_out_anew() {
  // First every surface off the windows that are gone: a pop-up the panel
  // no longer has closed, each other surface on its window as it now stands.
  std::vector<std::pair<Surface*, const PanelWindow*>> resized;
  auto repoint = [&](Surface& s, const PanelWindow& w) {
    const bool same_size = s.back->width() == w.width && s.back->height() == w.height;
    start_pictures(s, w);  // a window of another size points at it until it opens anew at that size
    if (!same_size) resized.emplace_back(&s, &w);
  };
  for (auto it = popups_.begin(); it != popups_.end();) {
    const PanelWindow* w = panel_.by_ident(it->first);
    if (w && !w->main) {
      repoint(*it->second, *w);
      ++it;
      continue;
    }
    host_.services().set_window_open(it->first, false);
    close_surface(*it->second, it->first);
    it = popups_.erase(it);
  }
  repoint(main_, *panel_.main_window());
  // Then each window whose size changed opens anew at it, the main one first
  // (the pop-ups' scale follows it).
  std::stable_partition(resized.begin(), resized.end(), [&](const auto& r) { return r.first == &main_; });
  for (const auto& [surface, window] : resized) {
    HWND hwnd = surface->hwnd;
    surface->hwnd = nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    if (!open_surface(*surface, *window, surface->status_height)) return;
  }
  sync_popups();
}

// One frame: the live flight's (the scenario's steps that are due, the
// clock's tick, the module's faults), then the pop-ups opened and closed.
void LiveView::frame() {
  const double t0 = now_seconds();
  live_.frame();
  if (!live_.running()) running_ = false;
  ++frames_counted_;
  sync_popups();
  world_ms_ = (now_seconds() - t0) * 1000;
}

// Draws what changed within what is left of a frame's time, and shows it.
void LiveView::present(double budget_seconds) {
  const double t0 = now_seconds();
  draw_changed(budget_seconds);
  // A window is shown again only where its picture or status line changed
  // (a window the system asks to repaint is painted from its back buffer):
  // paused, or with nothing moving, the view costs next to nothing.
  bool shown = false;
  auto show_unshown = [&](Surface& s) {
    if (!s.unshown) return;
    show(s);
    shown = true;
  };
  show_unshown(main_);
  for (auto& [ident, s] : popups_) show_unshown(*s);
  const double t1 = now_seconds();
  draw_ms_ = (t1 - t0) * 1000;
  frame_ms_ = world_ms_ + draw_ms_;
  if (frame_ms_ >= slowest_ms_[0]) slowest_ms_ = {frame_ms_, world_ms_, draw_ms_};
  if (shown) ++pictures_counted_;
  if (t1 - counted_since_ >= 1.0) {
    fps_ = frames_counted_ / (t1 - counted_since_);
    pictures_per_second_ = pictures_counted_ / (t1 - counted_since_);
    shown_ms_ = slowest_ms_;
    slowest_ms_ = {};
    frames_counted_ = pictures_counted_ = 0;
    counted_since_ = t1;
  }
}

void LiveView::press(Surface& s, int x, int y) {
  if (live_.holding()) return;
  const std::optional<PanelSpot> spot = gauge_at(host_, *s.window, x, y);
  if (!spot) return;
  const size_t toggles_before = host_.log().window_toggles().given();
  const MouseHit hit = mouse_.press(spot->gauge, spot->x, spot->y);
  live_.after_module_calls();
  // A click that opens a window the panel file does not have is told: nothing would show.
  for (uint32_t ident : host_.log().window_toggles().since(toggles_before)) {
    if (panel_.by_ident(ident)) continue;
    std::printf("view: \"%s\" opens window %u, which %s does not have\n", spot->gauge->name, ident,
                panel_.source.c_str());
    std::fflush(stdout);
    status(format("\"%s\" opens window %u, which the panel file does not have", spot->gauge->name, ident));
  }
  if (!hit.child) {
    mouse_.release();
    return;
  }
  pressed_ = true;
  SetCapture(s.hwnd);
  const std::string name = spot->gauge->name;
  recording_.press(live_.frames(), name, spot->design_x, spot->design_y);
  std::printf("view: %.2f s: click \"%s\" at (%d, %d)\n", host_.world().now(), name.c_str(), spot->design_x,
              spot->design_y);
  std::fflush(stdout);
  sync_popups();
}

void LiveView::release() {
  if (!pressed_) return;
  pressed_ = false;
  mouse_.release();
  recording_.release(live_.frames());
  ReleaseCapture();
}

void LiveView::hover(Surface& s, int x, int y) {
  pointer_text_.clear();
  pointer_cursor_ = CURSOR_NONE;
  const std::optional<PanelSpot> spot = gauge_at(host_, *s.window, x, y);
  if (!spot) return;
  const MouseHit hit = hit_test(spot->gauge, spot->x, spot->y);
  pointer_cursor_ = hit.cursor;
  pointer_text_ = std::string(spot->gauge->name) + " (" + std::to_string(spot->design_x) + ", " +
                  std::to_string(spot->design_y) + ")";
  if (const std::string words = rectangle_words(hit.help_id, hit.child); !words.empty()) pointer_text_ += "  |  " + words;
  if (hit.child && pointer_cursor_ != CURSOR_NONE) {
    const char* cursor = cursor_name(hit.cursor);
    pointer_text_ += std::string("  |  cursor: ") + (cursor ? cursor : "");
  }
  const std::string tip = mouse_.hover(spot->gauge, spot->x, spot->y);
  live_.after_module_calls();
  if (!tip.empty()) pointer_text_ += "  |  " + tip;
}

void LiveView::set_token(uint32_t token, double value) {
  host_.world().write(token, value);
  recording_.set(live_.frames(), token, "", value);
  std::printf("view: %.2f s: set %u = %s\n", host_.world().now(), token, exact_number_text(value).c_str());
  std::fflush(stdout);
}

void LiveView::set_quantity(const char* name, double value) {
  const sim::Quantity* q = sim::find_quantity(name);
  if (q) value = std::clamp(value, q->min, q->max);
  if (!host_.world().set_quantity(name, value)) return;
  recording_.set(live_.frames(), 0, name, value);
  std::printf("view: %.2f s: set %s = %s\n", host_.world().now(), name, exact_number_text(value).c_str());
  std::fflush(stdout);
}

void LiveView::reset_flight() {
  set_quantity("throttle", start_controls_.throttle);
  set_quantity("pitch_command", start_controls_.pitch_command);
  set_quantity("rudder", start_controls_.rudder);
  set_quantity("airspeed", start_state_.airspeed / 0.514444);
  set_quantity("altitude", start_state_.altitude / 0.3048);
  set_token(token::bank, start_state_.bank);
  set_token(token::pitch, start_state_.pitch);
  set_token(token::compass_heading, start_state_.heading);
  status("the flight reset");
}

void LiveView::key(WPARAM key) {
  const bool flying = !pressed_ && !live_.holding();  // keys wait while a click is held: fly plays steps one at a time
  const sim::FlightControls& c = host_.world().flight().controls;
  const double bank = host_.world().vars().get(token::bank);
  // A window's ident typed, then Enter, opens the window or closes it.
  if ((key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)) {
    if (typed_ident_.size() < 10) typed_ident_ += static_cast<char>('0' + (key >= VK_NUMPAD0 ? key - VK_NUMPAD0 : key - '0'));
    return status("window " + typed_ident_ + ": Enter opens or closes it");
  }
  if (key == VK_BACK && !typed_ident_.empty()) {
    typed_ident_.pop_back();
    return status(typed_ident_.empty() ? "" : "window " + typed_ident_ + ": Enter opens or closes it");
  }
  if (key == VK_RETURN && !typed_ident_.empty()) {
    const uint32_t ident = static_cast<uint32_t>(std::min(std::stoull(typed_ident_), 0xFFFFFFFFull));
    typed_ident_.clear();
    if (!panel_.by_ident(ident)) {
      std::string idents;
      for (const PanelWindow& w : panel_.windows) {
        if (!w.main) idents += (idents.empty() ? "" : ", ") + std::to_string(w.ident);
      }
      return status(format("the panel has no window %u (it has %s)", ident, idents.empty() ? "none" : idents.c_str()));
    }
    const bool open = !host_.services().window_open(ident);
    std::printf("view: window %u %s from the keyboard\n", ident, open ? "opened" : "closed");
    std::fflush(stdout);
    host_.services().set_window_open(ident, open);
    sync_popups();
    return status("");
  }
  switch (key) {
    case VK_ESCAPE: running_ = false; return;
    case 'P':
      paused_ = !paused_;
      status(paused_ ? "paused: P goes on, F steps a frame" : "");
      return;
    case 'F':
      if (paused_) step_once_ = true;
      return;
    case 'H':
      std::printf("%s", key_help());
      std::fflush(stdout);
      status("arrows bank and pitch, PgUp PgDn throttle, Z X C rudder, T unit, R reset, P pause, F frame, an ident and "
             "Enter a window, Esc close");
      return;
    default: break;
  }
  if (!flying) return status("keys wait while a click is held");
  switch (key) {
    case VK_LEFT: set_token(token::bank, std::min(bank + 3.0, 60.0)); break;
    case VK_RIGHT: set_token(token::bank, std::max(bank - 3.0, -60.0)); break;
    case VK_UP: set_quantity("pitch_command", c.pitch_command - 1.0); break;
    case VK_DOWN: set_quantity("pitch_command", c.pitch_command + 1.0); break;
    case VK_PRIOR: set_quantity("throttle", std::round((c.throttle + 0.05) * 100) / 100); break;
    case VK_NEXT: set_quantity("throttle", std::round((c.throttle - 0.05) * 100) / 100); break;
    case 'Z': set_quantity("rudder", std::round((c.rudder - 0.1) * 10) / 10); break;
    case 'X': set_quantity("rudder", std::round((c.rudder + 0.1) * 10) / 10); break;
    case 'C': set_quantity("rudder", 0.0); break;
    case 'T':  // the temperature readout's unit, Fahrenheit or Celsius
      set_quantity("temperature_unit", host_.world().vars().get(token::temperature_unit) == 0.0 ? 1.0 : 0.0);
      break;
    case 'R': reset_flight(); break;
    default: break;
  }
}

LRESULT LiveView::handle(Surface& s, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(s.hwnd, &ps);
      paint(s, dc);
      EndPaint(s.hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (const std::optional<POINT> at = panel_point(s, lparam)) press(s, at->x, at->y);
      return 0;
    case WM_LBUTTONUP:
      release();
      return 0;
    case WM_CAPTURECHANGED:
      release();
      return 0;
    case WM_MOUSEMOVE:
      if (const std::optional<POINT> at = panel_point(s, lparam)) hover(s, at->x, at->y);
      else pointer_text_.clear();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(system_cursor(pointer_cursor_));
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
      key(wparam);
      return 0;
    case WM_CLOSE:
      if (&s == &main_) {
        running_ = false;
      } else {
        // The close box: the host hears that the window is closed.
        const uint32_t ident = s.window->ident;
        std::printf("view: window %u closed with its close box\n", ident);
        host_.services().set_window_open(ident, false);
        sync_popups();
      }
      return 0;
    default: break;
  }
  return DefWindowProcA(s.hwnd, message, wparam, lparam);
}

void LiveView::write_recording() {
  std::vector<scenario::Recording::Final> finals;
  for (const sim::Token& t : sim::tokens()) {
    const double v = host_.world().vars().get(t.id);
    if (std::isfinite(v)) finals.push_back({t.id, v});
  }
  if (!recording_.write(options_.record, options_.panel_path, live_.frames(), finals)) {
    std::fprintf(stderr, "view: cannot write %s\n", options_.record.c_str());
    live_.raise_status(1);
    return;
  }
  std::printf("view: %s: %u steps over %.2f s; replay it with panelhost fly\n", options_.record.c_str(),
              static_cast<unsigned>(recording_.size()), scenario::seconds_for(live_.frames()));
}

int LiveView::run() {
  // The X display the windows must be seen on, and Wine's screen the same
  // as the X server's: a Wine server started by a command run without a
  // display (or for another one) puts windows on no screen, or on one of the
  // wrong size.
  std::string why;
  if (!display_.open(&why)) {
    std::fprintf(stderr, "panelhost view: cannot open a window: %s\n", why.c_str());
    return 1;
  }
  const int wine_width = GetSystemMetrics(SM_CXSCREEN), wine_height = GetSystemMetrics(SM_CYSCREEN);
  if (wine_width != display_.screen_width() || wine_height != display_.screen_height()) {
    std::fprintf(stderr,
                 "panelhost view: cannot open a window: Wine takes the screen for %d x %d, the X server of DISPLAY=%s "
                 "has %d x %d: %s\n",
                 wine_width, wine_height, display_name().c_str(), display_.screen_width(), display_.screen_height(),
                 kStaleServer);
    return 1;
  }
  if (!live_.install()) return live_.status();
  // The altimeter set to the day's standard pressure, as a pilot would find it.
  if (host_.world().vars().get(token::altimeter_setting) == 0.0) set_token(token::altimeter_setting, 29.92);
  start_state_ = host_.world().flight().state;
  start_controls_ = host_.world().flight().controls;
  for (const PanelWindow& w : panel_.windows) {
    if (!w.main && w.visible) host_.services().set_window_open(w.ident, true);
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);
  if (!open_surface(main_, *panel_.main_window(), kStatusHeight)) {
    if (live_.status() == 0) std::fprintf(stderr, "panelhost view: cannot open a window (system error %lu)\n", GetLastError());
    return 1;
  }
  sync_popups();
  frame();  // the first frame at once: --paused stops after it
  paused_ = options_.paused;
  if (paused_) status("paused: P goes on, F steps a frame");
  present(0.0);

  double next = now_seconds();
  counted_since_ = next;
  while (running_) {
    const double now = now_seconds();
    const DWORD wait = next > now ? static_cast<DWORD>((next - now) * 1000) : 0;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) running_ = false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The clock keeps the simulator's rate: the frames due since the last
    // picture run first (a few at most), then one picture shows them. Far
    // behind, the schedule starts again from now: the flight slows down
    // rather than hurrying to catch up.
    int due = 0;
    while (running_ && now_seconds() >= next && due < kMaxFramesPerPicture) {
      if (!paused_ || step_once_) {
        frame();
        if (step_once_) std::printf("view: stepped to frame %d, %.2f s\n", live_.frames(), host_.world().now());
        std::fflush(stdout);
        step_once_ = false;
      }
      next += Clock::kFrameSeconds;
      ++due;
    }
    if (now_seconds() > next + Clock::kFrameSeconds) next = now_seconds() + Clock::kFrameSeconds;
    if (watch_ && running_ && now_seconds() - looked_at_ >= PanelWatch::kLookSeconds) look_at_files();
    if (due && running_) present(std::max(0.005, next - now_seconds() - 0.005));
  }
  release();
  live_.finish();
  if (!options_.record.empty()) write_recording();
  for (auto& [ident, s] : popups_) close_surface(*s, ident);
  popups_.clear();
  if (main_.hwnd) {
    HWND hwnd = main_.hwnd;
    main_.hwnd = nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  std::printf("view: closed at %.2f s of flight, %s\n", host_.world().now(), counted(live_.frames(), "frame").c_str());
  std::fflush(stdout);
  return live_.status();
}

}  // namespace

const char* key_help() {
  return "Keys: Left and Right bank (3 degrees a press), Up and Down pitch down and up (1 degree of the pitch "
         "command), PgUp and PgDn throttle (0.05), Z and X rudder left and right (0.1), C centres it, T switches the "
         "temperature readout between Fahrenheit and Celsius, R resets the flight, P pauses and goes on, F steps one frame while paused, a window's ident and Enter opens or closes that window, H this help, Esc closes.\n";
}

int run_view(PanelHost& host, Renderer& renderer, const PanelFile& panel, const ViewOptions& options) {
  scenario::Scenario flight;
  std::string error;
  if (!options.scenario.empty() && !scenario::read_file(options.scenario, scenario::host_names(), &flight, &error)) {
    std::fprintf(stderr, "panelhost view: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& w : flight.warnings) std::fprintf(stderr, "panelhost view: warning: %s\n", w.c_str());
  return LiveView(host, renderer, panel, options, std::move(flight)).run();
}

}  // namespace panel::window
