// How a command declares its arguments and options: a thin face over the
// command-line library (CLI11), which only app.cpp includes, so that a
// command's file compiles in a moment. The calls read as the library's:
//
//   command.add_option("--scale", o->scale, "displayed pixels per design pixel")
//       ->type_name("S")
//       ->check(number_in(0.0, false, 32.0));
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace panel::cli {

// A check of one value as given: refuse says why it is refused (empty when
// it is not) and may rewrite the text into the form the option reads (a
// name into its number); description, where not empty, follows the option
// in --help.
struct ValueCheck {
  std::function<std::string(std::string& text)> refuse;
  std::string description;
};

// An argument or option being declared; each call returns it again.
class Option {
 public:
  explicit Option(CLI::Option* option) : option_(option) {}
  Option* type_name(const std::string& name);
  // A check that may not change the value, and one whose rewritten text is
  // what the option reads.
  Option* check(ValueCheck check);
  Option* transform(ValueCheck check);
  Option* required();
  // Whether a repeatable option takes the words after its value as more values.
  Option* allow_extra_args(bool allow);
  // The --help group it is listed under; "" hides it.
  Option* group(const std::string& name);

 private:
  CLI::Option* option_;
};

// A command's arguments (names without dashes, in order) and options.
class Arguments {
 public:
  explicit Arguments(CLI::App& app) : app_(app) {}
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  // T: std::string, int, double, uint32_t, or a std::vector of std::string
  // or uint32_t for a repeatable option.
  template <typename T>
  Option* add_option(const std::string& names, T& into, const std::string& help = "");
  Option* add_flag(const std::string& names, bool& into, const std::string& help);
  void footer(const std::string& text);
  // The forms --help shows on its usage lines, each after "panelhost NAME",
  // in place of the one the library makes from the arguments: for a
  // command whose arguments mean other things in another form.
  void usage(const std::vector<std::string>& forms);
  std::string get_footer() const;
  // Whether an option of that name is declared.
  bool has_option(const std::string& name) const;

 private:
  Option* keep(CLI::Option* option);

  CLI::App& app_;
  std::deque<Option> options_;
};

extern template Option* Arguments::add_option(const std::string&, std::string&, const std::string&);
extern template Option* Arguments::add_option(const std::string&, int&, const std::string&);
extern template Option* Arguments::add_option(const std::string&, double&, const std::string&);
extern template Option* Arguments::add_option(const std::string&, uint32_t&, const std::string&);
extern template Option* Arguments::add_option(const std::string&, std::vector<std::string>&, const std::string&);
extern template Option* Arguments::add_option(const std::string&, std::vector<uint32_t>&, const std::string&);

}  // namespace panel::cli
