// The calibration check: every needle, slider and card of every gauge the
// module has, read off its decoded pictures the way a pilot reads it, against
// the records that drive it. At each calibration point a needle must stand on
// a printed mark of its dial, centred on it and reaching it, within two
// pixels; a slider's pointer must sit on its scale's centre mark at rest and
// meet a mark every tenth of travel; the compass card must show a tick under
// the lubber line at every fifth degree.
//
// How a needle is read, from its record and its bitmap:
// - a pointer (its pivot inside the bitmap) at its tip, in the direction of
//   the table point; one that reaches as span both ways (the turn
//   coordinator's wings) by either end;
// - two bars on one face (a course and a glide slope bar) where each crosses
//   the line along which the other lies at zero, the row of dots it is read
//   against, whose outermost dots are full scale;
// - a bar alone where it crosses the row through its dial's centre at right
//   angles to its zero direction, whose outermost marks are full scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "module_resources.h"
#include "render/gauge_sheet.h"

namespace {

namespace token = veldan::token;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 2.0;  // pixels

// A printed mark: white, red, yellow or orange, well above the dark faces.
bool mark(Rgb8 c) { return c.brightest() >= 150; }
// A pixel of a needle that shows on the dial.
bool drawn(Rgb8 c) { return c.brightest() >= 64; }

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::hypot(a.x, a.y); }
Vec unit(double screen_deg) { return {std::cos(screen_deg * kPi / 180), std::sin(screen_deg * kPi / 180)}; }

// The static pictures of a gauge drawn before a given element, in gauge
// pixels: what lies under a needle or a pointer.
struct Dial {
  int width = 0, height = 0;
  std::vector<Rgb8> px;

  Rgb8 at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? Rgb8{0, 0, 0} : px[std::size_t(y) * width + x];
  }
  bool mark_at(int x, int y) const { return mark(at(x, y)); }
};

// The module's pictures, or stand-ins for some of them (a test's faulty face).
struct Faces {
  std::map<int, Picture> replaced;
  Picture get(int id) const {
    auto it = replaced.find(id);
    return it != replaced.end() ? it->second : load_picture(id);
  }
};

Dial dial_under(GAUGEHDR* gauge, const ELEMENT_HEADER* element, const Faces& faces) {
  std::vector<std::pair<const ELEMENT_HEADER*, Picture>> under;
  bool reached = false;
  Dial d;
  panel::for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (e == element) reached = true;
    if (reached || e->element_type != ELEMENT_TYPE_STATIC_IMAGE) return;
    under.emplace_back(e, faces.get(e->bitmap_id));
    d.width = std::max(d.width, e->position_x + under.back().second.width);
    d.height = std::max(d.height, e->position_y + under.back().second.height);
  });
  d.px.assign(std::size_t(d.width) * d.height, Rgb8{0, 0, 0});
  for (const auto& [e, p] : under) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int gx = x + e->position_x, gy = y + e->position_y;
        if (!p.at(x, y).clear() && gx >= 0 && gy >= 0 && gx < d.width && gy < d.height)
          d.px[std::size_t(gy) * d.width + gx] = p.at(x, y);
      }
  }
  return d;
}

// How span a point stands off the mark it should lie on: the distance to the
// nearest mark pixel, or, where marks lie close around it, how span their
// middle stands to the side of the needle's line.
double off_mark(const Dial& d, Vec p, Vec line_dir) {
  double gap = 1e9, sx = 0, sy = 0;
  int nearby = 0;
  for (int y = int(p.y) - 30; y <= int(p.y) + 30; ++y) {
    for (int x = int(p.x) - 30; x <= int(p.x) + 30; ++x) {
      if (!d.mark_at(x, y)) continue;
      const double dx = std::max(0.0, std::abs(x + 0.5 - p.x) - 0.5), dy = std::max(0.0, std::abs(y + 0.5 - p.y) - 0.5);
      gap = std::min(gap, std::hypot(dx, dy));
      if (length(Vec{x + 0.5, y + 0.5} - p) <= 3.0) sx += x + 0.5, sy += y + 0.5, ++nearby;
    }
  }
  if (nearby == 0) return gap;
  const Vec centre{sx / nearby, sy / nearby};
  const Vec normal{-line_dir.y, line_dir.x};
  return std::max(gap, std::abs(dot(centre - p, normal)));
}

