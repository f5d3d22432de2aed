// The scenario reader: a good file read into its timed steps, and malformed
// files refused with the line of the fault.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "scenario/player.h"
#include "scenario/scenario.h"
#include "sim/tokens.h"

namespace {

using panel::scenario::Action;
using panel::scenario::Scenario;

// The lookups the reader is given, in order: whether a token number exists, a quantity by its
// name, and a token's number by its name. Only two quantities are let through, so these tests do
// not depend on the host's full list. Tests that need that list use host_names() instead.
const panel::scenario::Names kNames{
    [](uint32_t t) { return panel::sim::find_token(t) != nullptr; },
    [](std::string_view q) { return q == "throttle" || q == "airspeed" ? panel::sim::find_quantity(q) : nullptr; },
    [](std::string_view name) -> uint32_t {
      // The comparison is exact, case included, so "BANK" finds its token and "bank" does not.
      for (const panel::sim::Token& t : panel::sim::tokens()) {
        if (name == t.name) return t.id;
      }
      // Zero means that no token has the name, so no real token may have the number 0.
      return 0;
    },
};

// Reads under a fixed file name, which is why the errors expected below start with "flight.toml:".
bool read(const std::string& text, Scenario* s, std::string* error) {
  return panel::scenario::read(text, "flight.toml", kNames, s, error);
}

TEST(ScenarioTest, ReadsTimedStepsRecordAndPlots) {
  const std::string text = R"(title = "a turn"
gauges = ["RadioAP2", "Attitude"]

[record]
tokens = [80, 83]
every = 1.0
csv = "turn.csv"

[[plot]]
file = "bank.png"
title = "Bank"
tokens = [80]
references = [20, 22.5]

[[plot]]
file = "all.png"

[[step]]
set = 80
value = -1.5

[[step]]
set = "throttle"
value = 1

[[step]]
click = "RadioAP2"
point = [146, 110]
hold = 0.5

[[step]]
advance = 2.5

[[step]]
at = 10
png = "panel.png"

[[step]]
frames = 3
[[step]]
expect = 80
min = 20
max = 23
for = 60

[[step]]
expect = 103
equals = 1
)";
  Scenario s;
  std::string error;
  ASSERT_TRUE(read(text, &s, &error)) << error;
  EXPECT_EQ(s.title, "a turn");
  EXPECT_EQ(s.gauges, (std::vector<std::string>{"RadioAP2", "Attitude"}));
  EXPECT_EQ(s.record, (std::vector<uint32_t>{80, 83}));
  // Times are turned into frames at 18 a second, so recording every 1.0 s means every 18 frames.
  EXPECT_EQ(s.record_every, 18);
  EXPECT_EQ(s.csv, "turn.csv");
  ASSERT_EQ(s.plots.size(), 2u);
  EXPECT_EQ(s.plots[0].tokens, (std::vector<uint32_t>{80}));
  EXPECT_EQ(s.plots[0].title, "Bank");
  EXPECT_EQ(s.plots[0].references, (std::vector<double>{20.0, 22.5}));
  // The second plot gives neither title nor tokens: the title stays empty, and the tokens are
  // taken from the record.
  EXPECT_EQ(s.plots[1].title, "");
  EXPECT_EQ(s.plots[1].tokens, (std::vector<uint32_t>{80, 83}));  // every recorded token

