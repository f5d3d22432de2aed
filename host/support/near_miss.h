// The name a person most likely meant by one that is not known: the
// closest known name by its letters (case aside, one letter wrong, missing,
// extra or two swapped counting one), where it is close enough to be meant.
// Every "unknown name" error (gauges, modules, windows, keys, steps,
// tokens) answers with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The known name closest to `name`, or "" when none is near enough: at most
// one edit in four letters of the longer one, or the same letters in
// another case.
std::string closest_name(std::string_view name, const std::vector<std::string>& known);

// " (did you mean \"NAME\"?)" for the closest known name, or "".
std::string did_you_mean(std::string_view name, const std::vector<std::string>& known);

}  // namespace panel