// A needle bitmap's reach along its +x axis from the pivot, forward and back.
struct Reach {
  double forward = 0, back = 0;
};
Reach reach_of(const Picture& p, int pivot_x, int pivot_y) {
  Reach r{-1e9, -1e9};
  for (int y = pivot_y - 1; y <= pivot_y; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.inside(x, y) && drawn(p.at(x, y))) {
        r.forward = std::max(r.forward, x + 1.0 - pivot_x);
        r.back = std::max(r.back, pivot_x - double(x));
      }
  return r;
}

struct Reading {
  double value;
  double offset;
};

struct NeedleResult {
  std::string what;
  std::vector<Reading> readings;
  double worst() const {
    double w = 0;
    for (const Reading& r : readings) w = std::max(w, r.offset);
    return w;
  }
};

double table_angle(const ELEMENT_NEEDLE* n, const NONLINEARITY& p) {
  return std::atan2(p.y - n->header.position_y, double(p.x - n->header.position_x)) * 180 / kPi;
}
Vec position_of(const ELEMENT_HEADER* e) { return {double(e->position_x), double(e->position_y)}; }
bool is_bar(const ELEMENT_NEEDLE* n) { return n->header.offset_x < 0; }

NeedleResult read_pointer(GAUGEHDR* g, ELEMENT_NEEDLE* n, const Faces& faces) {
  NeedleResult out{std::string(g->name) + " needle " + std::to_string(n->header.bitmap_id), {}};
  const Dial dial = dial_under(g, &n->header, faces);
  const Reach reach = reach_of(load_picture(n->header.bitmap_id), n->header.offset_x, n->header.offset_y);
  const bool both_ends = std::abs(reach.forward - reach.back) <= 0.1 * reach.forward;
  const Vec q = position_of(&n->header);
  for (uint32_t i = 0; i < n->table_count; ++i) {
    const Vec dir = unit(table_angle(n, n->table[i]));
    double off = off_mark(dial, q + reach.forward * dir, dir);
    if (both_ends) off = std::min(off, off_mark(dial, q - reach.back * dir, dir));
    out.readings.push_back({n->table[i].value, off});
  }
  return out;
}

// Where the line p + s u meets the line a + t v, as t.
std::optional<double> meet(Vec p, Vec u, Vec a, Vec v) {
  const double det = u.x * (-v.y) - u.y * (-v.x);
  if (std::abs(det) < 1e-9) return std::nullopt;
  const Vec d = a - p;
  return (u.x * d.y - u.y * d.x) / det;
}

// The mark runs along a line: middles of the stretches where mark pixels lie
// within 1.5 pixels of it, as distances along it from its origin.
std::vector<double> runs_along(const Dial& d, Vec origin, Vec dir, double from, double to) {
  std::vector<double> hits;
  for (double t = from; t <= to; t += 0.25) {
    const Vec p = origin + t * dir;
    bool hit = false;
    for (double s : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
      const Vec q = p + s * Vec{-dir.y, dir.x};
      hit = hit || d.mark_at(int(std::floor(q.x)), int(std::floor(q.y)));
    }
    if (hit) hits.push_back(t);
  }
  std::vector<double> middles;
  for (std::size_t i = 0; i < hits.size();) {
    std::size_t j = i;
    while (j + 1 < hits.size() && hits[j + 1] - hits[j] <= 0.5) ++j;
    middles.push_back((hits[i] + hits[j]) / 2);
    i = j + 1;
  }
  return middles;
}