  // The frame is the one at which a step starts, worked out from the steps before it. The click is
  // held 0.5 s, so the advance starts at 9. That advance would end at 9 + 45 = 54, but the picture
  // waits for 10 s, frame 180. Three frames more bring the expectation to 183, and its 60 s add
  // 1080, so the last step starts at 1263.
  struct Want { int line; Action action; int frame; };
  const Want want[] = {{18, Action::Set, 0},      {22, Action::Set, 0},     {26, Action::Click, 0},
                       {31, Action::Advance, 9},  {34, Action::Png, 180},   {38, Action::Advance, 180},
                       {40, Action::Expect, 183}, {46, Action::Expect, 1263}};
  // The loop indexes want by the number of steps read, so a different count has to stop the test
  // here.
  ASSERT_EQ(s.steps.size(), std::size(want));
  for (size_t i = 0; i < s.steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.steps[i].line, want[i].line);
    EXPECT_EQ(s.steps[i].action, want[i].action);
    EXPECT_EQ(s.steps[i].frame, want[i].frame);
  }
  EXPECT_EQ(s.steps[0].token, 80u);
  EXPECT_EQ(s.steps[0].value, -1.5);
  EXPECT_EQ(s.steps[1].name, "throttle");
  EXPECT_EQ(s.steps[2].gauge, "RadioAP2");
  EXPECT_EQ(s.steps[2].x, 146);
  EXPECT_EQ(s.steps[2].y, 110);
  EXPECT_EQ(s.steps[2].hold, 0.5);
  // 2.5 s at 18 frames a second.
  EXPECT_EQ(s.steps[3].frames, 45);
  EXPECT_EQ(s.steps[4].file, "panel.png");
  // A png step that names no gauge leaves the field empty.
  EXPECT_EQ(s.steps[4].gauge, "");
  EXPECT_EQ(s.steps[6].min, 20.0);
  EXPECT_EQ(s.steps[6].max, 23.0);
  // The "for" of 60 s is kept as frames: 60 * 18 = 1080.
  EXPECT_EQ(s.steps[6].frames, 1080);
  // The equals key is stored as a range whose two ends are the same, so the step needs no separate
  // kind of condition.
  EXPECT_EQ(s.steps[7].min, 1.0);
  EXPECT_EQ(s.steps[7].max, 1.0);
  EXPECT_EQ(s.steps[7].frames, 0);
  // The last expectation has no "for" and takes no time, so the total equals the frame at which it
  // starts.
  EXPECT_EQ(s.total_frames, 1263);
}

