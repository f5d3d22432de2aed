// Panels of several modules: one world, one clock and one service table for
// them all, each gauge run, drawn and faulted by its own module; the modules
// of a panel file found where an aircraft keeps them, and the commands that
// run panels taking such files.
#include <windows.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "core/panel_host.h"
#include "panel/panel_modules.h"
#include "render/render.h"
#include "test_support.h"
#include "token_table.h"

namespace {

std::string fixture_file(const std::string& name) { return beside_test(("fixtures\\" + name).c_str()); }

std::string temp_folder(const char* name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string dir = std::string(temp) + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Our module first and another beside it, in one host.
class TwoModules : public ::testing::Test {
 protected:
  void load(const std::string& second) {
    std::string error;
    ASSERT_TRUE(host.module().load(module_path(), &error)) << error;
    other = &host.add_module();
    ASSERT_TRUE(other->module.load(fixture_file(second), &error)) << error;
  }
  void TearDown() override {
    for (const auto& m : host.modules()) m->module.unload();
  }
  // Whether every element list service a log holds was called with that element, and one was.
  static bool only(const panel::ModuleLog& log, const ELEMENT_HEADER* top) {
    for (const panel::ServiceCall& c : log.service_calls()) {
      if (c.element != top) return false;
    }
    return !log.service_calls().empty();
  }

  panel::sim::World world;
  panel::PanelHost host{world};
  panel::HostedModule* other = nullptr;
};

// Each gauge is found in its own module, drawn from its own bitmaps, and its
// module's calls of the one service table land in that module's log: the
// standard routines of each act on the top element of its own gauge 0.
TEST_F(TwoModules, EachGaugeRunsInItsOwnModuleAndItsServiceCallsLandInItsLog) {
  load("MYGAUGE.dll");
  GAUGEHDR* altimeter = host.find_gauge("VELDAN_GAUGE!Altimetro");
  GAUGEHDR* clock = host.find_gauge("MyClock");
  ASSERT_NE(altimeter, nullptr);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(host.find_gauge("mygauge!MyClock"), clock);
  EXPECT_EQ(host.find_gauge("VELDAN_GAUGE!MyClock"), nullptr);
  EXPECT_EQ(&host.owner(altimeter), host.modules().front().get());
  EXPECT_EQ(&host.owner(clock), other);
  ASSERT_TRUE(host.install(altimeter));
  ASSERT_TRUE(host.install(clock));
  EXPECT_EQ(host.all_installed(), (std::vector<GAUGEHDR*>{altimeter, clock}));
  host.module().log().clear_service_calls();
  other->module.log().clear_service_calls();
  host.clock().tick();
  EXPECT_TRUE(only(host.module().log(), host.module().gauge(0)->element_list[0]));
  EXPECT_TRUE(only(other->module.log(), other->module.gauge(0)->element_list[0]));

  panel::Renderer renderer(host);
  int w = 0, h = 0;
  ASSERT_TRUE(renderer.design_size(clock, &w, &h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_GT(renderer.render(altimeter, 1.0).width(), 200);
  EXPECT_EQ(renderer.render(clock, 2.0).width(), 16);
  EXPECT_TRUE(renderer.missing_bitmaps().empty());
}

// A module that faults is stopped, its gauges keeping what they last showed,
// while the other module's gauges go on following the world.
TEST_F(TwoModules, AModuleThatFaultsStopsWhileTheOtherGoesOn) {
  load("fixture_callback_crash.dll");
  host.stop_faulted_modules(true);
  GAUGEHDR* ours = host.find_gauge("VELDAN_GAUGE!Altimetro");
  GAUGEHDR* theirs = host.find_gauge("fixture_callback_crash!Attitude");
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  ASSERT_TRUE(host.install(ours));
  ASSERT_TRUE(host.install(theirs));
  world.write(veldan::token::indicated_altitude, -5);  // the fixture's needle crashes below zero
  host.clock().tick();
  ASSERT_EQ(other->module.log().module_faults().size(), 1u);
  EXPECT_NE(other->module.log().module_faults()[0].find("its value callback crashed"), std::string::npos);
  EXPECT_TRUE(other->stopped);
  EXPECT_FALSE(host.modules().front()->stopped);
  EXPECT_TRUE(host.module().log().module_faults().empty());

  panel::Renderer renderer(host);
  const panel::Canvas before = renderer.render(ours, 1.0);
  const size_t their_calls = other->module.log().service_calls().given();
  world.write(veldan::token::indicated_altitude, 3000);
  host.clock().tick();
  EXPECT_EQ(other->module.log().service_calls().given(), their_calls);
  EXPECT_NE(renderer.render(ours, 1.0).pixels(), before.pixels());
}

// The modules a panel file names are found beside it, then in the folders
// given, then beside panelhost.exe; a file given outright is its module's.
// One found nowhere is named at its line with every place looked, each
// written with one kind of separator.
TEST(PanelModules, FoundWhereTheAircraftKeepsThemOrNamedWithEveryPlaceLooked) {
  panel::PanelFile file;
  panel::PanelProblems problems;
  ASSERT_TRUE(panel::read_panel("[Window00]\nsize_mm=600,400\nident=MAIN_PANEL\n"
                                "gauge00=MYGAUGE!MyClock, 0, 0, 50\n"
                                "gauge01=VELDAN_GAUGE!Altimetro, 100, 0, 302\n"
                                "gauge02=NOSUCH!Dial, 0, 100, 50\n",
                                "p.cfg", &file, &problems));
  const std::string fixtures = beside_test("fixtures");
  const std::string bin = beside_test("");
  std::vector<panel::ModuleFile> found;
  EXPECT_FALSE(panel::find_panel_modules(file, fixtures + "\\p.cfg",
                                         {.folders = {"C:/nowhere"}, .program_folder = bin}, &found, &problems));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, fixtures + "\\MYGAUGE.dll");
  EXPECT_EQ(found[0].line, 4);
  EXPECT_EQ(found[1].path, bin + "VELDAN_GAUGE.dll");
  ASSERT_EQ(problems.errors.size(), 1u);
  EXPECT_EQ(problems.errors[0], "p.cfg:6: the module NOSUCH is not found: looked for " + fixtures +
                                    "\\NOSUCH.dll (beside the panel file), C:/nowhere/NOSUCH.dll (in --module-path), " +
                                    bin + "NOSUCH.dll (beside panelhost.exe); --module FILE names its file, "
                                          "--module-path DIR another folder to look in");

  // Given outright, a file is its module's wherever it lies; a second folder is looked in.
  problems = {};
  EXPECT_TRUE(panel::find_panel_modules(file, "p.cfg",
                                        {.files = {"elsewhere\\nosuch.DLL"}, .folders = {"C:/nowhere", fixtures},
                                         .program_folder = bin},
                                        &found, &problems));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, fixtures + "\\MYGAUGE.dll");
  EXPECT_EQ(found[2].path, "elsewhere\\nosuch.DLL");

  EXPECT_EQ(panel::join_path("a\\b/c", "X.dll"), "a\\b\\c\\X.dll");
  EXPECT_EQ(panel::join_path("a/b/", "X.dll"), "a/b/X.dll");
  EXPECT_EQ(panel::join_path("", "X.dll"), "X.dll");
}

// A gauge line's module written with .dll is read without it, with a
// warning at its line; one written with a folder, or .dll alone, is refused
// there with the reason.
TEST(PanelModules, AModuleNameWithDllOrAFolderIsTakenOrRefusedAtItsLine) {
  const std::string head = "[Window00]\nsize_mm=600,400\nident=MAIN_PANEL\n";
  struct Case {
    const char* line;
    bool read;
    const char* says;  // in the warning or the error
  };
  const Case cases[] = {
      {"gauge00=VELDAN_GAUGE.dll!Attitude, 0, 0, 50", true,
       "p.cfg:4: gauge00: the module VELDAN_GAUGE.dll is read as VELDAN_GAUGE (a gauge line names a module by its "
       "file name without .dll)"},
      {"gauge00=MyGauge.DLL!MyClock, 0, 0, 50", true, "the module MyGauge.DLL is read as MyGauge"},
      {"gauge00=sub\\MYGAUGE!MyClock, 0, 0, 50", false,
       "p.cfg:4: gauge00: the module \"sub\\MYGAUGE\" is named with a folder; a gauge line names a module by its "
       "file name alone"},
      {"gauge00=.dll!MyClock, 0, 0, 50", false, "p.cfg:4: gauge00: \".dll\" names no module before .dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    panel::PanelFile file;
    panel::PanelProblems problems;
    EXPECT_EQ(panel::read_panel(head + c.line + "\n", "p.cfg", &file, &problems), c.read);
    const std::vector<std::string>& said = c.read ? problems.warnings : problems.errors;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    if (c.read) {
      EXPECT_EQ(file.windows[0].gauges[0].module.find(".dll"), std::string::npos);
      EXPECT_EQ(file.windows[0].gauges[0].module.find(".DLL"), std::string::npos);
    }
  }
}

// The commands that run panels take one of two modules, found beside it
// with no --module: it renders, flies and soaks, each gauge from its own
// module; a fault in one module's gauge names that module while the other
// module's gauges go on.
TEST(PanelsOfModules, RenderFlyAndSoakAPanelOfTwoModules) {
  const std::string out = temp_folder("panelhost_several_modules");
  const Ran render = panelhost({"render", "--panel", fixture_file("mixed_panel.cfg"), out + "\\mixed.png"});
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_NE(render.out.find("900 x 320 pixels, 4 gauges"), std::string::npos) << render.out;
  EXPECT_NE(render.err.find("mixed_panel.cfg:16: gauge03: the module MYGAUGE.dll is read as MYGAUGE"), std::string::npos)
      << render.err;

  const Ran fly = panelhost({"fly", fixture_file("mixed_flight.toml"), "--out", out});
  EXPECT_EQ(fly.status, 0) << fly.out << fly.err;
  EXPECT_NE(fly.out.find("every expectation held"), std::string::npos) << fly.out;

  const Ran soak = panelhost({"soak", "--panel", fixture_file("mixed_panel.cfg"), "--frames", "2000", "--seed", "1"});
  EXPECT_EQ(soak.status, 0) << soak.out << soak.err;
  EXPECT_NE(soak.out.find("4 gauges, 2000 frames"), std::string::npos) << soak.out;
  // Neither module has a roll knob its manifest tells of: nothing is said of one.
  EXPECT_EQ(soak.out.find("roll knob"), std::string::npos) << soak.out;

  // With --format json the flight's lines go to stderr and the document to stdout.
  const Ran faulting = panelhost({"fly", fixture_file("faulting_flight.toml"), "--out", out, "--format", "json"});
  EXPECT_EQ(faulting.status, 1) << faulting.out << faulting.err;
  EXPECT_NE(faulting.err.find("fault: fixture_callback_crash: \"Attitude\" needle 101 at (4, 4): its value callback "
                              "crashed"),
            std::string::npos)
      << faulting.err;
  EXPECT_NE(faulting.err.find("token 74 INDICATED_ALTITUDE within 2900 to 3100 held"), std::string::npos) << faulting.err;
  EXPECT_EQ(faulting.err.find("fault: VELDAN_GAUGE"), std::string::npos) << faulting.err;
  // The fault in the document: its place in the developer's terms, a field each, beside the text.
  const nlohmann::json document = nlohmann::json::parse(faulting.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << faulting.out;
  ASSERT_EQ(document["crashes"].size(), 1u) << faulting.out;
  const nlohmann::json& crash = document["crashes"][0];
  EXPECT_EQ(crash["module"], "fixture_callback_crash");
  EXPECT_EQ(crash["call"], "\"Attitude\" needle 101 at (4, 4): its value callback");
  EXPECT_EQ(crash["ended"], "crashed");
  EXPECT_EQ(crash["fault"]["code"], "0xC0000005");
  EXPECT_EQ(crash["fault"]["module"], "fixture_callback_crash.dll");
  EXPECT_EQ(crash["fault"]["function"], "needle_cb");
  EXPECT_EQ(crash["fault"]["file"], "faulty_module.cpp");
  EXPECT_GT(crash["fault"]["line"].get<int>(), 0);
  EXPECT_NE(document["faults"][0].get<std::string>().find(", in needle_cb+0x"), std::string::npos) << faulting.out;
}

// A module that is not found stops a panel command at the panel file's line,
// naming every place looked.
TEST(PanelsOfModules, AModuleNotFoundIsNamedAtItsLine) {
  const std::string dir = temp_folder("panelhost_missing_module");
  const std::string path = dir + "\\missing.cfg";
  std::ofstream(path) << "[Window00]\nsize_mm=600,400\nident=MAIN_PANEL\ngauge00=VELDAN_GAUGE!Attitude, 0, 0, 100\n"
                         "gauge01=NOSUCH!Dial, 200, 0, 50\n";
  const Ran r = panelhost({"render", "--panel", path, dir + "\\out.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing.cfg:5: the module NOSUCH is not found: looked for " + dir +
                       "\\NOSUCH.dll (beside the panel file), "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("NOSUCH.dll (beside panelhost.exe)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\\/"), std::string::npos) << r.err;
}

}  // namespace
