// The About command in a built application: the first entry of the
// application's own VI library whose name begins with "About" in any
// letter case is opened from the application file (and runs, being set to
// run when opened) instead of the built-in About text; without such an
// entry, and in an application file whose trailer does not mark it built,
// the About text is written and no VI is opened.
//
// A built application is this test program with a VI library appended
// (its last 16 bytes the trailer): the test runs it as a child, where the
// disabled test below gives the About command on an engine running its
// execution systems and hands the posted events to the main event
// procedure until the opened VI has run. Its entries are printing VIs,
// each writing its own line to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/app_file_builder.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/print_vis.h"
#include "fixtures/vi_library_builder.h"
#include "tests/exec/exec_fixture.h"
#include "zr/app_file.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/main_event_services.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kHelpMenu = 33, kAboutTag = 18;

// A library of printing VIs, in this directory order, each printing
// "<name> printed".
Bytes PrintingLibrary(const std::vector<std::string> &names) {
  VILibraryBuilder library;
  for (const std::string &name : names) {
    LibFile file = LibEntry(name, "ZRIN", vifix::PrintingVI(name, name + " printed"));
    file.meta.push_back({"CPTM", tdb::Cluster({}).Stored()});
    library.Add(file);
  }
  return library.Build();
}

class AboutInBuiltAppTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartForVIs());
    scratch_ = MakeTempFolder();
    ASSERT_FALSE(scratch_.empty());
  }
  void TearDown() override {
    EndForVIs();
    std::filesystem::remove_all(scratch_);
    ExecTest::TearDown();
  }

  // Serves posted events until no VI in memory runs.
  static bool RunsToIdle() {
    return ServeEventsUntil([] {
      for (VI *vi = TestSetHead(); vi; vi = vi->next)
        if (ExecStateIsRunning(vi->execState)) return false;
      return true;
    });
  }

  std::string scratch_;
};

TEST_F(AboutInBuiltAppTest, TheFirstEntryNamedAboutInAnyCaseOpensFromTheApplicationFile) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  struct Case {
    const char *what;
    std::vector<std::string> entries;
    uint32_t flags;  // of the trailer
    std::vector<std::string> printed, notPrinted;
    bool aboutText;  // the built-in About text is written
  };
  const Case cases[] = {
      {"an About entry after others",
       {"Main.vi", "Abou.vi", "aBOUT Me.vi", "About Two.vi"},
       kAppBuilt,
       {"aBOUT Me.vi printed"},
       {"Main.vi printed", "Abou.vi printed", "About Two.vi printed"},
       false},
      {"no entry begins with About", {"Main.vi", "Abou.vi", "A bout.vi"}, kAppBuilt, {}, {"printed"}, true},
      {"not a built application", {"Main.vi", "aBOUT Me.vi"}, 0, {}, {"printed"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = scratch_ + "/app";
    std::filesystem::create_directories(folder);
    const std::string app = folder + "/myapp";
    // This program with the library and the trailer appended; the program
    // is copied, not read: the 32-bit address space of a sanitizer build
    // does not hold it several times over.
    std::filesystem::copy_file(self, app);
    Bytes tail = BuildAppFile({}, PrintingLibrary(c.entries), c.flags);
    PutBig32(tail, tail.size() - 4, uint32_t(std::filesystem::file_size(self)));  // where the library starts
    {
      std::ofstream out(app, std::ios::binary | std::ios::app);
      out.write(reinterpret_cast<const char *>(tail.data()), std::streamsize(tail.size()));
    }
    ASSERT_EQ(chmod(app.c_str(), 0755), 0);
    // A VI file of the About entry's name beside the application: the
    // entry of the application file is the one that opens.
    const Bytes beside = vifix::PrintingVI("aBOUT Me.vi", "beside the application");
    WriteFile(folder + "/aBOUT Me.vi", std::string(beside.begin(), beside.end()));
    setenv("ZR_TEST_ABOUT_BUILT", c.flags & kAppBuilt ? "1" : "0", 1);
    std::string output;
    const int code = RunChild(app,
                              {app, "--gtest_also_run_disabled_tests",
                               "--gtest_filter=AboutInBuiltAppTest.DISABLED_ApplicationSide"}, &output);
    unsetenv("ZR_TEST_ABOUT_BUILT");
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    for (const std::string &line : c.printed) EXPECT_NE(output.find(line + "\n"), std::string::npos) << output;
    for (const std::string &line : c.notPrinted) EXPECT_EQ(output.find(line), std::string::npos) << output;
    EXPECT_EQ(output.find("beside the application"), std::string::npos) << output;
    EXPECT_EQ(output.find("About: ") != std::string::npos, c.aboutText) << output;
    std::filesystem::remove_all(folder);
  }
}

// Runs only inside the application file made above.
TEST_F(AboutInBuiltAppTest, DISABLED_ApplicationSide) {
  const char *built = getenv("ZR_TEST_ABOUT_BUILT");
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(IsBuiltApp(), std::string(built) == "1");
  ASSERT_NE(AppFileRefnum(), 0) << "the application's library is open";
  ASSERT_EQ(TestSetHead(), nullptr);
  EXPECT_EQ(DoAppMenuCommand(kHelpMenu, 0, kAboutTag, 0), 1);
  EXPECT_TRUE(RunsToIdle()) << "the run ended";
}

}  // namespace
