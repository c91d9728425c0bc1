// Loading items by class: the linker scenario's VIs and data spaces, a
// scratch folder for the files the loaders look for, the project's test
// libraries, and a scripted load progress that logs what it was told and
// answers from a script.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "objheap/heap/objheap_internal.h"
#include "platform/files/file_system.h"
#include "tests/objheap/linker/linker_fixture.h"
#include "zr/app.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/resources.h"
#include "zr/vi_search_path.h"

// What the load progress was told, one entry per call.
struct ProgressCall {
  int32 action;
  std::string name;
  uInt32 linkClass;
};

class SubrLoadTest : public LinkerScenarioTest {
 protected:
  static void SetUpTestSuite() {
    LinkerScenarioTest::SetUpTestSuite();
    ASSERT_EQ(RMgrInit(), kErrNone);
  }
  void SetUp() override {
    LinkerScenarioTest::SetUp();
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrsubr-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ClearMissingVINames();
    LinkClearUnboundFunction();
    SetAppNoDialogMode(true);
    SetAppHasCoreLib(true);
    ASSERT_EQ(SetVISearchPath(nullptr, 0), kErrNone);
  }
  void TearDown() override {
    EndProgress();
    LinkSetCurrentVIFile(0, nullptr);
    ClearMissingVINames();
    LinkClearUnboundFunction();
    for (Path &p : held_) FDestroyPath(&p);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    LinkerScenarioTest::TearDown();
    DisposeTempResFile();  // the subroutines that kept copies in it are gone
  }

  std::string Native(const std::string &name) const { return root_ + "/" + name; }
  // A path to an entry of the scratch folder, or to any text; released
  // after the test.
  Path PathOf(const std::string &text) {
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p), kErrNone) << text;
    held_.push_back(p);
    return p;
  }
  Path P(const std::string &name) { return PathOf(Native(name)); }
  void Put(const std::string &name, const Bytes &bytes) {
    std::ofstream(Native(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  }

  // The progress script: every call is logged; the answer is the one for
  // the item's name when the script names it, else the next one of the
  // list, -1 once that runs out.
  void ScriptProgress(std::vector<int32> answers, std::map<std::string, int32> byName = {}) {
    answers_ = std::move(answers);
    byName_ = std::move(byName);
    calls_.clear();
    ASSERT_EQ(SetProgressProc(&SubrLoadTest::Answer, this), 1);
    scripted_ = true;
  }
  // Clears the progress script when one is installed.
  void EndProgress() {
    if (scripted_) (void)ClearProgressProc();
    scripted_ = false;
  }
  std::vector<ProgressCall> calls_;

  // The private temporary folder, once made, holds its lock for the
  // process's life: it is made before counting.
  static int OpenDescriptors() {
    std::string temp;
    (void)platform::PrivateTempFolder(&temp);
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    return n;
  }

  std::string root_;

 private:
  static int32 Answer(void *state, int32 action, ConstPStr name, Path, uInt32 linkClass) {
    auto *test = static_cast<SubrLoadTest *>(state);
    const std::string text = name ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : "";
    test->calls_.push_back({action, text, linkClass});
    if (const auto it = test->byName_.find(text); it != test->byName_.end()) return it->second;
    if (test->answers_.empty()) return -1;
    const int32 answer = test->answers_.front();
    test->answers_.erase(test->answers_.begin());
    return answer;
  }
  std::vector<int32> answers_;
  std::map<std::string, int32> byName_;
  bool scripted_ = false;
  std::vector<Path> held_;
};

// The project's test libraries.
inline std::string TestLibrary(const std::string &file) { return std::string(ZR_TEST_LIB_DIR) + "/" + file; }