double zero_angle(const ELEMENT_NEEDLE* n) {
  for (uint32_t i = 0; i < n->table_count; ++i)
    if (n->table[i].value == 0.0) return table_angle(n, n->table[i]);
  return 0;
}

// A bar read where it crosses the line a + t v, its row of marks.
NeedleResult read_bar_on_row(GAUGEHDR* g, ELEMENT_NEEDLE* n, Vec a, Vec v, const Faces& faces) {
  NeedleResult out{std::string(g->name) + " bar " + std::to_string(n->header.bitmap_id) + " at (" +
                       std::to_string(n->header.position_x) + ", " + std::to_string(n->header.position_y) + ")",
                   {}};
  const Dial dial = dial_under(g, &n->header, faces);
  const Vec q = position_of(&n->header);
  const double tail = -n->header.offset_x, tip = load_picture(n->header.bitmap_id).width + tail;

  std::vector<double> at;  // crossing of each point, along the other's zero line
  double span = 0;
  for (uint32_t i = 0; i < n->table_count; ++i) {
    const Vec u = unit(table_angle(n, n->table[i]));
    const auto t = meet(q, u, a, v);
    at.push_back(t ? *t : 1e9);
    if (t) span = std::max(span, std::abs(*t - *meet(q, unit(table_angle(n, n->table[n->table_count / 2])), a, v)));
  }
  // The zero crossing is the scale's middle; marks are looked for out to half
  // as span again as full scale.
  double middle = at[0];
  for (uint32_t i = 0; i < n->table_count; ++i)
    if (n->table[i].value == 0.0) middle = at[i];
  const std::vector<double> runs = runs_along(dial, a, v, middle - 1.5 * span, middle + 1.5 * span);
  double lowest = n->table[0].value, highest = lowest;
  for (uint32_t i = 0; i < n->table_count; ++i)
    lowest = std::min(lowest, n->table[i].value), highest = std::max(highest, n->table[i].value);

  for (uint32_t i = 0; i < n->table_count; ++i) {
    const Vec u = unit(table_angle(n, n->table[i]));
    const Vec x = a + at[i] * v;
    const double r = dot(x - q, u);
    double off = 1e9;
    for (double m : runs) off = std::min(off, std::abs(m - at[i]));
    if (n->table[i].value == lowest || n->table[i].value == highest) {
      // Full scale: the outermost mark on this side is the one crossed.
      const double side = at[i] - middle;
      double outermost = middle;
      for (double m : runs)
        if ((m - middle) * side > 0 && std::abs(m - middle) > std::abs(outermost - middle)) outermost = m;
      off = std::max(off, std::abs(outermost - at[i]));
    }
    if (r < tail || r > tip) off = 1e9;
    out.readings.push_back({n->table[i].value, off});
  }
  return out;
}

// One of two bars, read where it crosses the line along which the other
// lies at zero.
NeedleResult read_bar_across(GAUGEHDR* g, ELEMENT_NEEDLE* n, ELEMENT_NEEDLE* other, const Faces& faces) {
  return read_bar_on_row(g, n, position_of(&other->header), unit(zero_angle(other)), faces);
}

// A bar alone, read on the row through its dial's centre (the middle of the
// face beneath it) at right angles to its zero direction.
NeedleResult read_bar_alone(GAUGEHDR* g, ELEMENT_NEEDLE* n, const Faces& faces) {
  const Dial dial = dial_under(g, &n->header, faces);
  const Vec down = unit(zero_angle(n));
  return read_bar_on_row(g, n, Vec{dial.width / 2.0, dial.height / 2.0}, Vec{-down.y, down.x}, faces);
}

