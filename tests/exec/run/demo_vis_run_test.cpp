// VIs that print, on the engine: the printing VIs and the demo's Demo.vi
// with its subVI Fib Step.vi, written by the fixture builders, are opened
// from a folder as the shell opens them (with their panel, to run) and run
// on an execution thread. Their compiled code opens "/dev/stdout" through
// the file primitives and writes their lines; standard output is a pipe
// here, a file that cannot seek. The test, acting as the main thread, hands
// the posted events to the main event procedure until the run has ended.
#include <unistd.h>

#include <string>

#include "data/type_heap/type_heap.h"
#include "fixtures/demo_vis.h"
#include "fixtures/print_vis.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/special_folders.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"

namespace {

// n and the n-th Fibonacci number, n = 1 to 20, one a line.
std::string FibonacciLines() {
  std::string lines;
  int32 a = 0, b = 1;
  for (int32 n = 1; n <= vifix::kDemoLines; ++n) {
    const int32 next = a + b;
    a = b;
    b = next;
    lines += std::to_string(n) + " " + std::to_string(a) + "\n";
  }
  return lines;
}

// Standard output replaced by a pipe until Restore, which answers what was
// written.
class StdoutPipe {
 public:
  StdoutPipe() {
    fflush(stdout);
    EXPECT_EQ(pipe(ends_), 0);
    saved_ = dup(STDOUT_FILENO);
    EXPECT_GE(dup2(ends_[1], STDOUT_FILENO), 0);
    close(ends_[1]);
  }
  ~StdoutPipe() { (void)Restore(); }
  std::string Restore() {
    if (saved_ < 0) return text_;
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    char buffer[4096];
    for (ssize_t n; (n = read(ends_[0], buffer, sizeof buffer)) > 0;) text_.append(buffer, size_t(n));
    close(ends_[0]);
    return text_;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
  std::string text_;
};

class DemoVIsRunTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartForVIs());
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    // A subVI is found beside the top-level VI.
    const uInt8 topvi[] = "\x07<topvi>";
    Path entry = FMakePath(nullptr, kPathAbsolute, topvi, nullptr);
    ASSERT_EQ(SetVISearchPath(&entry, 1), kErrNone);
    FDestroyPath(&entry);
    Path folder = PathOf(folder_);
    ASSERT_EQ(FSetTopVIDir(folder), kErrNone);
    FDestroyPath(&folder);
  }
  void TearDown() override {
    EndForVIs();
    EXPECT_EQ(FSetTopVIDir(nullptr), kErrNone);
    EXPECT_EQ(SetVISearchPath(nullptr, 0), kErrNone);
    ExecTest::TearDown();
  }
  static Path PathOf(const std::string &text) {
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    return path;
  }
  void Put(const std::string &name, const Bytes &bytes) {
    WriteFile(folder_ + "/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // Serves posted events until the VI is idle.
  static bool RunsToIdle(const VI *vi) {
    return ServeEventsUntil([vi] { return (vi->execState & 0xF) == kVIStateIdle; });
  }
  // Opens the VI file with its panel, to run, as the shell opens a
  // document; what the run wrote to standard output.
  std::string OpenAndRun(const std::string &name) {
    StdoutPipe out;
    Path path = PathOf(folder_ + "/" + name);
    VI *vi = nullptr;
    EXPECT_EQ(OpenInstrument(&path, &vi, kOpenPanel | kOpenQuiet | kOpenRun), kErrNone);
    if (!vi) return out.Restore();
    EXPECT_EQ(vi->viFlags & kVICompileBad, 0u) << "its code is runnable";
    EXPECT_NE(vi->fpHeap, nullptr) << "its panel heap loaded";
    EXPECT_TRUE(RunsToIdle(vi)) << "the run ended";
    return out.Restore();
  }

  std::string folder_;
};

TEST_F(DemoVIsRunTest, PrintingVIsWriteTheirLineToStandardOutput) {
  struct Case {
    const char *what;
    Bytes vi;
    std::string expected;
  };
  const Case cases[] = {
      {"a line", vifix::PrintingVI("print.vi", "first line"), "first line\n"},
      {"an empty line", vifix::PrintingVI("print.vi", ""), "\n"},
      {"a line after a wait", vifix::PrintingVIAfterWait("print.vi", "late line", 20), "late line\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Put("print.vi", c.vi);
    EXPECT_EQ(OpenAndRun("print.vi"), c.expected);
    CleanUpTestSet(0);
  }
}

TEST_F(DemoVIsRunTest, DemoRunsWhenOpenedAndWritesTwentyFibonacciLines) {
  Put(vifix::kDemoVIName, vifix::DemoVI());
  Put(vifix::kFibStepVIName, vifix::FibStepVI());
  StdoutPipe out;
  Path path = PathOf(folder_ + "/" + vifix::kDemoVIName);
  VI *demo = nullptr;
  // Not asked to run: Demo.vi runs because it is set to run when opened.
  ASSERT_EQ(OpenInstrument(&path, &demo, kOpenPanel | kOpenQuiet), kErrNone);
  ASSERT_NE(demo, nullptr);
  EXPECT_TRUE(RunsToIdle(demo)) << "the run ended";
  const std::string lines = out.Restore();
  EXPECT_EQ(lines, FibonacciLines());
  EXPECT_NE(lines.find("1 1\n2 1\n3 2\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.substr(lines.size() >= 8 ? lines.size() - 8 : 0), "20 6765\n") << lines;
}

// A VI inside a VI library has its file type read from the library: the
// open finds it without an internal warning, and the demo runs from there.
TEST_F(DemoVIsRunTest, DemoOpensFromItsLibraryWithItsFileTypeRead) {
  Put("demo.qrb", vifix::DemoLibrary());
  StdoutPipe out;
  VI *demo = nullptr;
  const std::string trace = CaptureDebugOutput([&] {
    Path path = PathOf(folder_ + "/demo.qrb/" + vifix::kDemoVIName);
    ASSERT_EQ(OpenInstrument(&path, &demo, kOpenPanel | kOpenQuiet), kErrNone);
  });
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(trace.find("Could not get file type"), std::string::npos) << trace;
  EXPECT_TRUE(RunsToIdle(demo)) << "the run ended";
  EXPECT_EQ(out.Restore(), FibonacciLines());
}

}  // namespace
