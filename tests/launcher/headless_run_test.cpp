// Headless runs through the launcher: documents and top-level VIs run and
// the application quits when the last run ends; the exit status says
// whether every document and top-level VI opened and ran without a
// reported error. The VI files are written at test time; the printing VIs
// write their line to standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/print_vis.h"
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
    // The status log names every VI loaded: which VIs a run opened. The
    // engine reads the section of its own name, a built application the
    // section of the application's name (PutApp's "myapp").
    const std::string keys = "allowMultipleInstances=True\ndebugging=True\nnumStatusItemsToLog=1\n"
                             "statusLogPath=\"" + folder_ + "/status.txt\"\n";
    WriteFile(prefs_, "[BrakonRT]\n" + keys + "[myapp]\n" + keys);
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
  // The names of the VIs the status log says were loaded, in order.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> names;
    const std::string log = ReadFile(folder_ + "/status.txt");
    for (size_t at = log.find("Loading: "); at != std::string::npos; at = log.find("Loading: ", at + 1)) {
      const size_t end = log.find("\r\n", at);
      const std::string path = log.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
      names.push_back(path.substr(path.rfind('/') + 1));
    }
    return names;
  }
  static Bytes Launcher() {
    const std::string bytes = ReadFile(kLauncher);
    return Bytes(bytes.begin(), bytes.end());
  }

  int Run(const std::string &program, std::vector<std::string> args, std::string *output) {
    args.insert(args.begin(), {"-pref", prefs_});
    return RunChild(program, args, output);
  }

  std::string folder_, prefs_;
  std::optional<ScratchHome> home_;
};

// Where the output reports that something could not be done. With
// debugging on, the loader traces the theme service's library, which this
// platform never has (the engine then draws its classic look): that line
// is no failure of the run.
size_t ReportedFailure(const std::string &output) {
  std::string rest;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(start, end - start);
    if (line.find("LoadLibrary \"uxtheme.dll\"") == std::string::npos) rest += line;
    start = end;
  }
  return rest.find("cannot");
}

// The output of a run that ended by itself: no sanitizer report, no
// fatal stop.
void ExpectCleanEnd(const std::string &output) {
  EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
  EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
  EXPECT_EQ(output.find("DAbort"), std::string::npos) << output;
}

TEST_F(HeadlessRunTest, AVIGivenAsADocumentRunsAndTheEndOfItsRunQuits) {
  struct Case {
    const char *what;
    Bytes vi;
    const char *line;  // printed by the run; null: prints nothing
  };
  const Case cases[] = {
      {"the smallest runnable VI", headless::RunnableVI("run.vi"), nullptr},
      {"a printing VI", vifix::PrintingVI("run.vi", "run.vi ran"), "run.vi ran\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string vi = Put("run.vi", c.vi);
    std::string output;
    // Exit 0 needs the run to have started (a VI that does not start is
    // closed and reported) and the quit to have followed the end of the
    // run.
    EXPECT_EQ(Run(kLauncher, {vi}, &output), 0) << output;
    if (c.line) {
      EXPECT_NE(output.find(c.line), std::string::npos) << output;
    }
    EXPECT_EQ(ReportedFailure(output), std::string::npos) << output;
    ExpectCleanEnd(output);
  }
}

TEST_F(HeadlessRunTest, TwoVIsRunAndTheApplicationQuitsOnceBothEnded) {
  const std::string first = Put("first.vi", headless::RunnableVI("first.vi"));
  const std::string second = Put("second.vi", headless::RunnableVI("second.vi"));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {first, second}, &output), 0) << output;
  EXPECT_EQ(ReportedFailure(output), std::string::npos) << output;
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
  const std::string good = Put("good.vi", vifix::PrintingVI("good.vi", "good ran"));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {folder_ + "/missing.vi", good}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open \"" + folder_ + "/missing.vi\""), std::string::npos) << output;
  EXPECT_NE(output.find("good ran\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("good.vi\""), std::string::npos) << output;
  ExpectCleanEnd(output);
}

