// A top-level VI whose subVI cannot be linked, run through the launcher:
// the subVI missing beside it, its name damaged by one byte in the
// caller's subVI or data-space links, or its library entry damaged. The
// caller is broken: the run is refused with 1003 and the exit status 1,
// nothing crashes, and no temporary file is left behind. A VI that opens
// and runs leaves no handle of the memory zones behind at shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_vis.h"
#include "fixtures/vi_library_builder.h"
#include "tests/launcher/headless_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/env_overrides.h"
#include "tests/support/scratch_home.h"

namespace {
namespace fs = std::filesystem;
const std::string kLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

class BrokenSubVIRunTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    folder_ = fs::canonical(folder_).string();
    home_.emplace(folder_);
    // The engine's temporary folder is made under TMPDIR: one of the
    // test's own, so that what a run leaves there can be seen.
    temp_ = folder_ + "/tmp";
    fs::create_directories(temp_);
    env_.Set("TMPDIR", temp_);
    prefs_ = folder_ + "/prefs.ini";
    WriteFile(prefs_, "[BrakonRT]\nallowMultipleInstances=True\ndebugging=True\n");
    fs::create_directories(folder_ + "/d");
  }
  void TearDown() override {
    env_.Restore();
    home_.reset();
    fs::remove_all(folder_);
  }

  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/d/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  int Run(const std::string &document, std::string *output) {
    return RunChild(kLauncher, {"-pref", prefs_, document}, output);
  }
  // What the runs left in the temporary folder.
  std::vector<std::string> LeftInTemp() const {
    std::vector<std::string> left;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(temp_))
      if (!e.is_directory()) left.push_back(e.path().string());
    return left;
  }

  std::string folder_, temp_, prefs_;
  std::optional<ScratchHome> home_;
  EnvOverrides env_;
};

// The bytes with the n-th (from 0) occurrence of the subVI's name changed
// in its last letter before the extension.
Bytes WithNameDamaged(Bytes bytes, int n) {
  const std::string name = vifix::kFibStepVIName;
  auto at = bytes.begin();
  for (int i = 0;; ++i) {
    at = std::search(at, bytes.end(), name.begin(), name.end());
    if (at == bytes.end() || i == n) break;
    ++at;
  }
  if (at != bytes.end()) at[name.size() - 4] = 'q';  // "Fib Steq.vi"
  return bytes;
}

int Occurrences(const Bytes &bytes, const std::string &text) {
  int count = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end()); at != bytes.end();
       at = std::search(at + 1, bytes.end(), text.begin(), text.end()))
    ++count;
  return count;
}

// The demo library with the subVI's entry cut to half its bytes.
Bytes LibraryWithDamagedSubVI() {
  constexpr uint32_t kTopLevelEntry = 0x10;
  LibFile demo = LibEntry(vifix::kDemoVIName, "ZRIN", vifix::DemoVI());
  demo.flags = kTopLevelEntry;
  Bytes step = vifix::FibStepVI();
  step.resize(step.size() / 2);
  return VILibraryBuilder().Add(demo).Add(LibEntry(vifix::kFibStepVIName, "ZRIN", step)).Build();
}

TEST_F(BrokenSubVIRunTest, ACallerWhoseSubVICannotBeLinkedIsRefusedWith1003) {
  const Bytes demo = vifix::DemoVI();
  // The subVI is named once in the caller's subVI links ('LIvi') and once
  // in its data-space links ('LIds').
  ASSERT_EQ(Occurrences(demo, vifix::kFibStepVIName), 2);
  struct Case {
    const char *what;
    Bytes caller;  // written as d/Demo.vi unless empty
    Bytes callee;  // written as d/Fib Step.vi unless empty
    Bytes library;  // written as d/demo.qrb and run unless empty
  };
  const Case cases[] = {
      {"the subVI missing", demo, {}, {}},
      {"its name damaged in the first link block", WithNameDamaged(demo, 0), vifix::FibStepVI(), {}},
      {"its name damaged in the second link block", WithNameDamaged(demo, 1), vifix::FibStepVI(), {}},
      {"its library entry damaged", {}, {}, LibraryWithDamagedSubVI()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ + "/d");
    fs::create_directories(folder_ + "/d");
    std::string run = folder_ + "/d/" + vifix::kDemoVIName;
    if (!c.caller.empty()) Put(vifix::kDemoVIName, c.caller);
    if (!c.callee.empty()) Put(vifix::kFibStepVIName, c.callee);
    std::string document = run;
    if (!c.library.empty()) {
      document = Put("demo.qrb", c.library);
      run = document + "/" + vifix::kDemoVIName;
    }
    std::string output;
    EXPECT_EQ(Run(document, &output), 1) << output;
    EXPECT_NE(output.find("cannot run \"" + run + "\": error 1003"), std::string::npos) << output;
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("DAbort"), std::string::npos) << output;
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>{}) << output;
  }
}

// The run's shutdown logs every handle still live ("DS handle ... still
// allocated."): a VI opened, run and closed leaves none.
TEST_F(BrokenSubVIRunTest, OpeningAndRunningAVILeavesNoHandleAtShutdown) {
  const std::string vi = Put("run.vi", headless::RunnableVI("run.vi"));
  std::string output;
  EXPECT_EQ(Run(vi, &output), 0) << output;
  EXPECT_EQ(output.find("still allocated"), std::string::npos) << output;
  EXPECT_NE(output.find("Recovered 0 DS Hdls"), std::string::npos) << output;
  EXPECT_EQ(LeftInTemp(), std::vector<std::string>{}) << output;
}

}  // namespace
