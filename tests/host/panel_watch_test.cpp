// view --watch without its windows: a module's file written anew while the
// panel runs is reloaded in its place, the world flying on; a replacement
// that cannot load, fails the contract checks, faults in its init routine
// or lacks a gauge the panel shows is refused in words, the last good one
// drawing on; a panel file rewritten is laid out anew, and one that no
// longer reads keeps the last good layout.
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

#include "cli/contract_checks.h"
#include "panel/panel_drawing.h"
#include "sim/tokens.h"
#include "test_support.h"
#include "window/live_flight.h"
#include "window/panel_watch.h"

namespace {

std::string fixture_file(const std::string& name) { return beside_test(("fixtures\\" + name).c_str()); }

// A panel of one gauge of WATCHED.dll in a folder of its own.
std::string write_panel(const std::string& dir, int x, const std::string& more = "") {
  const std::string path = dir + "\\panel.cfg";
  std::ofstream(path) << "[Window00]\nsize_mm=400,300\nident=MAIN_PANEL\ngauge00=WATCHED!Attitude, " << x
                      << ", 10, 120\n" << more;
  return path;
}

// Which pixels of a gauge's picture are not clear: what it shows, in short.
std::string shown(panel::Renderer& renderer, const panel::PanelFile& file) {
  const panel::Canvas picture = panel::draw_placement(renderer, file.windows[0].gauges[0]);
  std::string out;
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < picture.width(); x += 7) out += picture.at(x, y).a ? '#' : '.';
  }
  return out;
}

// A panel of WATCHED.dll, first a copy of that module, running under the watch.
class Watched : public ::testing::Test {
 protected:
  void start(const std::string& first) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "panelhost_watch";
    CreateDirectoryA(dir.c_str(), nullptr);
    module = dir + "\\WATCHED.dll";
    panel_path = write_panel(dir, 10);
    ASSERT_TRUE(CopyFileA(first.c_str(), module.c_str(), FALSE));
    host.load_from_copies(true);
    std::string error;
    ASSERT_TRUE(host.module().load(module, &error)) << error;
    ASSERT_TRUE(host.module().start());
    panel::PanelProblems problems;
    ASSERT_TRUE(panel::read_panel_file(panel_path, &file, &problems));
    ASSERT_TRUE(panel::resolve_with_host(&file, host, renderer, &problems));
    ASSERT_TRUE(panel::install_panel(host, file, &error)) << error;
    watch = std::make_unique<panel::window::PanelWatch>(
        host, renderer, file,
        panel::window::WatchOptions{.panel_path = panel_path,
                                    .accept = [](panel::PanelHost& h, panel::LoadedModule& m) {
                                      return panel::cli::contract_checks_refusal("view", h, m);
                                    },
                                    .settle_seconds = 0.0});
  }
  // Another file over the module's, written now.
  void replace(const std::string& from) {
    ASSERT_TRUE(CopyFileA(from.c_str(), module.c_str(), FALSE)) << from << ": " << GetLastError();
    HANDLE h = CreateFileA(module.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME written;
    GetSystemTimeAsFileTime(&written);
    SetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
  }
  // A change is taken once it has held still: two looks.
  panel::window::PanelWatch::Outcome look() {
    watch->look(now += 1);
    return watch->look(now += 1);
  }

  std::string dir, module, panel_path;
  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Renderer renderer{host};
  panel::PanelFile file;
  std::unique_ptr<panel::window::PanelWatch> watch;
  double now = 0;
};