// Each malformed file gives one line, naming the file, the line and the fault.
TEST(ScenarioTest, MalformedFilesNameTheLineOfTheFault) {
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
      {"[[step]]\nset = 80\nvalue = [1\n", "flight.toml:3: "},  // the parser's own words follow
      {"", "flight.toml:1: a scenario needs steps: [[step]]"},
      {"speed = 3\n[[step]]\nadvance = 1\n", "flight.toml:1: unknown key \"speed\""},
      {"[[step]]\nadvance = 1\n\n[[step]]\nvalue = 3\n", "flight.toml:4: a step needs one action"},
      {"[[step]]\nadvance = 1\nfor = 3\n", "flight.toml:3: an advance step has no key \"for\""},
      {"[[step]]\nset = 80\nvalu = 3\n", "flight.toml:3: a set step has no key \"valu\""},
      {"[[step]]\nset = 80\n", "flight.toml:1: a set step needs a number: value = ..."},
      {"[[step]]\nset = 9999\nvalue = 1\n", "flight.toml:2: set names token 9999, which the host does not know"},
      {"[[step]]\nset = 1.5\nvalue = 1\n", "flight.toml:2: set names a token by its number or a quantity by its name"},
      {"[[step]]\nset = \"flaps\"\nvalue = 1\n", "flight.toml:2: unknown quantity or token \"flaps\""},
      {"[[step]]\nadvance = 1\nclick = \"RadioAP2\"\n", "flight.toml:1: a step has one action; this one has both click and advance"},
      {"[[step]]\nclick = \"RadioAP2\"\npoint = [1]\n", "flight.toml:3: a click needs a point"},
      {"[[step]]\nclick = \"RadioAP2\"\n", "flight.toml:1: a click needs a point"},
      {"[[step]]\nadvance = -1\n", "flight.toml:2: advance must be seconds"},
      {"[[step]]\nframes = 1.5\n", "flight.toml:2: frames must be a whole number"},
      {"[[step]]\nadvance = 10\n[[step]]\nat = 5\npng = \"a.png\"\n", "flight.toml:4: at 5 s lies before the time the steps above reach (10 s)"},
      {"[[step]]\nexpect = 80\n", "flight.toml:1: an expect step needs a condition"},
      {"[[step]]\nexpect = 80\nmin = 3\nmax = 1\n", "flight.toml:1: min lies above max"},
      {"[[step]]\nexpect = 80\nequals = 1\nmin = 0\n", "flight.toml:1: an expect step takes equals, or min and max"},
      {"[[step]]\nexpect = 4242\nmin = 1\n", "flight.toml:2: unknown token 4242"},
      {"[record]\ntokens = [80, \"bank\"]\n[[step]]\nadvance = 1\n", "flight.toml:2: unknown token \"bank\""},
      {"[record]\ntokens = [80, 1.5]\n[[step]]\nadvance = 1\n", "flight.toml:2: tokens must be a list of token numbers or names"},
      {"[record]\nevery = 1\n[[step]]\nadvance = 1\n", "flight.toml:1: [record] needs the tokens"},
      {"[[plot]]\ntokens = [80]\n[[step]]\nadvance = 1\n", "flight.toml:1: a plot needs its file"},
      {"[[plot]]\nfile = \"a.png\"\n[[step]]\nadvance = 1\n", "flight.toml:1: a plot needs tokens"},
      {"step = 3\n", "flight.toml:1: step must be a list of tables"},
      {"[[step]]\nfail = \"bus\"\n", "flight.toml:2: unknown failure key \"bus\" (panelhost tables lists them)"},
      {"[[step]]\nfail = 2.5\n", "flight.toml:2: fail names a failure key by its number or name"},
      {"[[step]]\nrepair = 0\n", "flight.toml:2: repair names a failure key by its number or name"},
      {"[[step]]\nfail = 9999\n", "flight.toml:2: unknown failure key 9999 (panelhost tables lists them)"},
      {"[[step]]\nfail = 20\nfor = 3\n", "flight.toml:3: a fail step has no key \"for\""},
      {"[[step]]\npng = \"a.png\"\ntolerance = 3\n", "flight.toml:3: tolerance goes with kept = \"FILE\""},
      {"[[step]]\npng = \"a.png\"\nkept = \"k.png\"\ntolerance = 256\n", "flight.toml:4: tolerance must be a whole number from 0 to 255"},
      {"[[step]]\npng = \"a.png\"\nkept = \"k.png\"\npixels = -1\n", "flight.toml:4: pixels must be a whole number from 0"},
      {"[[step]]\npng = \"a.png\"\nkept = \"\"\n", "flight.toml:3: kept names the kept picture"},
      // Every file a scenario writes lies inside the output folder.
      {"[[step]]\npng = \"../../x.png\"\n", "flight.toml:2: png \"../../x.png\" leads out of the output folder (--out)"},
      {"[[step]]\npng = \"a/../../x.png\"\n", "flight.toml:2: png \"a/../../x.png\" leads out of the output folder"},
      {"[[step]]\npng = \"/tmp/x.png\"\n", "flight.toml:2: png \"/tmp/x.png\" is not a path inside the output folder"},
      {"[[step]]\npng = 'C:\\x.png'\n", "flight.toml:2: png \"C:\\x.png\" is not a path inside the output folder"},
      {"[record]\ntokens = [80]\ncsv = \"..\\\\a.csv\"\n[[step]]\nadvance = 1\n", "flight.toml:3: csv \"..\\a.csv\" leads out"},
      {"[[plot]]\nfile = \"../p.png\"\ntokens = [80]\n[[step]]\nadvance = 1\n", "flight.toml:2: file \"../p.png\" leads out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    // Filled in beforehand to show that a read that fails clears what the caller's scenario held,
    // so nothing of an earlier flight is left in it.
    s.title = "left over";
    std::string error;
    EXPECT_FALSE(read(c.text, &s, &error));
    // rfind with position 0 matches only at the very start, so a case may give just the beginning
    // of the message. The parser's own wording after "flight.toml:3: " is thus left open.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(s.title.empty());
  }
}

