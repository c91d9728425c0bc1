// The error report of a run names the code with its text from the engine's
// error-text file; a code the file has no text for is named alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/launcher/headless_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kErrorTextReportLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

TEST(ErrorTextReportTest, TheRunErrorReportNamesTheCodesText) {
  const std::string folder = std::filesystem::canonical(MakeTempFolder()).string();
  std::optional<ScratchHome> home(folder);
  // The report of a run is an alert, written out in a debugging run.
  WriteFile(folder + "/prefs.ini", "[BrakonRT]\ndebugging=True\n");
  const struct {
    int32_t code;
    std::string report;
  } cases[] = {
      {7, "\"err.vi\" stopped with error 7 (File or VI not found.) at a node of its diagram (run of \"err.vi\")."},
      {5000, "\"err.vi\" stopped with error 5000 at a node of its diagram (run of \"err.vi\")."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    const Bytes vi = headless::ErrorVI("err.vi", c.code);
    WriteFile(folder + "/err.vi", std::string(vi.begin(), vi.end()));
    std::string output;
    EXPECT_EQ(RunChild(kErrorTextReportLauncher, {"-pref", folder + "/prefs.ini", folder + "/err.vi"}, &output), 1) << output;
    EXPECT_NE(output.find(c.report), std::string::npos) << output;
  }
  home.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
