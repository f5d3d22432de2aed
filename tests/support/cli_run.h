// A panelhost command run in the test's process, its output captured.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command.h"

// Runs a command through the same argc/argv entry and hands back its status with the text captured
// from each stream.
struct Ran {
  int status;
  std::string out, err;
};

inline Ran panelhost(std::vector<std::string> args) {
  // Must precede taking the pointers below, since inserting moves the strings.
  args.insert(args.begin(), "panelhost");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = panel::cli::run(static_cast<int>(argv.size()), argv.data());
  // Buffered text has to reach the capture before it is read back.
  std::fflush(stdout);
  std::fflush(stderr);
  Ran r{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}