std::vector<NeedleResult> read_needles(GAUGEHDR* g, const Faces& faces = {}) {
  std::vector<ELEMENT_NEEDLE*> needles, bars;
  panel::for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
    if (e->element_type != ELEMENT_TYPE_NEEDLE) return;
    auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
    if (!n->table || n->table_count == 0) return;  // read against a turning card, not a dial
    (is_bar(n) ? bars : needles).push_back(n);
  });
  std::vector<NeedleResult> out;
  for (ELEMENT_NEEDLE* n : needles) out.push_back(read_pointer(g, n, faces));
  if (bars.size() == 2) {
    out.push_back(read_bar_across(g, bars[0], bars[1], faces));
    out.push_back(read_bar_across(g, bars[1], bars[0], faces));
  } else {
    for (ELEMENT_NEEDLE* n : bars) out.push_back(read_bar_alone(g, n, faces));
  }
  return out;
}

class CalibrationCheck : public ModuleTest {
 protected:
  std::vector<GAUGEHDR*> gauges() {
    std::vector<GAUGEHDR*> out;
    for (GAUGEHDR* g : host.module().gauges()) out.push_back(g);
    return out;
  }
};

void report(const NeedleResult& r) {
  std::string values;
  for (const Reading& x : r.readings) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " %g:%.1f", x.value, x.offset > 999 ? 999.0 : x.offset);
    values += buf;
  }
  std::printf("  %-40s worst %5.1f px  (value:offset%s)\n", r.what.c_str(), std::min(r.worst(), 999.0),
              values.c_str());
}

TEST_F(CalibrationCheck, EveryNeedleStandsOnItsMarkAtEveryCalibrationPoint) {
  int needles = 0;
  for (GAUGEHDR* g : gauges()) {
    for (const NeedleResult& r : read_needles(g)) {
      ++needles;
      report(r);
      for (const Reading& x : r.readings)
        EXPECT_LE(x.offset, kTolerance) << r.what << " at value " << x.value << " stands " << x.offset
                                        << " px off its mark";
    }
  }
  EXPECT_GT(needles, 0);
}

// A slider moving along one axis: its pointer's point at rest on the centre
// mark of the scale it points at, a mark every tenth of a unit of travel,
// and the point reaching the marks.
struct SliderResult {
  std::string what;
  double worst = 0;  // the rest mark and the marks' places, against a tenth of travel
  double gap = 0;    // from the pointer's point to the marks
};

SliderResult read_slider(GAUGEHDR* g, ELEMENT_SLIDER* s) {
  SliderResult out{std::string(g->name) + " slider " + std::to_string(s->header.bitmap_id)};
  const bool along_x = s->x_source.token != 0 && s->x_scale != 0;
  const double scale = along_x ? s->x_scale : s->y_scale;
  const Picture p = load_picture(s->header.bitmap_id);
  const Dial dial = dial_under(g, &s->header, Faces{});
  // The pointer's point: the middle of its span side across the travel, where
  // the triangle is narrowest.
  const int across = along_x ? p.height : p.width, len = along_x ? p.width : p.height;
  auto count = [&](int k) {
    int n = 0;
    for (int j = 0; j < len; ++j) n += drawn(along_x ? p.at(j, k) : p.at(k, j));
    return n;
  };
  const bool point_high = count(across - 1) < count(0);
  const double rest = (along_x ? s->header.position_x : s->header.position_y) + len / 2.0;
  const double point = (along_x ? s->header.position_y : s->header.position_x) + (point_high ? across : 0);
  // Marks along the line just beyond the point.
  const Vec dir = along_x ? Vec{1, 0} : Vec{0, 1};
  double best_gap = 1e9, best_line = point;
  for (double d = 0.5; d <= 4.5; d += 1.0) {
    const double line = point + (point_high ? d : -d);
    const Vec origin = along_x ? Vec{0, line} : Vec{line, 0};
    if (!runs_along(dial, origin, dir, rest - 2, rest + 2).empty() && d - 0.5 < best_gap) best_gap = d - 0.5, best_line = line;
  }
  out.gap = best_gap;
  if (best_gap > 1e8) return out;
  const Vec origin = along_x ? Vec{0, best_line} : Vec{best_line, 0};
  const std::vector<double> runs = runs_along(dial, origin, dir, rest - 60, rest + 60);
  const double step = 0.1 * std::abs(scale);
  auto nearest = [&](double at) {
    double d = 1e9;
    for (double m : runs) d = std::min(d, std::abs(m - at));
    return d;
  };
  // From the rest mark outward, a tenth of travel at a time, to the scale's
  // end: the first division either way must be there, the others as far as
  // the scale goes.
  double worst = 0;
  for (int side : {-1, 1}) {
    worst = std::max(worst, nearest(rest + side * step));
    for (int k = 2; nearest(rest + side * k * step) <= 1.0; ++k) worst = std::max(worst, nearest(rest + side * k * step));
  }
  const double at_rest = nearest(rest);
  out.worst = std::max(worst, at_rest);
  return out;
}

