// The command line, in process: every bad value gives one line naming the
// option and exit status 2, before any module is loaded.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "cli/command.h"
#include "validate/check.h"
#include "cli_run.h"
#include "test_support.h"

namespace {

// Every row goes through the same four checks: the status, a fragment of the error text, the
// number of lines in it, and an empty standard output. To cover another bad argument, add a row;
// the loop needs no change.
TEST(CliTest, BadCommandLinesGiveOneLineNamingTheOptionAndStatus2) {
  const std::string m = module_path();
  // args holds the words after the program's name. says is a fragment looked for anywhere in the
  // error text, so a row may leave out the "panelhost render:" in front or the end of a long
  // message.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Several rows sit just past a limit. 40000 is a whole number but above an int16's 32767;
  // 0x100000000 has nine hex digits where an int32 takes eight; 0x1234567890ABCDEF0 has seventeen
  // where a double takes sixteen. Others are numbers of the wrong kind, such as 3.7 and nan for an
  // integer token, or 2.5 for a count of frames.
  const Case cases[] = {
      {{"render", m, "Altimetro", "out.png", "--scale", "-1"}, "panelhost render: --scale: \"-1\" is not a number above 0"},
      {{"render", m, "Altimetro", "out.png", "--scale", "0"}, "--scale: \"0\" is not a number above 0"},
      {{"render", m, "Altimetro", "out.png", "--scale", "1e6"}, "--scale: \"1e6\" is not a number above 0 and at most 32"},
      {{"render", m, "Altimetro", "out.png", "--scale", "two"}, "--scale: \"two\" is not a number"},
      {{"frame", m, "Attitude", "--frames", "abc"}, "--frames: \"abc\" is not a whole number from 1"},
      {{"frame", m, "Attitude", "--frames", "0"}, "--frames: \"0\" is not a whole number from 1"},
      {{"frame", m, "Attitude", "--frames", "2.5"}, "--frames: \"2.5\" is not a whole number"},
      {{"frame", m, "Attitude", "--var", "74=abc"}, "--var: the value \"abc\" in \"74=abc\" is not a number"},
      {{"frame", m, "Attitude", "--var", "altitude=1"}, "--var: \"altitude\" in \"altitude=1\" is not a token"},
      {{"frame", m, "Attitude", "--var", "74"}, "--var: \"74\" is not TOKEN=VALUE"},
      {{"frame", m, "Fuel_Selector", "--var", "307=1e12"},
       "--var: the value \"1e12\" in \"307=1e12\": token 307 holds an int32, a whole number from -2147483648 to 2147483647"},
      {{"frame", m, "Fuel_Selector", "--var", "FUEL_SELECTOR=3.7"}, "token 307 holds an int32, a whole number"},
      {{"frame", m, "Fuel_Selector", "--var", "307=nan"}, "token 307 holds an int32"},
      {{"frame", m, "vor2", "--var", "52=40000"}, "token 52 holds an int16, a whole number from -32768 to 32767"},
      {{"frame", m, "Fuel_Selector", "--var", "307=0x100000000"}, "is not 0x and at most 8 hex digits"},
      {{"frame", m, "Attitude", "--var", "80=0x1234567890ABCDEF0"}, "is not 0x and at most 16 hex digits"},
      {{"render", "--panel", "nofile.cfg", "out.png"}, "panelhost render: nofile.cfg: cannot read the file: No such file"},
      {{"render", m, "Altimetro", "r.bmp"}, "OUT: \"r.bmp\" does not end in .png (the host writes PNG pictures only)"},
      {{"info"}, "panelhost info: MODULE is required"},
      {{"info", m, "--format", "xml"}, "panelhost info: --format"},
      {{"frame", m, "Attitude", "--failure", "-3"}, "--failure: \"-3\" is not an unsigned 32-bit number"},
      {{"frame", m, "Attitude", "--failure", "999"}, "--failure: \"999\" is not a failure key the host knows"},
      {{"frame", m, "Attitude", "--scale", "2"}, "panelhost frame: The following arguments were not expected"},
      {{"frame", m}, "panelhost frame: GAUGE is required"},
      {{"click", m, "Altimetro", "4x", "5"}, "X: \"4x\" is not a whole number"},
      {{"click", m, "Altimetro", "4", "5", "--hold", "-1"}, "--hold: \"-1\" is not a number from 0 to 3600"},
      {{"tooltip", m, "FlightMap", "1", "2", "--gps-size", "big"}, "--gps-size: \"big\" is not an unsigned 32-bit number"},
      {{"validate", m, "--check", "nope"}, "--check: no check \"nope\""},
      {{"validate"}, "panelhost validate: MODULE is required"},
      {{"validate", m, "--skip", "load"}, "--skip: the check \"load\" cannot be skipped"},
      {{"validate", m, "--skip", "nope"}, "--skip: no check \"nope\" (the checks: load, exports,"},
      {{"validate", m, "--format", "yaml"}, "panelhost validate: --format"},
      {{"validate", m, "--color", "sometimes"}, "panelhost validate: --color"},
      {{"fly", "x.toml", "--format", "csv"}, "panelhost fly: --format"},
      {{"hover"}, "panelhost: no command \"hover\""},
      {{"fly"}, "panelhost fly: SCENARIO is required"},
      {{}, "panelhost: A subcommand is required"},
      {{"--bogus"}, "panelhost: no option \"--bogus\" (see panelhost --help)"},
      {{"--timeout", "5"}, "panelhost: A subcommand is required"},
  };
  // The expectations do not stop the loop, so one run reports every row that fails.
  for (const Case& c : cases) {
    std::string line;
    // The words joined again serve as the label of a failure message, since the rows have no
    // names. The row without arguments has an empty label.
    for (const std::string& a : c.args) line += " " + a;
    const Ran r = panelhost(c.args);
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << line << "\n" << r.err;
    // Counting newlines proves both that the message ends its line and that no usage text or
    // second error follows it. A message with no newline at its end would count 0 and fail.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << "\n" << r.err;
    // Nothing may reach standard output before the refusal, or a script reading it would take a
    // partial result for a real one.
    EXPECT_EQ(r.out, "") << line;
  }
}

TEST(CliTest, LoaderErrorsAndUnknownGaugesAreStatus2InWords) {
  Ran r = panelhost({"render", "X.dll", "Altimetro", "out.png"});
  EXPECT_EQ(r.status, 2);
  // The whole text is compared here, not a fragment, so the wording, the system's error number and
  // the final newline are all fixed. The test relies on there being no X.dll where the loader
  // looks.
  EXPECT_EQ(r.err, "panelhost: X.dll: file not found (system error 2)\n");
  // This time the module does load, and the error can therefore list the gauges it holds,
  // beginning with Attitude.
  r = panelhost({"frame", module_path(), "Nope"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the module has no gauge \"Nope\" (it has: Attitude,"), std::string::npos) << r.err;
}

TEST(CliTest, HelpOnEveryCommandAndTheChecksListed) {
  Ran r = panelhost({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"validate", "frame", "render", "render-all", "click", "tooltip", "fly", "tables"}) {
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
    const Ran help = panelhost({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    // The usage line has to name the command itself, so a general help text printed for every
    // command would not pass.
    EXPECT_NE(help.out.find("Usage: panelhost " + std::string(command)), std::string::npos) << help.out;
  }
  // Number and name are matched together with the two spaces between them, so a right name beside
  // a wrong number fails. The three lines sample a token, an event and a failure key.
  EXPECT_NE(r.out.find("76  ALTIMETER_SETTING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("65883  ALTIMETER_SETTING_UP"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("20  ELECTRICAL_BUS"), std::string::npos) << r.out;

  r = panelhost({"validate", "--list"});
  EXPECT_EQ(r.status, 0);
  // The ids come from panel::checks() itself, so a check added there is expected in the list with
  // no edit here.
  for (const panel::Check& c : panel::checks()) EXPECT_NE(r.out.find(c.id), std::string::npos) << c.id;
}

// Token names stand for their numbers; values reach the world as its table stores them.
TEST(CliTest, FrameTakesTokensByNumberOrName) {
  // One run mixes both forms: PITCH by name shows up as y 10, and token 80 by number as rotation
  // 30. Because the two values differ, swapping them would be noticed.
  const Ran r = panelhost({"frame", module_path(), "Attitude", "--var", "PITCH=10", "--var", "80=30"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("sprite        4352  x 0 y 10 rotation 30"), std::string::npos) << r.out;
}

// What a double token takes beyond plain numbers, and an integer token's bits.
TEST(CliTest, VarTakesNotANumberInfinitiesAndBitPatterns) {
  struct Case {
    const char* var;
    const char* shows;
  };
  // The hex rows give the bits of an IEEE double, not an integer to convert. In 0x4040000000000000
  // the exponent field is 0x404, or 1028; less the bias of 1023 that is 5, and with a zero
  // fraction the value is 2 to the 5th, 32. An exponent of all ones with a fraction that is not
  // zero, as in 0x7FF8000000000001, is a NaN.
  const Case cases[] = {
      {"80=nan", "rotation nan"},
      {"80=-inf", "rotation -inf"},
      {"80=inf", "rotation inf"},
      {"80=0x7FF8000000000001", "rotation nan"},
      {"80=0x4040000000000000", "rotation 32"},
      {"BANK=0x0", "rotation 0"},
  };
  for (const Case& c : cases) {
    const Ran r = panelhost({"frame", module_path(), "Attitude", "--var", c.var});
    EXPECT_EQ(r.status, 0) << c.var << "\n" << r.err;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.var << "\n" << r.out;
  }
  // As a decimal, 4294967295 would lie above an int32's 2147483647, but hex gives the token's 32
  // bits, which read as -1 in two's complement. Eight digits are the most it takes; the nine of
  // 0x100000000 are refused in the table of bad command lines.
  const Ran r = panelhost({"frame", module_path(), "Fuel_Selector", "--var", "307=0xFFFFFFFF"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A value the aircraft cannot take is set as given, and told with the
// token's range; a near miss of a token's name gets the name meant.
TEST(CliTest, VarOutsideItsRangeIsWarnedAndKept) {
  // BANK is out of range and PITCH is not, so the one run shows both that the warning is given and
  // that it leaves a good value alone.
  Ran r = panelhost({"frame", module_path(), "Attitude", "--var", "BANK=500", "--var", "PITCH=10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("rotation 500"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("warning: --var BANK=500: BANK 500 lies outside its range, -180 to 180"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("PITCH"), std::string::npos) << r.err;
  // A name that matches no token is an error with status 2, unlike a value out of range, which is
  // a warning with status 0: here there is no token to set.
  r = panelhost({"frame", module_path(), "Attitude", "--var", "BAMK=5"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("(did you mean \"BANK\"?)"), std::string::npos) << r.err;
}

// render --panel --mouse draws the window with every gauge's mouse map over it.
TEST(CliTest, RenderPanelMouseDrawsTheWholeMouseMap) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string plain = (dir / "cli_test_panel.png").string(), mapped = (dir / "cli_test_panel_mouse.png").string();
  Ran r = panelhost({"render", "--panel", VELDAN_PANEL_FILE, "--module", module_path(), plain});
  // A fatal check, because the comparison further down means nothing unless both pictures were
  // written.
  ASSERT_EQ(r.status, 0) << r.err;
  r = panelhost({"render", "--panel", VELDAN_PANEL_FILE, "--module", module_path(), "--mouse", mapped});
  ASSERT_EQ(r.status, 0) << r.err;
  // Binary mode keeps Windows from translating line ends inside the PNG data. A file that cannot
  // be opened gives an empty string. The stream closes when the lambda returns, so the files can
  // be removed afterwards.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Without this check a missing or empty second picture would also differ from the plain one, and
  // the test would pass for the wrong reason.
  EXPECT_FALSE(bytes(mapped).empty());
  EXPECT_NE(bytes(plain), bytes(mapped));
  std::filesystem::remove(plain);
  std::filesystem::remove(mapped);
}

// A gauge's name given in another case is answered with the name meant.
TEST(CliTest, AMistypedGaugeGetsTheNameMeant) {
  // Names of gauges are matched with their case, so "attitude" is refused, not quietly taken as
  // "Attitude".
  const Ran r = panelhost({"frame", module_path(), "attitude"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no gauge \"attitude\" (it has: "), std::string::npos) << r.err;
  // The fragment starts with the bracket that closes the list of gauges, which fixes the
  // suggestion's place right after that list.
  EXPECT_NE(r.err.find(") (did you mean \"Attitude\"?)"), std::string::npos) << r.err;
}

// validate --panel: the aircraft's panel with the turn coordinator's window
// given another ident, so that the gauge's click opens a window the file
// lacks and the window is opened by no click; both are told, by line.
TEST(CliTest, ValidatePanelChecksTheWindowsClicksOpen) {
  std::ifstream in(VELDAN_PANEL_FILE, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the compiler would
  // read this line as the declaration of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("ident=1005");
  // If the ident were not found, replace would be called at npos and throw, so the test stops here
  // instead.
  ASSERT_NE(at, std::string::npos);
  // The 10 is the length of "ident=1005". The new text is as long as the old, so nothing else in
  // the file moves.
  text.replace(at, 10, "ident=1009");
  // In a folder of its own with the main panel's picture beside it, as an
  // aircraft's panel folder is copied.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cli_test_missing_window";
  std::filesystem::create_directories(dir);
  // Overwriting lets the test run again after a stopped run has left its folder behind; without
  // that option copy_file throws when the target exists.
  std::filesystem::copy_file(std::filesystem::path(VELDAN_PANEL_FILE).parent_path() / "main_panel.png", dir / "main_panel.png",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string path = (dir / "panel.cfg").string();
  // The stream is a temporary that is destroyed at the end of this statement, so the text is
  // flushed and closed before the command reads the file.
  std::ofstream(path, std::ios::binary) << text;
  const Ran r = panelhost({"validate", module_path(), "--panel", path});
  std::filesystem::remove_all(dir);
  // Both findings are told and yet count as no errors, so the status stays 0; the "0 errors" in
  // the report says the same.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("gauge03 VELDAN_GAUGE!turn: its rectangle at (0, 0), 300 x 230 of its design pixels opens window "
                       "1005, which the panel file does not have"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"Turn coordinator\", ident 1009, is opened by no gauge's click"), std::string::npos) << r.out;
  // The window with ident 1003 was left as it is, so the report must not mention it; a check that
  // complained about every window would fail here.
  EXPECT_EQ(r.out.find("ident 1003"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 errors, "), std::string::npos) << r.out;
}

// A report with a panel file or a scenario it cannot use is refused before
// anything is drawn: exit status 2 and no folder of a report left behind.
TEST(CliTest, ReportRefusesBadInputBeforeDrawing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "cli_test_bad_report";
  // A report folder left by an earlier run would make the last expectation fail, so the test
  // starts from an empty folder.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string panel = (dir / "bad.cfg").string(), flight = (dir / "bad.toml").string();
  // The window has an ident but no size, and the step in the scenario has a misspelt key and so no
  // action. Each file is wrong in one way, matched to the message expected for it.
  std::ofstream(panel) << "[Window Titles]\nWindow00=Main\n[Window00]\nident=MAIN_PANEL\n";
  std::ofstream(flight) << "[[step]]\nadvanc = 1\n";
  const std::string out = (dir / "report").string();
  // std::tuple turns the literals into const char*, so both entries have the same type whatever
  // the lengths of their texts, as a braced list in a range-for requires.
  for (const auto& [option, file, error] : {std::tuple{"--panel", panel, "has no size"},
                                            std::tuple{"--scenario", flight, "a step needs one action"}}) {
    const Ran r = panelhost({"report", module_path(), out, option, file});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << option;
  }
}

// Values print with the digits a reader needs, not a double's seventeen.
TEST(CliTest, NumbersPrintWithTheDigitsTheyNeed) {
  const Ran r = panelhost({"frame", module_path(), "Altimetro", "--var", "74=12345.6", "--var", "76=29.95"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Visits each point in the output and counts the digits right after it. In "12345.6 " the point
  // is at 5 and the next character that is no digit at 7, so 7 - 5 - 1 gives 1. A value such as
  // 29.949999999999999 has 15 and fails. A point with no digit after it counts 0.
  for (size_t at = r.out.find('.'); at != std::string::npos; at = r.out.find('.', at + 1)) {
    const size_t digits = r.out.find_first_not_of("0123456789", at + 1) - at - 1;
    EXPECT_LE(digits, 11u) << r.out;
  }
}

// A point past the gauge's right or bottom edge hits nothing and says so;
// a held knob's thousands of identical events print as one line with its count.
TEST(CliTest, ClicksStopAtTheGaugesEdgesAndRepeatsFold) {
  Ran r = panelhost({"click", module_path(), "Altimetro", "5000", "5000"});
  // A miss is an answer, not an error, so the status is still 0.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("cursor none, help id 0x0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the point lies outside the gauge (302 x 306 displayed pixels)"), std::string::npos) << r.out;
  r = panelhost({"tooltip", module_path(), "FlightMap", "100000", "100000"});
  EXPECT_NE(r.out.find("no tooltip: the point lies outside the gauge"), std::string::npos) << r.out;

  r = panelhost({"click", module_path(), "Altimetro", "40", "280", "--scale", "1", "--hold", "3600"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The fragment runs across the line break, so the folded event must follow the cursor line
  // directly, and its line must end right after the count.
  EXPECT_NE(r.out.find("cursor up arrow, help id 0xab08\n  event 65883 ALTIMETER_SETTING_UP value 0 x 35997\n"),
            std::string::npos)
      << r.out;
  // Printed one to a line, 35997 events would go far beyond 400 characters; the limit catches a
  // fold that merely adds a summary.
  EXPECT_LT(r.out.size(), 400u);
}

// A folder that cannot be made is named with the reason, and nothing is
// listed as written; a missing one is made.
TEST(CliTest, OutputFoldersAreMadeOrRefusedInWords) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA returns a path ending in a backslash, so the name is added without one. A plain
  // file takes this name, and since a file can hold no folder, making one below it has to fail.
  const std::string blocker = std::string(temp) + "cli_test_blocker";
  std::FILE* f = std::fopen(blocker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  Ran r = panelhost({"render-all", module_path(), blocker + "\\out"});
  // The status is 1, not 2: the command line is good and the failure comes from writing the
  // output.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("panelhost render-all: cannot make the folder " + blocker + "\\out: "), std::string::npos) << r.err;
  // Here the output folder is the file itself, not something below it, and the message for that
  // case differs.
  r = panelhost({"render-all", module_path(), blocker});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a file of that name is in the way"), std::string::npos) << r.err;
  // render takes a file, so the folder it has to make is the parent of OUT, which is the blocking
  // file.
  r = panelhost({"render", module_path(), "Altimetro", blocker + "\\alt.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("panelhost render: cannot make the folder " + blocker), std::string::npos) << r.err;
  std::remove(blocker.c_str());

  // The path names nested folders that the test does not make itself; render has to make whatever
  // is missing above the picture.
  const std::string fresh = std::string(temp) + "cli_test_fresh\\a\\b";
  r = panelhost({"render", module_path(), "Altimetro", fresh + "\\alt.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The call gives INVALID_FILE_ATTRIBUTES when it finds no such file, so it serves as a test that
  // the picture exists.
  EXPECT_NE(GetFileAttributesA((fresh + "\\alt.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CliTest, VersionAndInfoSayWhatTheModuleHolds) {
  Ran r = panelhost({"--version"});
  EXPECT_EQ(r.status, 0);
  // With a start position of 0, rfind can match at the very beginning only, so this tests a
  // prefix; anything may follow "panelhost 1.".
  EXPECT_EQ(r.out.rfind("panelhost 1.", 0), 0u) << r.out;

  r = panelhost({"info", module_path()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* says : {"ProductName: Veldan Gauge", "export directory name: VELDAN_GAUGE.dll",
                           "imports: GDI32.dll, msvcrt.dll, USER32.dll", "gauges: 14", "[7] \"Altimetro\": 307 x 311",
                           "tokens read: 74 INDICATED_ALTITUDE, 76 ALTIMETER_SETTING", "failure keys: 3 STATIC_SYSTEM (freeze), 7 ALTIMETER (freeze)",
                           "events sent: 65883 ALTIMETER_SETTING_UP, 65884 ALTIMETER_SETTING_DOWN", "panel windows toggled: 1003",
                           "named records: ", "Ground Speed: 120 knots"}) {
    EXPECT_NE(r.out.find(says), std::string::npos) << says << "\n" << r.out;
  }
  r = panelhost({"info", module_path(), "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first character must open the JSON object, so no heading may be printed before it.
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_NE(r.out.find("\"name\": \"RadioAP2\""), std::string::npos);
}

// A module of more gauges than this project's: info lists every one at its
// index, and the last is drawn by its name.
TEST(CliTest, EveryGaugeOfALongerTableIsListedAndDrawnByName) {
  const std::string m = beside_test("fixtures\\fixture_many_gauges.dll");
  Ran r = panelhost({"info", m});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("gauges: 20"), std::string::npos) << r.out;
  // Indexes count from 0, so the last of 20 gauges is number 19, although its name ends in 20.
  EXPECT_NE(r.out.find("[19] \"MyGauge20\": 8 x 8 design pixels"), std::string::npos) << r.out;
  const std::string png = beside_test("many_gauges_20.png");
  r = panelhost({"render", m, "MyGauge20", png});
  EXPECT_EQ(r.status, 0) << r.err;
  // The scale follows from the sizes: 8 design pixels times 6.25 are 50.
  EXPECT_NE(r.out.find("\"MyGauge20\" at scale 6.25, 50 x 50 pixels"), std::string::npos) << r.out;
  // remove returns false when there was no file, so this line both proves the picture was written
  // and clears it away.
  EXPECT_TRUE(std::filesystem::remove(png));
}

// The failure keys with the gauges whose failure lists name them, read from
// the module; a key by name is the key by number.
TEST(CliTest, TablesListWhichGaugesReactToEachFailureKey) {
  const Ran r = panelhost({"tables", "--module", module_path()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"      3  STATIC_SYSTEM", "gauges: \"Altimetro\" (freeze), \"VSI\" (zero)",
                           "gauges: \"Fuel\" (zero), \"Temperature\" (not drawn), \"turn\" (zero)",
                           "gauges: \"turn\" (freeze)", "gauges: \"Attitude\" (no change)"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_EQ(panelhost({"tables", "--module", "X.dll"}).status, 2);

  // The key is given once by name and once by number, and both must hide the gauge. A gauge hidden
  // by a failure is a normal result with status 0.
  for (const char* key : {"ELECTRICAL_BUS", "20"}) {
    const Ran hidden = panelhost({"frame", module_path(), "Temperature", "--failure", key});
    EXPECT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_NE(hidden.out.find("(not drawn: failure)"), std::string::npos) << key << "\n" << hidden.out;
  }
}

// Options and the module in any order; --check takes every id --list shows,
// --skip takes them out again; --quiet keeps only what did not pass.
TEST(CliTest, ValidateChoosesChecksInAnyOrder) {
  const std::string m = module_path();
  struct Case {
    std::vector<std::string> args;
    std::vector<const char*> ran;      // check names that must be in the report
    std::vector<const char*> not_ran;  // and those that must not
  };
  // load appears in the report of every row, even where other checks are asked for, which agrees
  // with its refusal to be skipped. In the last row imports is both chosen and skipped, and the
  // skip wins.
  const Case cases[] = {
      {{"validate", "--check", "header", m, "--in-process"}, {"load", "header \"Attitude\"", "header \"RadioAP2\""}, {"exports"}},
      {{"validate", "--check", "load", m, "--in-process"}, {"load"}, {"exports", "header"}},
      {{"validate", "--in-process", m, "--check", "exports", "--check", "imports", "--skip", "imports"}, {"load", "exports"},
       {"imports", "header"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    const Ran r = panelhost(c.args);
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    for (const char* name : c.ran) EXPECT_NE(r.out.find(std::string(" ") + name), std::string::npos) << line << ": " << name;
    for (const char* name : c.not_ran) {
      // The absent names are looked for behind four spaces, the gap between a result such as PASS
      // and the check's name, so the same word inside a message does not count as a check that
      // ran.
      EXPECT_EQ(r.out.find(std::string("    ") + name), std::string::npos) << line << ": " << name << "\n" << r.out;
    }
  }
  Ran r = panelhost({"validate", m, "--in-process", "--check", "exports", "--quiet"});
  // The summary is the whole output, since neither check failed. The two passes are load, which
  // runs unasked, and exports.
  EXPECT_EQ(r.out, "validation: 2 passed, 0 failed, 0 missing, 0 skipped, 0 crashed\n");
  r = panelhost({"validate", m, "--in-process", "--check", "exports", "--verbose"});
  EXPECT_NE(r.out.find("in \"VELDAN_GAUGE.dll\"  ("), std::string::npos) << r.out;
  // The time taken changes from run to run, so only the text around it is matched.
  EXPECT_NE(r.out.find(" s)\n"), std::string::npos) << r.out;
  r = panelhost({"validate", m, "--in-process", "--check", "exports", "--color", "always"});
  // The codes switch to green and back. The reset comes before the spaces, so the colour covers
  // the word PASS and not the check's name.
  EXPECT_NE(r.out.find("\x1b[32mPASS\x1b[0m    exports"), std::string::npos) << r.out;
}

}  // namespace
