// Running an action with the debug output switched on and captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/process/debug_output.h"

// Runs the action and returns what it wrote to the debug output (standard
// error), trace lines included; the trace switch is restored afterwards.
template <typename Action>
std::string CaptureDebugOutput(Action action) {
  const bool verbose = platform::DebugOutputVerbose();
  platform::DebugOutputSetVerbose(true);
  testing::internal::CaptureStderr();
  action();
  std::string text = testing::internal::GetCapturedStderr();
  platform::DebugOutputSetVerbose(verbose);
  return text;
}
