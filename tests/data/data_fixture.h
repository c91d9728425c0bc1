// Shared set-up of the typed-data tests: the memory zones, death tests that
// fork without exec, and a way to see the debug output of a call.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/debug_output.h"
#include "support/descriptor_builder.h"
#include "support/engine_setup.h"
#include "zr/type_desc.h"

class DataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// Runs the action and returns what it wrote to the debug output.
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

inline const TypeDesc *TD(const tdb::Bytes &bytes) { return bytes.data(); }