TEST_F(CalibrationCheck, EverySliderMeetsItsScale) {
  for (GAUGEHDR* g : gauges()) {
    panel::for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
      if (e->element_type != ELEMENT_TYPE_SLIDER) return;
      auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
      const bool x_moves = s->x_source.token != 0 && s->x_scale != 0;
      const bool y_moves = s->y_source.token != 0 && s->y_scale != 0;
      if (x_moves == y_moves) return;  // the ball's path is a curve, not a scale
      const SliderResult r = read_slider(g, s);
      std::printf("  %-40s worst %5.1f px, point %.1f px from its marks\n", r.what.c_str(),
                  std::min(r.worst, 999.0), std::min(r.gap, 999.0));
      EXPECT_LE(r.worst, 1.0) << r.what;
      EXPECT_LE(r.gap, kTolerance) << r.what;
    });
  }
}

// The compass card behind its window: at every fifth degree a tick stands
// under the lubber line, a long one at every tenth.
TEST_F(CalibrationCheck, CompassCardShowsEveryFifthDegreeAtTheLubberLine) {
  GAUGEHDR* g = host.module().find_gauge("Whiskey");
  ASSERT_NE(g, nullptr) << "the module has no \"Whiskey\"";
  ELEMENT_MOVING_IMAGE* card = nullptr;
  panel::for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
    if (e->element_type == ELEMENT_TYPE_MOVING_IMAGE) card = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
  });
  ASSERT_NE(card, nullptr);
  const Picture strip = load_picture(card->header.bitmap_id);
  const Picture window = load_picture(card->header.bitmap_id + 1);
  // The lubber line: the window's columns of marks.
  double lo = 1e9, hi = -1e9;
  for (int x = 0; x < window.width; ++x)
    if (mark(window.at(x, window.height / 2))) lo = std::min(lo, double(x)), hi = std::max(hi, x + 1.0);
  ASSERT_LT(lo, hi);
  const double lubber = (lo + hi) / 2;
  // Tick middles along the strip's bottom row, and which reach up as long ticks.
  Dial d;
  d.width = strip.width, d.height = strip.height;
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x) d.px.push_back(strip.at(x, y));
  const std::vector<double> ticks = runs_along(d, {0, strip.height - 1.5}, {1, 0}, 0, strip.width);
  const std::vector<double> long_ticks = runs_along(d, {0, strip.height - 8.5}, {1, 0}, 0, strip.width);
  ASSERT_TRUE(host.gauges().install(g));
  double worst = 0;
  for (int heading = 0; heading <= 360; heading += 5) {
    host.world().write(token::compass_heading, heading);
    host.clock().tick();
    const double travel = (std::clamp(card->host_x, card->x_min, card->x_max) - card->x_min) /
                          (card->x_max - card->x_min) * (strip.width - window.width);
    const double under = lubber + travel;
    double off = 1e9;
    for (double t : heading % 10 == 0 ? long_ticks : ticks) off = std::min(off, std::abs(t - under));
    worst = std::max(worst, off);
    EXPECT_LE(off, 1.0) << "heading " << heading << ": strip column " << under;
  }
  std::printf("  %-40s worst %5.1f px\n", "Whiskey card", worst);
}

}  // namespace