TEST_F(HeadlessRunTest, ABuiltApplicationRunsItsTopLevelVIsAndQuits) {
  // Directory order b, a, c: the top-level ones are found whatever their
  // place, and only they are opened and run. Exit 0 needs both to have
  // started and ended.
  const std::string app =
      PutApp(headless::BuiltApp(Launcher(), headless::Library({"b.vi", "a.vi", "c.vi"}, {"a.vi", "c.vi"})));
  std::string output;
  EXPECT_EQ(Run(app, {}, &output), 0) << output;
  EXPECT_NE(output.find("a.vi ran\n"), std::string::npos) << output;
  EXPECT_NE(output.find("c.vi ran\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("b.vi ran"), std::string::npos) << output;
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"a.vi", "c.vi"})) << ReadFile(folder_ + "/status.txt") << output;
  EXPECT_EQ(ReportedFailure(output), std::string::npos) << output;
  ExpectCleanEnd(output);
}

TEST_F(HeadlessRunTest, ALibraryGivenAsADocumentRunsItsTopLevelVI) {
  const std::string library = Put("lib.qrb", headless::Library({"x.vi", "y.vi"}, {"y.vi"}));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {library}, &output), 0) << output;
  EXPECT_EQ(Loaded(), std::vector<std::string>{"y.vi"}) << ReadFile(folder_ + "/status.txt") << output;
  EXPECT_NE(output.find("y.vi ran\n"), std::string::npos) << output;
  ExpectCleanEnd(output);
}

TEST_F(HeadlessRunTest, ABuiltApplicationThatOpensNoneEndsWithStatusOne) {
  struct Case {
    const char *what;
    std::vector<std::string> names, topLevel;
    const char *text;
  };
  const Case cases[] = {
      {"no top-level entry", {"a.vi", "b.vi"}, {}, "has no top-level"},
      {"empty library", {}, {}, "holds no VIs"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string app = PutApp(headless::BuiltApp(Launcher(), headless::Library(c.names, c.topLevel)));
    std::string output;
    EXPECT_EQ(Run(app, {}, &output), 1) << output;
    EXPECT_NE(output.find(c.text), std::string::npos) << output;
    EXPECT_TRUE(Loaded().empty()) << ReadFile(folder_ + "/status.txt");
    ExpectCleanEnd(output);
    std::filesystem::remove_all(folder_ + "/app");
  }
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

TEST_F(HeadlessRunTest, ARunEndingWithAReportedErrorEndsWithStatusOneAndTheRestStillRuns) {
  struct Case {
    const char *what;
    int32_t code;
    bool withPrinter;  // a printing VI given after the failing one
    int status;
  };
  const Case cases[] = {
      {"an error", 7, false, 1},
      {"an error, then a VI that runs on", 5000, true, 1},
      {"a cancelled run (no failure)", 43, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string failing = Put("err.vi", headless::ErrorVI("err.vi", c.code));
    const std::string printer = Put("print.vi", vifix::PrintingVI("print.vi", "printed after the error"));
    std::vector<std::string> documents{failing};
    if (c.withPrinter) documents.push_back(printer);
    std::string output;
    EXPECT_EQ(Run(kLauncher, documents, &output), c.status) << output;
    // The report names the failing VI, the error and the run it stopped.
    const std::string report = "\"err.vi\" stopped with error " + std::to_string(c.code);
    EXPECT_EQ(output.find(report) != std::string::npos, c.status == 1) << output;
    if (c.status == 1) {
      EXPECT_NE(output.find("(run of \"err.vi\")"), std::string::npos) << output;
    }
    // The application stayed up for the next VI, and quit after it.
    if (c.withPrinter) {
      EXPECT_NE(output.find("printed after the error\n"), std::string::npos) << output;
    }
    EXPECT_EQ(ReportedFailure(output), std::string::npos) << output;
    ExpectCleanEnd(output);
  }
}

TEST_F(HeadlessRunTest, TheFirstRunEndingKeepsTheApplicationUpWhileTheSecondGoesOn) {
  // The second VI waits before it prints: it is still running when the
  // first has printed and ended. Its line shows that the end of the first
  // run did not quit the application; exit 0 that the quit followed.
  const std::string first = Put("first.vi", vifix::PrintingVI("first.vi", "first ended"));
  const std::string second = Put("second.vi", vifix::PrintingVIAfterWait("second.vi", "second ended", 1000));
  std::string output;
  EXPECT_EQ(Run(kLauncher, {first, second}, &output), 0) << output;
  EXPECT_NE(output.find("first ended\n"), std::string::npos) << output;
  EXPECT_NE(output.find("second ended\n"), std::string::npos) << output;
  ExpectCleanEnd(output);
}

}  // namespace
