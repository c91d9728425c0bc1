// A top-level VI with an empty connector pane, written byte by byte in the
// test, loaded by LoadInstrument and run on an execution thread: its
// layout record names the parameter table's area, its initialiser asks
// for the standard procedures, and its diagram copies the source's stored
// default into the destination. The test, acting as the main thread,
// hands the posted events to the main event procedure until the VI is
// idle again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/exec/exec_fixture.h"
#include "tests/objheap/hand_written_vi_parts.h"
#include "zr/vi_loader.h"
#include "zr/vi_run.h"

namespace {

class VILoadBytesRunTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartForVIs());
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    EndForVIs();
    ExecTest::TearDown();
  }

  // Writes the file and loads it with its panel heap (a top-level VI
  // runs with its panel); the load status, the VI in *vi.
  int32 Load(const std::string &name, const Bytes &bytes, VI **vi, MgErr *err) {
    const std::string text = folder_ + "/" + name;
    WriteFile(text, std::string(bytes.begin(), bytes.end()));
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    ResRefnum file = 0;
    EXPECT_EQ(ROpenFile(path, 1 /* read-only */, &file, nullptr, nullptr), kErrNone);
    std::vector<uInt8> pname(name.size() + 1, uInt8(name.size()));
    std::memcpy(pname.data() + 1, name.data(), name.size());
    return LoadInstrument(path, kLoadNoAlert | kLoadPanelHeap, pname.data(), file, vi, 0, err);
  }

  std::string folder_;
};

TEST_F(VILoadBytesRunTest, ATopLevelVIWithAnEmptyConnectorPaneLoadsAndRuns) {
  VI *vi = nullptr;
  MgErr err = -1;
  ASSERT_EQ(Load("run.vi", handvi::RunnableVI(), &vi, &err), kLoadStatusLoaded);
  EXPECT_EQ(err, kErrNone);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->kind, kVIKindTopLevel);
  ASSERT_NE(vi->code, nullptr);
  EXPECT_EQ(vi->viFlags & kVICompileBad, 0u) << "slot 446 and the relocation patched";
  UPtr ds = *vi->dataSpace;
  uInt32 destination = 1;
  std::memcpy(&destination, ds + handvi::kRunDestination, 4);
  ASSERT_EQ(destination, 0u) << "its stored default";
  ASSERT_EQ(RunVI(vi, 0), kErrNone);
  EXPECT_TRUE(ServeEventsUntil([vi] { return (vi->execState & 0xF) == kVIStateIdle; })) << "the run ended";
  ds = *vi->dataSpace;
  std::memcpy(&destination, ds + handvi::kRunDestination, 4);
  EXPECT_EQ(destination, handvi::kRunSourceDefault) << "the diagram copied the source";
}

}  // namespace