// A near miss of a name is answered with the name meant: steps, their keys,
// tokens and quantities, and the attitude apart from the pilot's command.
TEST(ScenarioTest, NearMissesNameWhatWasMeant) {
  // The host's full names are needed here, as suggestions such as "throttle" for "throtle" are
  // drawn from real names.
  const panel::scenario::Names host = panel::scenario::host_names();
  struct Case { const char* text; const char* error; };
  // Unlike the table above, these are whole messages, suggestion included. "pitch" is a case of
  // its own: it gets an explanation that tells the command from the attitude, not a guess at the
  // spelling.
  const Case cases[] = {
      {"[[step]]\nadvnce = 1\n", "flight.toml:1: a step needs one action: set, click, advance, frames, png, expect, "
                                "fail or repair (did you mean \"advance\"?)"},
      {"[[step]]\nset = \"bank\"\nvalue = 5\n", "flight.toml:2: unknown quantity or token \"bank\" (did you mean \"BANK\"?)"},
      {"[[step]]\nset = \"throtle\"\nvalue = 1\n",
       "flight.toml:2: unknown quantity or token \"throtle\" (did you mean \"throttle\"?)"},
      {"[[step]]\nset = \"pitch\"\nvalue = 5\n", "flight.toml:2: \"pitch\" is now \"pitch_command\", the pilot's pitch "
                                               "command (the attitude, which follows it, is the token PITCH)"},
      {"[[step]]\nset = \"BANK\"\nvlaue = 5\n", "flight.toml:3: a set step has no key \"vlaue\" (did you mean \"value\"?)"},
      {"[[step]]\nexpect = \"PICTH\"\nequals = 1\n", "flight.toml:2: unknown token \"PICTH\" (did you mean \"PITCH\"?)"},
      {"[recrod]\n[[step]]\nadvance = 1\n", "flight.toml:1: unknown key \"recrod\" (a scenario has title, gauges, panel, "
                                            "record, plot and step) (did you mean \"record\"?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    std::string error;
    EXPECT_FALSE(panel::scenario::read(c.text, "flight.toml", host, &s, &error));
    EXPECT_EQ(error, c.error);
  }
  // A byte order mark before the first line is no text of the file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "scenario_test_bom.toml";
  // Binary mode keeps the bytes and the \r\n line ends as written on every platform. The stream is
  // a temporary, so it is closed and flushed at the end of this statement, before read_file opens
  // the path.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[[step]]\r\nadvance = 1\r\n";
  Scenario s;
  std::string error;
  EXPECT_TRUE(panel::scenario::read_file(path.string(), host, &s, &error)) << error;
  std::filesystem::remove(path);
}

// A token set or expected outside its range is played as given, and told
// with the range, at the step's line.
TEST(ScenarioTest, TokensOutsideTheirRangeAreWarned) {
  Scenario s;
  std::string error;
  // Five steps, three of which warn. Setting BANK to 30 is within its range. Expecting BANK from
  // 100 to 900 is not warned about either, since values from 100 to 180 can still meet it, whereas
  // FUEL_QUANTITY ends at 60 and can never reach 70.
  ASSERT_TRUE(panel::scenario::read("[[step]]\nset = \"BANK\"\nvalue = 500\n[[step]]\nset = \"INDICATED_ALTITUDE\"\n"
                                    "value = -90000\n[[step]]\nexpect = \"FUEL_QUANTITY\"\nmin = 70\n[[step]]\nset = "
                                    "\"BANK\"\nvalue = 30\n[[step]]\nexpect = \"BANK\"\nmin = 100\nmax = 900\n",
                                    "flight.toml", panel::scenario::host_names(), &s, &error))
      << error;
  // The value is kept as given, not clamped to 180.
  EXPECT_EQ(s.steps[0].value, 500);
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "flight.toml:1: BANK 500 lies outside its range, -180 to 180",
                            "flight.toml:4: INDICATED_ALTITUDE -90000 lies outside its range, -6000 to 40000",
                            "flight.toml:7: FUEL_QUANTITY 70 lies outside its range, 0 to 60: the expectation cannot hold"}));
}

