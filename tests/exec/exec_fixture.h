// Fixture of the kernel's tests: the manager pieces execution needs, an
// engine resource file that names configuration tokens 1 to 225 "tokenN"
// and a configuration file per test; InitExec runs with the test's
// configuration and FinishExec after it. Data spaces and their elements are
// written by hand at the header's fixed offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "tests/support/vi_record_services.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/files.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"
#include "zr/vi.h"

extern "C" uInt8 register_clump[], stepping_clump[], clobbering_clump[], resume_clump[];
extern "C" uInt32 gClumpEntry[6];

// A data space header of 336 bytes with its element table; fields at the
// offsets of the header, written by hand. 256 bytes after the header hold
// whatever data a test lays out there.
struct TestDataSpace {
  alignas(16) uInt8 bytes[336 + 256] = {};
  std::vector<QE> table;

  explicit TestDataSpace(uInt8 priority, int32 elements = 0, uInt8 execSystem = 1, int32 systemIndex = 2)
      : table(size_t(elements)) {
    std::memcpy(bytes + 24, "DATA", 4);
    bytes[53] = priority;
    bytes[54] = execSystem;
    std::memcpy(bytes + 88 + 68, "VENT", 4);
    std::memcpy(bytes + 260, &systemIndex, 4);
    const uInt32 count = uInt32(elements);
    std::memcpy(bytes + 228, &count, 4);
    QE *first = table.empty() ? nullptr : table.data();
    std::memcpy(bytes + 232, &first, 4);
    Root()->dataSpace = bytes;
    Root()->index = 1;
    for (int32 i = 0; i < elements; ++i) {
      table[size_t(i)].dataSpace = bytes;
      table[size_t(i)].index = i + 3;
    }
  }
  TestDataSpace(const TestDataSpace &) = delete;
  QE *Root() { return reinterpret_cast<QE *>(bytes + 160); }
  QE *Entry() { return reinterpret_cast<QE *>(bytes + 88 + 16); }
  QE *Element(int32 i) { return &table[size_t(i)]; }
};

inline QE *WithCode(QE *qe, const void *code) {
  qe->code = uintptr_t(code);
  return qe;
}

// Empties the main list of a run queue whose threads are not started: what
// routines queued there, in order.
inline std::vector<QE *> TakeAll(PrEQ *preq) {
  std::vector<QE *> out;
  ThMutexLock lock(preq->lock);
  while (QE *qe = DeqUnprotected(preq->main)) out.push_back(qe);
  return out;
}

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    // The idle steps that the tests run stand for those of the main loop's
    // pump, which is where wakes are signals rather than messages.
    WSetWakeMode(kWakeModeQuick);
    ASSERT_EQ(OccurInit(), kErrNone);
    ASSERT_EQ(RMgrInit(), kErrNone);
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "exectest");
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    WriteTokenNames();
  }
  void TearDown() override {
    FinishExec();
    CloseEngineResources();
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
  }

  // Resources a fixture adds to the engine's resource file, which every
  // test opens once in SetUp (opening it again costs a test's address
  // space in the 32-bit sanitizer build).
  virtual void AddEngineResources(RsrcBuilder &) {}

  // Writes the configuration file and starts execution with it.
  void Start(const std::string &lines = "") {
    UseConfig(lines);
    ASSERT_EQ(InitExec(), kErrNone);
  }
  // Starts execution with what loading and running VIs need: the linker,
  // the type manager and the image manager (a panel's load reads its VI's
  // icon). Call through ASSERT_NO_FATAL_FAILURE.
  void StartForVIs(const std::string &lines = "") {
    Start(lines);
    ASSERT_EQ(records_.Start(), kErrNone);
    ASSERT_EQ(IInitImages(16), kErrNone);
  }
  // Disposes the VIs in memory, the events their runs left, the image
  // manager and what StartForVIs started, before the base fixture's
  // tear-down.
  void EndForVIs() {
    CleanUpTestSet(0);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    IShutdownImages();
    records_.End();
  }
  // Hands posted events to the main event procedure until done() holds;
  // bounded, so that only a run that never ends stops the wait.
  template <typename Done>
  static bool ServeEventsUntil(Done done) {
    for (int32 i = 0; i < 60000; ++i) {
      if (done()) return true;
      WEventRec event;
      if (WGetNextEvent(&event))
        (void)ZRMainEventProc(&event, 0);
      else
        WSleep(1);
    }
    return false;
  }
  void UseConfig(const std::string &lines) {
    const std::string path = folder_ + "/exectest.ini";
    WriteFile(path, "[exectest]\n" + lines);
    UsePrefs(path);
  }
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }

 private:
  void WriteTokenNames() {
    std::string list("\0\xE1", 2);  // 225 names
    for (int i = 1; i <= 225; ++i) {
      const std::string name = "token" + std::to_string(i);
      list += char(name.size()) + name;
    }
    RsrcBuilder builder;
    builder.Add("STR#", 11400, BytesOf(list));
    AddEngineResources(builder);
    const Bytes file = builder.Build();
    WriteFile(folder_ + "/zrapp.rsc", std::string(file.begin(), file.end()));
    Path folder = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder_.data()), int32(folder_.size()), &folder), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
    FDestroyPath(&folder);
    ASSERT_NE(EngineResChain(), 0);
  }

  char savedName_[256];
  std::string folder_;
  VIRecordServices records_;
};

// What stepping_clump does at each step (set by the test that runs it).
#include <functional>
inline std::function<int32(QE *, ExecCtx *)> gClumpStep;
// What resume_clump answers for an element (set by the test that runs it).
inline std::function<uintptr_t(QE *, ExecCtx *)> gClumpResume;
