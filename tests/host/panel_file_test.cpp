// Panel configuration files: the reader on a good file and on a table of
// broken ones, each error at its line; the aircraft's own panel file drawn
// with every gauge where the gauge alone draws it; a file that fails draws
// nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/command.h"
#include "panel/panel_checks.h"
#include "panel/panel_drawing.h"
#include "panel/panel_file.h"
#include "render/render.h"
#include "test_support.h"

namespace {

using panel::PanelFile;
using panel::PanelProblems;

// A module of two gauges: "Round", 100 x 80 design pixels, and "Tall", 20 x 60.
GAUGEHDR round_gauge{}, tall_gauge{};
// find matches a gauge name exactly, case and all, and on a match writes the design size that
// heights are worked out from. It returns the address of one of the two headers above, so a test
// can tell by pointer which gauge a placement got.
const panel::PanelModule kModule{
    .name = "MOD",
    .find = [](std::string_view name, int* w, int* h) -> GAUGEHDR* {
      if (name == "Round") return *w = 100, *h = 80, &round_gauge;
      if (name == "Tall") return *w = 20, *h = 60, &tall_gauge;
      return nullptr;
    },
};

constexpr const char* kGood = R"(// a panel
[Window Titles]
Window00=Main panel   ; the main one
Window01=Pop-up

[WINDOW00]
Size_mm = 400, 300
position=7
visible=1
ident=MAIN_PANEL
background_color=10,20,30
gauge01=mod!Tall, 360, 200, 40, 100    // to the window's right and bottom edges exactly
Gauge00=MOD!Round, 10, 20, 200    // height from the gauge's aspect; a key in any case
colour=red

[Window01]
size_mm=220,180
window_pos=50,60
ident=1003
gauge00=MOD!Round, 10, 10, 200

[Views]
view_forward_dir=0,0,0
)";

TEST(PanelFileTest, ReadsAGoodFile) {
  PanelFile file;
  PanelProblems problems;
  // read_panel works on the text alone; resolve_panel then takes its result, looks up the gauges
  // in the module and fills in their pointers and missing heights.
  ASSERT_TRUE(panel::read_panel(kGood, "p.cfg", &file, &problems));
  // The message is streamed only when the assertion fails, so errors[0] is not touched while the
  // list is empty after a good run.
  ASSERT_TRUE(panel::resolve_panel(&file, kModule, &problems)) << problems.errors[0];
  // The whole list is compared, so one warning more would fail too: the key inside the ignored
  // [Views] gets none of its own.
  EXPECT_EQ(problems.warnings, (std::vector<std::string>{"p.cfg:14: unknown key colour in [WINDOW00] ignored",
                                                         "p.cfg:22: unknown section [Views] ignored"}));
  ASSERT_EQ(file.windows.size(), 2u);
  const panel::PanelWindow& main = file.windows[0];
  EXPECT_EQ(main.title, "Main panel");
  EXPECT_TRUE(main.main);
  EXPECT_TRUE(main.visible);
  EXPECT_EQ(main.width, 400);
  EXPECT_EQ(main.height, 300);
  EXPECT_EQ(main.position, 7);
  EXPECT_EQ(main.background, (panel::Rgba{10, 20, 30, 255}));
  ASSERT_EQ(main.gauges.size(), 2u);
  // In gaugeNN order, whatever the order of the lines.
  EXPECT_EQ(main.gauges[0].name, "Round");
  EXPECT_EQ(main.gauges[0].gauge, &round_gauge);
  EXPECT_EQ(main.gauges[0].height, 160);  // 200 x 80 / 100
  // By its aspect the gauge would be 40 x 60 / 20 = 120 high; 100 shows that a fourth number in
  // the line wins.
  EXPECT_EQ(main.gauges[1].height, 100);  // as given, stretched
  const panel::PanelWindow& popup = file.windows[1];
  EXPECT_EQ(popup.ident, 1003u);
  // [Window01] has no visible key, and starts hidden.
  EXPECT_FALSE(popup.visible);
  EXPECT_TRUE(popup.has_window_pos);
  EXPECT_EQ(popup.window_y, 60);

  // find takes an ident as text, a title or a section name, and answers with a pointer into
  // file.windows, or nullptr when nothing matches. Titles and MAIN_PANEL match in any case.
  EXPECT_EQ(file.find("1003"), &popup);
  EXPECT_EQ(file.find("pop-up"), &popup);
  EXPECT_EQ(file.find("Window01"), &popup);
  EXPECT_EQ(file.find("main_panel"), &main);
  EXPECT_EQ(file.find("1005"), nullptr);
}