TEST_F(Watched, AModuleWrittenAnewRunsInPlaceAndABrokenOneLeavesTheLastGoodRunning) {
  start(fixture_file("fixture_sound.dll"));
  world.write(panel::token::bank, 12.0);
  for (int i = 0; i < 3; ++i) host.clock().tick();
  const double flown = world.now();
  const std::string first = shown(renderer, file);
  EXPECT_EQ(look().message, "");

  // Another build of the module over the file (which the host does not hold:
  // it runs a copy), its gauge of the same name drawn where the old one was.
  replace(module_path());
  const panel::window::PanelWatch::Outcome reloaded = look();
  EXPECT_TRUE(reloaded.laid_anew);
  EXPECT_FALSE(reloaded.refused);
  EXPECT_EQ(reloaded.message, "WATCHED.dll reloaded: its gauges start afresh, the world flies on");
  ASSERT_EQ(host.modules().size(), 1u);
  GAUGEHDR* gauge = file.windows[0].gauges[0].gauge;
  EXPECT_TRUE(host.module().holds(gauge));
  EXPECT_TRUE(host.installed(gauge));
  EXPECT_EQ(world.now(), flown);
  EXPECT_EQ(world.vars().get(panel::token::bank), 12.0);
  host.clock().tick();
  const std::string second = shown(renderer, file);
  EXPECT_NE(second, first);

  // Replacements that are refused, each in its words; the last good one draws on.
  struct Broken {
    std::string from;  // a fixture, or "" for a file that is no module
    std::string words;
    std::string also = "";  // more words the message holds
  };
  for (const Broken& b : {Broken{"", "WATCHED.dll not reloaded: not a 32-bit Windows DLL"},
                          Broken{"fixture_header.dll", "WATCHED.dll not reloaded: it fails the contract check header"},
                          // The fault names the file as the developer knows it, not its copy.
                          Broken{"fixture_init_crash.dll", "WATCHED.dll not reloaded: the module's init routine crashed",
                                 "(WATCHED.dll+0x"},
                          Broken{"MYGAUGE.dll", "the module WATCHED has no gauge \"Attitude\""}}) {
    if (b.from.empty()) {
      std::ofstream(module, std::ios::binary) << "not a module at all";
    } else {
      replace(fixture_file(b.from));
    }
    const panel::window::PanelWatch::Outcome refused = look();
    EXPECT_TRUE(refused.refused) << b.from;
    EXPECT_FALSE(refused.laid_anew) << b.from;
    EXPECT_NE(refused.message.find(b.words), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find(b.also), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find("; the last good one runs on"), std::string::npos) << refused.message;
    ASSERT_EQ(host.modules().size(), 1u) << b.from;
    EXPECT_EQ(file.windows[0].gauges[0].gauge, gauge) << b.from;
    EXPECT_TRUE(host.installed(gauge)) << b.from;
    host.clock().tick();
    EXPECT_EQ(shown(renderer, file), second) << b.from;
  }

  // The panel file rewritten: laid out anew, a module it names anew joining
  // the panel; one that no longer reads keeps the layout.
  ASSERT_TRUE(CopyFileA(fixture_file("MYGAUGE.dll").c_str(), (dir + "\\MYGAUGE.dll").c_str(), FALSE));
  write_panel(dir, 200, "gauge01=MYGAUGE!MyClock, 200, 150, 60\n");
  const panel::window::PanelWatch::Outcome moved = look();
  EXPECT_TRUE(moved.laid_anew);
  EXPECT_EQ(moved.message, "panel.cfg reloaded: the windows laid out anew");
  EXPECT_EQ(file.windows[0].gauges[0].x, 200);
  EXPECT_EQ(file.windows[0].gauges[0].gauge, gauge);
  ASSERT_EQ(host.modules().size(), 2u);
  EXPECT_EQ(host.modules()[1]->module.name(), "MYGAUGE");
  EXPECT_TRUE(host.installed(file.windows[0].gauges[1].gauge));
  std::ofstream(panel_path) << "[Window00]\nsize_mm=400,300\nident=MAIN_PANEL\ngauge00=WATCHED!Attitude, 10\n";
  const panel::window::PanelWatch::Outcome unread = look();
  EXPECT_TRUE(unread.refused);
  EXPECT_NE(unread.message.find("panel.cfg not reloaded: " + panel_path + ":4: "), std::string::npos) << unread.message;
  EXPECT_NE(unread.message.find("; the last good layout stays"), std::string::npos) << unread.message;
  EXPECT_EQ(file.windows[0].gauges[0].x, 200);
}

// The module that took another's place has its faults told afresh, though
// the one before it had told as many.
TEST_F(Watched, AReloadedModulesFaultsAreToldAfresh) {
  start(fixture_file("fixture_callback_crash.dll"));
  std::FILE* quiet = std::fopen((dir + "\\told.txt").c_str(), "w");
  panel::Mouse mouse(host);
  panel::window::LiveFlight live(host, renderer, mouse, file, {}, {.out = quiet, .err = quiet});
  host.stop_faulted_modules(true);
  // Below sea level: its needle's callback crashes.
  world.set_quantity("ground", -1500);
  world.set_quantity("altitude", -1000);
  auto fault_told = [&] {
    live.set_message("");
    for (int i = 0; i < 3; ++i) {
      host.clock().tick();
      live.after_module_calls();
    }
    return live.message();
  };
  EXPECT_EQ(fault_told().rfind("FAULT: WATCHED: ", 0), 0u) << live.message();
  replace(fixture_file("fixture_callback_crash.dll"));
  EXPECT_TRUE(look().laid_anew);
  EXPECT_FALSE(host.modules().front()->stopped);
  EXPECT_EQ(fault_told().rfind("FAULT: WATCHED: ", 0), 0u) << live.message();
  std::fclose(quiet);
}

}  // namespace