// A set step names a quantity within its range: a value outside it is
// refused at the step's line, with the range and the unit.
TEST(ScenarioTest, SetStepsOutOfRangeNameTheRange) {
  // Only the quantity lookup is filled in. That is enough because the steps here set quantities by
  // name, so a text that used a token number or name would not fit this test.
  const panel::scenario::Names all{nullptr, [](std::string_view q) { return panel::sim::find_quantity(q); }};
  struct Case { const char* quantity; const char* value; const char* error; };
  // The cases lie below, above and between the values allowed: a temperature unit of 0.5 is inside
  // 0 to 1 but is neither of the two. The nan case needs care in the reader, since every ordered
  // comparison with nan is false and a test for "below low or above high" would let it pass.
  const Case cases[] = {
      {"throttle", "5", "throttle must be 0 to 1 (0 idle to 1 full power); 5 is not"},
      {"throttle", "-0.01", "throttle must be 0 to 1 (0 idle to 1 full power); -0.01 is not"},
      {"rudder", "-7", "rudder must be -1 to 1 (-1 full left to 1 full right); -7 is not"},
      {"airspeed", "-50", "airspeed must be 0 to 200 (knots, true); -50 is not"},
      {"pitch_command", "400", "pitch_command must be -30 to 30 (degrees nose up"},
      {"altitude", "1e6", "altitude must be -1500 to 30000 (feet above sea level"},
      {"ground", "20000", "ground must be -1500 to 15000 (feet above sea level"},
      {"sea_level_pressure", "0", "sea_level_pressure must be 25 to 32.5 (inches of mercury: the day's air); 0 is not"},
      {"temperature_unit", "0.5", "temperature_unit must be 0 or 1 (0 Fahrenheit, 1 Celsius"},
      {"temperature_unit", "2", "temperature_unit must be 0 or 1"},
      {"airspeed", "nan", "airspeed must be 0 to 200 (knots, true); nan is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity + std::string(" = ") + c.value);
    const std::string text = std::string("[[step]]\nadvance = 1\n\n[[step]]\nset = \"") + c.quantity +
                             "\"\nvalue = " + c.value + "\n";
    Scenario s;
    std::string error;
    EXPECT_FALSE(panel::scenario::read(text, "flight.toml", all, &s, &error));
    EXPECT_EQ(error.rfind(std::string("flight.toml:4: ") + c.error, 0), 0u) << error;
  }
  // The ends of a range belong to it: throttle takes both 0 and 1.
  for (auto [name, value] : {std::pair{"throttle", "0"}, std::pair{"throttle", "1"}, std::pair{"temperature_unit", "1"},
                             std::pair{"sea_level_pressure", "29.92"}}) {
    const std::string text = std::string("[[step]]\nset = \"") + name + "\"\nvalue = " + value + "\n";
    Scenario s;
    std::string error;
    EXPECT_TRUE(panel::scenario::read(text, "flight.toml", all, &s, &error)) << error;
  }
}

// Tokens and failure keys go by their names as on the command line, wherever
// a number goes.
TEST(ScenarioTest, TokensByName) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(read("[record]\ntokens = [\"BANK\", 74]\ncsv = \"a.csv\"\n"
                   "[[step]]\nset = \"ALTIMETER_SETTING\"\nvalue = 29.95\n"
                   "[[step]]\nset = \"throttle\"\nvalue = 1\n"
                   "[[step]]\nexpect = \"INDICATED_ALTITUDE\"\nmin = 0\n"
                   "[[step]]\nfail = \"ELECTRICAL_BUS\"\n",
                   &s, &error))
      << error;
  // Names and numbers can be mixed in one list, and its order is kept: "BANK" becomes 80 and 74
  // stays.
  EXPECT_EQ(s.record, (std::vector<uint32_t>{80, 74}));
  ASSERT_EQ(s.steps.size(), 4u);
  EXPECT_EQ(s.steps[0].token, 76u);
  // "throttle" is no token but a quantity, so the step keeps its name where the step before has a
  // token number.
  EXPECT_EQ(s.steps[1].name, "throttle");
  EXPECT_EQ(s.steps[2].token, 74u);
  // A failure key is stored in the same field as a token. None of the lookups in kNames deals with
  // failure keys, so the reader finds this one by itself.
  EXPECT_EQ(s.steps[3].token, 20u);
  // The scenario filled above is used again, so a read must not count on being given an empty one.
  EXPECT_FALSE(read("[[step]]\nexpect = \"ALTITUDE_X\"\nmin = 0\n", &s, &error));
  EXPECT_EQ(error, "flight.toml:2: unknown token \"ALTITUDE_X\"");
}

TEST(ScenarioTest, MissingFile) {
  Scenario s;
  std::string error;
  // A fault in opening the file has no line to name, so the message has only the path as the
  // caller gave it and the system's reason.
  EXPECT_FALSE(panel::scenario::read_file("no such flight.toml", kNames, &s, &error));
  EXPECT_EQ(error, "no such flight.toml: cannot read the file: No such file or directory");
  // A folder has a message of its own, because on some systems a folder can be opened like a file
  // and fails only when it is read.
  EXPECT_FALSE(panel::scenario::read_file(".", kNames, &s, &error));
  EXPECT_EQ(error, ".: cannot read the file: it is a folder");
}

}  // namespace
