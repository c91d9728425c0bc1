// Loading VI files written by the fixture tool: each test writes a file
// into its scratch folder, opens it read-only and hands it to
// LoadInstrument. The loader's file-closing procedure is replaced by one
// that counts, so a test can tell how often the file was closed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/find_vi_file.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"
#include "zr/vi_search_path.h"

class VILoadTest : public BareVITest {
 protected:
  static void SetUpTestSuite() {
    BareVITest::SetUpTestSuite();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override {
    BareVITest::SetUp();
    // The engine's resources: the default icon that a panel loaded
    // without one gets.
    UseEngineResources();
    closes_ = 0;
    LoaderSetFileCloseProc(&CountingClose);
  }
  void TearDown() override {
    LoaderSetFileCloseProc(nullptr);
    CleanUpTestSet(0);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    EXPECT_EQ(TestSetHead(), nullptr);
    BareVITest::TearDown();
  }

  // A VI file written into the scratch folder and opened read-only, with
  // a path to it for the loader (which takes the path over).
  struct Opened {
    ResRefnum file = 0;
    Path path = nullptr;
  };
  Opened OpenForLoad(const std::string &name, const Bytes &bytes) {
    WriteBytes(name, bytes);
    Opened o;
    EXPECT_EQ(ROpenFile(P(name), 1 /* read-only */, &o.file, nullptr, nullptr), kErrNone) << name;
    o.path = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(o.path, P(name)), kErrNone);
    return o;
  }
  static int32 LoadOpened(const Opened &o, const std::string &name, uInt32 flags, VI **vi, MgErr *err) {
    const std::vector<uInt8> pname = PStrOf(name);
    return LoadInstrument(o.path, flags, pname.data(), o.file, vi, 0, err);
  }
  // Writes the bytes as the file name and loads them with the flags: the
  // load status, the VI in *vi and the MgErr in *err. The file is closed
  // by the loader unless kLoadKeepFileOpen is given; *file receives its
  // refnum.
  int32 LoadBytes(const std::string &name, const Bytes &bytes, uInt32 flags, VI **vi, MgErr *err,
                  ResRefnum *file = nullptr) {
    const Opened o = OpenForLoad(name, bytes);
    if (file) *file = o.file;
    return LoadOpened(o, name, flags, vi, err);
  }
  int32 LoadFixture(const std::string &name, uInt32 flags, VI **vi, MgErr *err) {
    const std::optional<Bytes> bytes = vifix::Fixture(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    return LoadBytes(name, bytes.value_or(Bytes()), flags, vi, err);
  }

  static std::string NameOfVI(const VI *vi) {
    ConstPStr name = VIName(vi);
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  static LinkObj *VIPublic(const std::string &name, const VI *vi) {
    const std::vector<uInt8> pname = PStrOf(name);
    return FindLinkObj(pname.data(), kLinkVI, vi);
  }

  static MgErr CountingClose(ResRefnum file) {
    ++closes_;
    return RCloseFile(file);
  }
  static inline int32 closes_ = 0;
};

// Loads whose subVIs, named without a path, are looked for in the top-level
// VI's folder: the scratch folder.
class VILoadFromScratchTest : public VILoadTest {
 protected:
  void SetUp() override {
    VILoadTest::SetUp();
    const std::vector<uInt8> topvi = PStrOf("<topvi>");
    Path entry = FMakePath(nullptr, kPathAbsolute, topvi.data(), nullptr);
    ASSERT_EQ(SetVISearchPath(&entry, 1), kErrNone);
    FDestroyPath(&entry);
    ASSERT_EQ(FSetTopVIDir(P()), kErrNone);
    ClearMissingVINames();
  }
  void TearDown() override {
    EXPECT_EQ(FSetTopVIDir(nullptr), kErrNone);
    EXPECT_EQ(SetVISearchPath(nullptr, 0), kErrNone);
    ClearMissingVINames();
    VILoadTest::TearDown();
  }
};