TEST(PanelFileTest, EveryErrorNamesItsLine) {
  const std::string head = "[Window00]\nsize_mm=400,300\nident=MAIN_PANEL\n";  // lines 1 to 3
  // A gauge may touch its window's edges but not pass them: 201 + 200 = 401 is one pixel over the
  // width of 400, and 141 + 160 = 301 one over the height of 300. Where h is left out the check
  // uses the worked-out height, 200 x 80 / 100 = 160. Gauge keys are compared by their number, so
  // gauge0 repeats gauge00.
  struct Case {
    std::string text;
    std::string error;  // the first error, whole
  } cases[] = {
      {head + "size_mm=1,2\n", "p.cfg:4: size_mm is given twice in [Window00] (first at line 2)"},
      {head + "[window00]\n", "p.cfg:4: section [window00] is given twice (first at line 1)"},
      {head + "visible=yes\n", "p.cfg:4: visible=yes: expected 0 or 1"},
      {head + "background_color=1,2\n", "p.cfg:4: background_color=1,2: expected R,G,B: three whole numbers from 0 to 255"},
      {head + "gauge00=MOD!Round, 10, ten, 50\n", "p.cfg:4: gauge00: y \"ten\" is not a whole number of window pixels"},
      {head + "gauge00=MOD!Round, 10, 10, 0\n", "p.cfg:4: gauge00: w \"0\" is not a whole number from 1 to 16384"},
      {head + "gauge00=MOD Round, 10, 10, 50\n", "p.cfg:4: gauge00=MOD Round, 10, 10, 50: expected MODULE!GaugeName, x, y, w[, h]"},
      {head + "gauge00=MOD!Round, 1, 1, 5\ngauge0=MOD!Round, 1, 1, 5\n",
       "p.cfg:5: gauge00 is given twice in [Window00] (first at line 4)"},
      {head + "gauge00=MOD!Dial, 10, 10, 50\n", "p.cfg:4: the module MOD has no gauge \"Dial\""},
      {head + "gauge00=OTHER!Round, 10, 10, 50\n", "p.cfg:4: unknown module OTHER (the module loaded is MOD)"},
      {head + "gauge00=MOD!Round, 250, 10, 200\n",
       "p.cfg:4: MOD!Round at (250, 10), 200 x 160, lies outside its window \"Window00\" of 400 x 300"},
      {head + "gauge00=MOD!Round, 201, 10, 200, 160\n",
       "p.cfg:4: MOD!Round at (201, 10), 200 x 160, lies outside its window \"Window00\" of 400 x 300"},
      {head + "gauge00=MOD!Round, 10, 141, 200, 160\n",
       "p.cfg:4: MOD!Round at (10, 141), 200 x 160, lies outside its window \"Window00\" of 400 x 300"},
      {head + "gauge00=MOD!Tall, 10, -1, 20\n",
       "p.cfg:4: MOD!Tall at (10, -1), 20 x 60, lies outside its window \"Window00\" of 400 x 300"},
      {head + "[Window01]\nident=1003\n", "p.cfg:4: [Window01] has no size: give size_mm=W,H"},
      {head + "[Window01]\nsize_mm=10,10\n", "p.cfg:4: [Window01] has no ident: give ident=N, or ident=MAIN_PANEL for the main panel"},
      {head + "[Window01]\nsize_mm=10,10\nident=MAIN_PANEL\n", "p.cfg:4: [Window01] is a second MAIN_PANEL (the first is at line 1)"},
      {head + "[Window01]\nsize_mm=9,9\nident=7\n[Window02]\nsize_mm=9,9\nident=7\n",
       "p.cfg:7: [Window02] has ident 7, as the window at line 4 has"},
      {head + "position=2\nwindow_pos=1,1\n", "p.cfg:1: [Window00] gives both position and window_pos"},
      {head + "[Window Titles]\nWindow05=Lost\n", "p.cfg:5: a title is given for Window05, which has no section"},
      {head + "just words\n", "p.cfg:4: expected KEY=VALUE or [SECTION], not \"just words\""},
      {head + "[Window01\n", "p.cfg:4: a section head must end with ]"},
      {"size_mm=1,1\n" + head, "p.cfg:1: size_mm stands outside any section"},
      {"[Window00]\nsize_mm=400,300\nident=12\n", "p.cfg:1: no window has ident=MAIN_PANEL"},
      {"// nothing\n", "p.cfg:1: no [WindowNN] section: a panel needs at least its main window"},
  };
  for (const Case& c : cases) {
    PanelFile file;
    PanelProblems problems;
    // The first error may come from either step: read_panel finds what is wrong in the text
    // itself, while an unknown module or gauge needs kModule and so comes from resolve_panel,
    // which runs only on a file that was read.
    if (panel::read_panel(c.text, "p.cfg", &file, &problems)) panel::resolve_panel(&file, kModule, &problems);
    ASSERT_FALSE(problems.errors.empty()) << c.text;
    EXPECT_EQ(problems.errors[0], c.error) << c.text;
  }
}

