// panelhost compare: a picture against a kept one, within a tolerance.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "cli/values.h"
#include "image/picture_compare.h"

namespace panel::cli {

namespace {

struct CompareOptions {
  std::string kept;
  std::string actual;
  std::string difference;  // empty: beside ACTUAL
  PictureTolerance tolerance;
  bool update = false;
};

// Compares (or, with --update, keeps) ACTUAL against KEPT.
int run_compare(const CompareOptions& o) {
  Canvas actual;
  std::string error;
  if (!read_png_file(o.actual, &actual, &error)) {
    std::fprintf(stderr, "panelhost compare: %s: %s\n", o.actual.c_str(), error.c_str());
    return kExitBadInput;
  }
  if (o.update) {
    // Exit status 1 and not 2, since here a file could not be written, while a picture that cannot
    // be read is bad input.
    if (!keep_picture(actual, o.kept, &error)) {
      std::fprintf(stderr, "panelhost compare: %s: %s\n", o.kept.c_str(), error.c_str());
      return kExitFailed;
    }
    std::printf("%s: kept from %s\n", o.kept.c_str(), o.actual.c_str());
    return kExitOk;
  }
  Canvas kept;
  if (!read_png_file(o.kept, &kept, &error)) {
    // With an error_code, exists does not throw. The hint about --update is for a KEPT that is not
    // there; one that is there but cannot be read gets only the reason.
    std::error_code ignored;
    const bool missing = !std::filesystem::exists(o.kept, ignored);
    std::fprintf(stderr, "panelhost compare: %s: %s%s\n", o.kept.c_str(), error.c_str(),
                 missing ? " (--update keeps ACTUAL as it)" : "");
    return kExitBadInput;
  }
  // Both pictures are still handed to describe below, so they must stay as they were compared.
  const PictureComparison c = compare_pictures(kept, actual, o.tolerance);
  std::string line = o.actual + " against " + o.kept + ": " + describe(c, kept, actual, o.tolerance);
  // Depends on changed and not on passed: pictures that pass within the tolerance can still differ
  // and then get a difference picture.
  if (c.changed > 0) {
    const std::string path = o.difference.empty() ? difference_path(o.actual) : o.difference;
    // A difference picture that cannot be written ends the command with 1 before the result line
    // is printed, even where the pictures are within the tolerance.
    if (!write_png_file("compare", c.difference, path)) return kExitFailed;
    line += "; the difference in " + path;
  }
  std::printf("%s%s\n", line.c_str(), c.passed ? "" : ": past the tolerance");
  return c.passed ? kExitOk : kExitFailed;
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<CompareOptions>();
  command.add_option("KEPT", o->kept, "the kept picture, the reference (PNG)")->required();
  command.add_option("ACTUAL", o->actual, "the picture to compare with it (PNG)")->required();
  // Applies to a single channel: with --tolerance 3, a red of 100 against 103 counts as the same,
  // and 100 against 104 does not.
  command.add_option("--tolerance", o->tolerance.channel,
                     "how far a channel of a pixel (0 to 255) may differ and count as the same (default 0)")
      ->type_name("T")
      ->check(integer_in(0, 255));
  // Works on what --tolerance leaves over: with --tolerance 3 --pixels 10, ten pixels that are off
  // by 4 still pass and eleven do not.
  command.add_option("--pixels", o->tolerance.pixels,
                     "how many pixels may differ by more than the tolerance and the pictures still pass (default 0)")
      ->type_name("N")
      ->check(integer_in(0, 1000000000));
  command.add_option("--difference", o->difference,
                     "where the difference picture goes when they differ (default: ACTUAL's name with .difference.png)")
      ->type_name("FILE")
      ->check(png_file_name());
  // run_compare returns before it looks at the tolerances or --difference in this case, so they
  // have no effect together with --update.
  command.add_flag("--update", o->update, "keep ACTUAL as the kept picture (its folder made if missing) instead of comparing");
  command.footer(
      "The difference picture shows the actual picture faded to grey, the pixels that differ at all in amber and "
      "those past the tolerance in red.\n"
      "Exit status: 0 the pictures are the same within the tolerance (or the picture was kept), 1 they are not (or a "
      "file could not be written), 2 a bad command line or a picture that cannot be read.");
  return [o] { return run_compare(*o); };
}

}  // namespace

extern const Command compare_command = {"compare", "compare a picture with a kept one within a tolerance, writing the difference",
                                        define};

}  // namespace panel::cli
