// A VI whose diagram calls the millisecond clock, an array primitive and a
// long-string compare through the routine table runs under the launcher
// and prints their results: the elapsed milliseconds, {1, 2, 3, 4, 5}
// rotated by 2, and the compare of "apple" with "apricot".
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "fixtures/routine_calls_vi.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kRoutineCallsRunLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

TEST(RoutineCallsRunTest, TheVIPrintsWhatTheRoutinesAnswered) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  std::optional<ScratchHome> home(std::in_place, folder);
  const std::string vi = folder + "/calls.vi";
  const Bytes bytes = vifix::RoutineCallsVI("calls.vi");
  WriteFile(vi, std::string(bytes.begin(), bytes.end()));

  std::string output;
  EXPECT_EQ(RunChild(kRoutineCallsRunLauncher, {vi}, &output), 0) << output;
  std::istringstream lines(output);
  std::string elapsed, rotated, compared;
  ASSERT_TRUE(std::getline(lines, elapsed) && std::getline(lines, rotated) && std::getline(lines, compared))
      << output;
  // The clock does not go back, and the three calls take well under a
  // minute.
  ASSERT_FALSE(elapsed.empty()) << output;
  EXPECT_EQ(elapsed.find_first_not_of("0123456789"), std::string::npos) << elapsed;
  EXPECT_LT(std::stol(elapsed), 60000) << elapsed;
  EXPECT_EQ(rotated, "4 5 1 2 3");
  EXPECT_EQ(compared, "-2") << "'p' - 'r'";
  home.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