// A file as an editor saves it: a byte order mark first is no text; a near
// miss of a name is answered with the name meant; one cause, one error.
TEST(PanelFileTest, FilesAsEditorsSaveThem) {
  // find answers for one exact name and cannot list what the module holds, so the names a
  // suggestion is picked from are given in a copy.
  panel::PanelModule module = kModule;
  module.gauges = {"Round", "Tall"};
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "panel_file_test_bom.cfg";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[Window00]\r\nsize_mm=400,300\r\nident=MAIN_PANEL\r\n";
  {
    PanelFile file;
    PanelProblems problems;
    EXPECT_TRUE(panel::read_panel_file(path.string(), &file, &problems)) << problems.errors[0];
    EXPECT_TRUE(problems.warnings.empty()) << problems.warnings[0];
  }
  std::filesystem::remove(path);

  const std::string head = "[Window00]\nsize_mm=400,300\nident=MAIN_PANEL\n";  // lines 1 to 3
  // Both lists must match in full, which shows that a refused value brings no second error:
  // size_mm=100000,70000 is told once, with no word of a missing size. Unknown keys and sections
  // are warnings and leave the file readable, but a gauge differing in case alone, round for
  // Round, is an error.
  struct Case {
    std::string text;
    std::vector<std::string> errors;  // every one, whole
    std::vector<std::string> warnings;
  } cases[] = {
      {head + "gauge00=MOD!round, 10, 10, 50\n", {"p.cfg:4: the module MOD has no gauge \"round\" (did you mean \"Round\"?)"}},
      {head + "gauge00=MOD!Tal, 10, 10, 5\n", {"p.cfg:4: the module MOD has no gauge \"Tal\" (did you mean \"Tall\"?)"}},
      {head + "gauge00=MOD!Dial, 10, 10, 50\n", {"p.cfg:4: the module MOD has no gauge \"Dial\""}},
      {head + "gauge00=MDO!Round, 10, 10, 50\n",
       {"p.cfg:4: unknown module MDO (the module loaded is MOD) (did you mean \"MOD\"?)"}},
      {head + "sise_mm=1,1\nguage03=MOD!Round, 1, 1, 5\n", {},
       {"p.cfg:4: unknown key sise_mm in [Window00] ignored (did you mean \"size_mm\"?)",
        "p.cfg:5: unknown key guage03 in [Window00] ignored (did you mean \"gauge03\"?)"}},
      {head + "[Windw01]\n", {}, {"p.cfg:4: unknown section [Windw01] ignored (did you mean \"Window01\"?)"}},
      {"[Window00]\nsize_mm=100000,70000\nident=MAIN_PANEL\n",
       {"p.cfg:2: size_mm=100000,70000: expected W,H: two whole numbers from 1 to 16384"}},
      {head + "[Window01]\nsize_mm=10,10\nident=popup\n",
       {"p.cfg:6: ident=popup: expected MAIN_PANEL or a whole number from 1 to 4294967295"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PanelFile file;
    PanelProblems problems;
    if (panel::read_panel(c.text, "p.cfg", &file, &problems)) panel::resolve_panel(&file, module, &problems);
    EXPECT_EQ(problems.errors, c.errors);
    EXPECT_EQ(problems.warnings, c.warnings);
  }
}

// The layout checked whole: a gauge over an earlier one, and gauges shown
// larger than their pictures, each told or all in one line.
TEST(PanelFileTest, LayoutWarnsOfOverlapsAndEnlargedGauges) {
  // Traced: gauge00 covers (0, 0) to (100, 80) and gauge01 starts at (90, 70), so they share a
  // corner of 10 x 10. gauge01 has its design size and is not enlarged; gauge02 becomes 150 x 80 /
  // 100 = 120 high and gauge03 30 x 60 / 20 = 90 high, both clear of the others.
  const std::string text = "[Window00]\nsize_mm=400,300\nident=MAIN_PANEL\ngauge00=MOD!Round, 0, 0, 100\n"
                           "gauge01=MOD!Tall, 90, 70, 20\ngauge02=MOD!Round, 200, 0, 150\ngauge03=MOD!Tall, 300, 200, 30\n";
  PanelFile file;
  PanelProblems problems;
  ASSERT_TRUE(panel::read_panel(text, "p.cfg", &file, &problems));
  ASSERT_TRUE(panel::resolve_panel(&file, kModule, &problems));
  // The third argument asks for a line for each enlarged gauge; left out below, they share one
  // line.
  panel::check_layout(file, &problems, true);
  EXPECT_EQ(problems.warnings,
            (std::vector<std::string>{
                "p.cfg:5: gauge01 MOD!Tall at (90, 70), 20 x 60 overlaps gauge00 MOD!Round at (0, 0), 100 x 80 (line 4), and is drawn over it",
                "p.cfg:6: gauge02 MOD!Round is shown 150 x 120, larger than its pictures (100 x 80): they are drawn enlarged",
                "p.cfg:7: gauge03 MOD!Tall is shown 30 x 90, larger than its pictures (20 x 60): they are drawn enlarged"}));
  problems = {};
  panel::check_layout(file, &problems);
  ASSERT_EQ(problems.warnings.size(), 2u);
  EXPECT_EQ(problems.warnings[1], "p.cfg:6: 2 gauges are shown larger than their pictures, drawn enlarged: Round (line 6) "
                                  "1.5x, Tall (line 7) 1.5x (validate --panel lists each)");
}

std::string panel_file() { return VELDAN_PANEL_FILE; }

// The aircraft's panel: every window's gauges where the gauge drawn alone at
// the same size has them, pixel for pixel at sampled points.
class AircraftPanelTest : public ModuleTest {};

TEST_F(AircraftPanelTest, EachGaugeStandsInItsWindowAsItDrawsAlone) {
  panel::Renderer renderer(host);
  PanelFile file;
  PanelProblems problems;
  ASSERT_TRUE(panel::read_panel_file(panel_file(), &file, &problems)) << problems.errors[0];
  ASSERT_TRUE(panel::resolve_with_host(&file, host, renderer, &problems)) << problems.errors[0];
  // No warning but the one line naming the gauges it shows enlarged on purpose (the pop-ups at twice their size).
  ASSERT_EQ(problems.warnings.size(), 1u) << problems.warnings[1];
  EXPECT_NE(problems.warnings[0].find("gauges are shown larger than their pictures"), std::string::npos) << problems.warnings[0];
  ASSERT_EQ(file.windows.size(), 4u);
  for (uint32_t ident : {1003u, 1005u, 1007u}) EXPECT_NE(file.by_ident(ident), nullptr) << ident;
  std::string error;
  ASSERT_TRUE(panel::install_panel(host, file, &error)) << error;
  // Set and ticked before the first drawing, with no tick afterwards, so a window and its gauges
  // alone are drawn from the same state of the world.
  world.write(74, 12345);
  host.clock().tick(0);
  int sampled = 0;
  for (const panel::PanelWindow& w : file.windows) {
    const panel::Canvas window = panel::draw_window(renderer, host, w);
    ASSERT_EQ(window.width(), w.width);
    ASSERT_EQ(window.height(), w.height);
    for (const panel::PanelGauge& g : w.gauges) {
      // The cast keeps the fraction: 150 / 100 in whole numbers would give a scale of 1. Width
      // alone sets the scale, so the two pictures agree in size where the height follows from the
      // aspect.
      const panel::Canvas alone = renderer.render(g.gauge, double(g.width) / g.design_width);
      // Seven by seven points at eighths of the gauge, off its left and top edges: with a width of
      // 100, x runs 12, 25, 37 up to 87.
      for (int sy = 1; sy < 8; ++sy) {
        for (int sx = 1; sx < 8; ++sx) {
          const int x = g.width * sx / 8, y = g.height * sy / 8;
          // Where the gauge is not fully opaque the window's background can show through it, so
          // the colours may rightly differ.
          if (alone.at(x, y).a != 255) continue;
          ++sampled;
          EXPECT_EQ(window.at(g.x + x, g.y + y), alone.at(x, y)) << w.title << " " << g.name << " at " << x << ", " << y;
        }
      }
      const auto spot = panel::gauge_at(host, w, g.x + g.width / 2, g.y + g.height / 2);
      ASSERT_TRUE(spot) << g.name;
      EXPECT_EQ(spot->gauge, g.gauge);
    }
  }
  // Keeps the test from passing with nearly all points skipped. One gauge gives at most 49, so
  // more than 400 needs at least nine gauges (8 x 49 = 392).
  EXPECT_GT(sampled, 400);
}

// A file that fails is told line by line and nothing is drawn from it.
TEST(PanelCommandTest, ABrokenFileDrawsNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "veldan_panel_file_test";
  fs::create_directories(dir);
  const std::string cfg = (dir / "broken.cfg").string(), out = (dir / "out.png").string();
  // A picture left by an earlier run would make the last check fail.
  fs::remove(out);
  // Two separate faults: 100 + 302 = 402 passes the width of 300, and the second gauge line names
  // an unknown gauge. Both are looked for below, so resolving must go on after the first.
  std::ofstream(cfg) << "[Window00]\nsize_mm=300,300\nident=MAIN_PANEL\n"
                        "gauge00=VELDAN_GAUGE!Attitude, 100, 100, 302\n"
                        "gauge01=VELDAN_GAUGE!Nothing, 0, 0, 10\n";
  const std::string module = module_path();
  // The array holds bare pointers, so cfg, module and out are named strings that outlive the call;
  // the 7 passed to run counts the entries.
  const char* argv[] = {"panelhost", "render", "--panel", cfg.c_str(), "--module", module.c_str(), out.c_str()};
  // Capture starts before the run, and the flush comes before it ends, or buffered text could miss
  // it.
  testing::internal::CaptureStderr();
  const int status = panel::cli::run(7, argv);
  std::fflush(stderr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("broken.cfg:4: VELDAN_GAUGE!Attitude at (100, 100), 302 x 311, lies outside its window"),
            std::string::npos) << err;
  EXPECT_NE(err.find("broken.cfg:5: the module VELDAN_GAUGE has no gauge \"Nothing\""), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out));
}

// A window's picture (file=) read beside the panel file, stretched to the
// window and drawn under the gauges; one missing, or no picture, is an
// error at its line.
TEST(PanelFileTest, WindowPicturesBesideThePanelFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "panel_file_test_picture";
  fs::create_directories(dir);
  panel::Canvas picture(2, 1, panel::Rgba{200, 10, 10, 255});
  picture.at(1, 0) = panel::Rgba{10, 10, 200, 255};
  ASSERT_TRUE(picture.write_png((dir / "face.png").string()));
  std::ofstream(dir / "text.png") << "not a picture";
  const std::string head = "[Window00]\nsize_mm=40,30\nident=MAIN_PANEL\nbackground_color=1,2,3\n";
  struct Case {
    std::string file_line;
    std::string error;  // empty: read
  } cases[] = {
      {"file=face.png\n", ""},
      {"file=none.png\n", "panel.cfg:5: file=none.png: cannot read the picture "},
      {"file=text.png\n", "panel.cfg:5: file=text.png: cannot read the picture "},
      {"file=\n", "panel.cfg:5: file=: expected the file name of a picture beside the panel file"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "panel.cfg") << head << c.file_line;
    PanelFile file;
    PanelProblems problems;
    // The picture is loaded by the read itself, from the folder of the path given, and needs no
    // resolving; hence the test reads a file and not a text.
    const bool read = panel::read_panel_file((dir / "panel.cfg").string(), &file, &problems);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << problems.errors[0];
      const panel::PanelWindow& w = file.windows[0];
      ASSERT_EQ(w.picture.width(), 40);  // stretched to the window
      ASSERT_EQ(w.picture.height(), 30);
      panel::Canvas drawn(40, 30);
      panel::draw_background(drawn, w, {0, 0, 40, 30});
      EXPECT_EQ(drawn.at(0, 15), (panel::Rgba{200, 10, 10, 255})) << "the picture's left, not the colour";
      EXPECT_EQ(drawn.at(39, 15), (panel::Rgba{10, 10, 200, 255}));
      panel::Canvas boxed(40, 30, panel::Rgba{9, 9, 9, 255});
      // The box is x, y, width, height: columns 30 to 39 are drawn, column 0 is not.
      panel::draw_background(boxed, w, {30, 0, 10, 30});
      EXPECT_EQ(boxed.at(0, 15), (panel::Rgba{9, 9, 9, 255})) << "outside the box left as it was";
      EXPECT_EQ(boxed.at(39, 15), (panel::Rgba{10, 10, 200, 255}));
    } else {
      EXPECT_FALSE(read);
      ASSERT_EQ(problems.errors.size(), 1u);
      const std::string& e = problems.errors[0];
      // Searched for, not compared whole: the message begins with the temporary folder and may go
      // on after these words.
      EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