namespace {

// The gauge sheet's poses: each needle with a table at its first, middle and
// last point, as the host turns it there.
TEST_F(CalibrationCheck, SheetPosesNeedlesAtThreeTablePoints) {
  for (GAUGEHDR* g : gauges()) {
    ASSERT_TRUE(host.gauges().install(g)) << g->name;
    host.clock().tick();
    for (int k = 0; k < 3; ++k) {
      const std::vector<double> values = panel::pose_gauge(g, k);
      std::size_t i = 0;
      panel::for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
        if (e->element_type != ELEMENT_TYPE_NEEDLE) return;
        auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
        ASSERT_LT(i, values.size());
        EXPECT_EQ(n->host_value, values[i++]);
        if (!n->table || n->table_count < 3) return;
        const NONLINEARITY& p = n->table[k == 0 ? 0 : k == 1 ? n->table_count / 2 : n->table_count - 1];
        EXPECT_EQ(n->host_value, p.value) << g->name;
        EXPECT_NEAR(n->host_angle, p.host_angle, 1e-9) << g->name << " pose " << k;
      });
    }
  }
}

}  // namespace

namespace {

// The faces as they were drawn before, rebuilt from today's: the check must
// find their faults.
double worst_of(const std::vector<NeedleResult>& results) {
  double w = 0;
  for (const NeedleResult& r : results) w = std::max(w, r.worst());
  return w;
}

// A face turned about a point by some degrees, clockwise (nearest pixel).
Picture turned(const Picture& p, double cx, double cy, double degrees) {
  Picture out = p;
  const double a = -degrees * kPi / 180, cs = std::cos(a), sn = std::sin(a);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const int sx = int(std::floor(cx + cs * dx - sn * dy)), sy = int(std::floor(cy + sn * dx + cs * dy));
      out.index[std::size_t(y) * p.width + x] = p.inside(sx, sy) ? p.index[std::size_t(sy) * p.width + sx] : 0;
    }
  return out;
}

TEST_F(CalibrationCheck, FindsADialWhoseZeroStandsOffTheTablesZero) {
  GAUGEHDR* g = host.module().find_gauge("Altimetro");
  ASSERT_NE(g, nullptr) << "the module has no \"Altimetro\"";
  EXPECT_LE(worst_of(read_needles(g)), kTolerance);
  // The graduation turned back by the 3.7 degrees between straight up and
  // the table's zero: every pointer over-reads.
  Faces faces;
  faces.replaced[304] = turned(load_picture(304), 149, 150, -3.7);
  for (const NeedleResult& r : read_needles(g, faces)) EXPECT_GT(r.worst(), kTolerance) << r.what;
}

TEST_F(CalibrationCheck, FindsARowOfDotsThatRunsOnPastFullScale) {
  GAUGEHDR* g = host.module().find_gauge("vor1");
  ASSERT_NE(g, nullptr) << "the module has no \"vor1\"";
  // One more dot on the course row, a dot's pitch beyond the full-scale one.
  Picture face = load_picture(9984);
  const int row = 151, from = 147 + 62 + 9, to = from + 5;
  std::uint8_t white = 0;
  for (std::size_t i = 0; i < face.palette.size(); ++i)
    if (face.palette[i].brightest() > face.palette[white].brightest()) white = std::uint8_t(i);
  for (int y = row - 2; y < row + 2; ++y)
    for (int x = from; x < to; ++x) face.index[std::size_t(y) * face.width + x] = white;
  Faces faces;
  faces.replaced[9984] = face;
  const std::vector<NeedleResult> results = read_needles(g, faces);
  ASSERT_FALSE(results.empty());
  EXPECT_GT(worst_of(results), kTolerance);
}

}  // namespace
