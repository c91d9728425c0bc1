// Headless runs through the launcher: documents and top-level VIs run and
// the application quits when the last run ends; the exit status says
// whether every document and top-level VI opened and ran without a
// reported error. The VI files are written at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/launcher/headless_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

class HeadlessRunTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    folder_ = std::filesystem::canonical(folder_).string();
    home_.emplace(folder_);
    prefs_ = folder_ + "/prefs.ini";
    WriteFile(prefs_, "[BrakonRT]\nallowMultipleInstances=True\ndebugging=True\n");
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  int Run(const std::string &program, std::vector<std::string> args, std::string *output) {
    args.insert(args.begin(), {"-pref", prefs_});
    return RunChild(program, args, folder_, output);
  }

  std::string folder_, prefs_;
  std::optional<ScratchHome> home_;
};

// The output of a run that ended by itself: no sanitizer report, no
// fatal stop.
void ExpectCleanEnd(const std::string &output) {
  EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
  EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
  EXPECT_EQ(output.find("DAbort"), std::string::npos) << output;
}

TEST_F(HeadlessRunTest, AVIGivenAsADocumentRunsAndTheEndOfItsRunQuits) {
  const std::string vi = Put("run.vi", headless::RunnableVI("run.vi"));
  std::string output;
  // Exit 0 needs the run to have started (a VI that does not start is
  // closed and reported) and the quit to have followed the end of the run.
  EXPECT_EQ(Run(kLauncher, {vi}, &output), 0) << output;
  EXPECT_EQ(output.find("cannot"), std::string::npos) << output;
  ExpectCleanEnd(output);
}

TEST_F(HeadlessRunTest, TwoVIsRunAndTheApplicationQuitsOnceBothEnded) {
  const std::string first = Put("first.vi", headless::RunnableVI("first.vi"));
  const std::string second = Put("second.vi", headless::RunnableVI("second.vi"));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {first, second}, &output), 0) << output;
  EXPECT_EQ(output.find("cannot"), std::string::npos) << output;
  ExpectCleanEnd(output);
}

TEST_F(HeadlessRunTest, ADocumentThatFailsEndsWithStatusOneAndIsNamed) {
  struct Case {
    const char *what;
    std::string file;  // written into the folder unless empty bytes
    Bytes bytes;
    std::string text;  // expected in the output, the path appended
  };
  const Case cases[] = {
      {"missing path", "missing.vi", {}, "cannot open \""},
      {"not a VI file", "text.vi", BytesOf("plain text, not a VI"), "cannot open \""},
      {"broken VI (no code)", "broken.vi", headless::BrokenVI("broken.vi"), "cannot run \""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder_ + "/" + c.file;
    if (!c.bytes.empty()) Put(c.file, c.bytes);
    std::string output;
    EXPECT_EQ(Run(kLauncher, {path}, &output), 1) << output;
    EXPECT_NE(output.find(c.text + path + "\""), std::string::npos) << output;
    ExpectCleanEnd(output);
  }
}

TEST_F(HeadlessRunTest, TheFirstFailureDecidesAndARunningVIStillRunsToItsEnd) {
  // A failing document before a good one: the good one still runs, the
  // status stays 1.
  const std::string good = Put("good.vi", headless::RunnableVI("good.vi"));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {folder_ + "/missing.vi", good}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open \"" + folder_ + "/missing.vi\""), std::string::npos) << output;
  EXPECT_EQ(output.find("good.vi\""), std::string::npos) << output;
  ExpectCleanEnd(output);
}
}  // namespace
