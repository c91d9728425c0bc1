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

  // A built application: the launcher with the library appended (its last
  // 16 bytes the trailer), with the engine and its resource file beside it.
  std::string PutApp(const Bytes &appFile) {
    namespace fs = std::filesystem;
    const std::string folder = folder_ + "/app";
    fs::create_directories(folder);
    fs::copy_file(std::string(ZR_BIN_DIR) + "/libzrcore.so", folder + "/libzrcore.so");
    fs::copy_file(std::string(ZR_BIN_DIR) + "/zrapp.rsc", folder + "/zrapp.rsc");
    const std::string app = folder + "/myapp";
    WriteFile(app, std::string(appFile.begin(), appFile.end()));
    fs::permissions(app, fs::perms::owner_all);
    return app;
  }
  static Bytes Launcher() {
    const std::string bytes = ReadFile(kLauncher);
    return Bytes(bytes.begin(), bytes.end());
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

TEST_F(HeadlessRunTest, HostileApplicationFilesEndWithAnErrorAndNoCrash) {
  const Bytes launcher = Launcher();
  const Bytes library = headless::Library({"a.vi", "b.vi"}, {"a.vi"});
  struct Case {
    const char *what;
    Bytes file;
  };
  std::vector<Case> cases;
  {
    Bytes file = headless::BuiltApp(launcher, library);
    PutBig32(file, file.size() - 4, uint32_t(file.size() + 4096));  // the library's offset past the end
    cases.push_back({"trailer offset past the end", file});
  }
  {
    Bytes file = headless::BuiltApp(launcher, library);
    PutBig32(file, file.size() - 4, uint32_t(launcher.size() + 7));  // into the library's middle
    cases.push_back({"trailer offset inside the library", file});
  }
  {
    Bytes damaged = library;
    // The library's resources are found; its directory bytes are not a
    // directory (every byte after the resource header overwritten).
    for (size_t i = 64; i < damaged.size() && i < 512; ++i) damaged[i] = 0xEE;
    cases.push_back({"damaged library", headless::BuiltApp(launcher, damaged)});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string app = PutApp(c.file);
    std::string output;
    const int status = Run(app, {}, &output);
    EXPECT_GT(status, 0) << output;  // an error status, not a signal (-1)
    ExpectCleanEnd(output);
    std::filesystem::remove_all(folder_ + "/app");
  }
}
}  // namespace
