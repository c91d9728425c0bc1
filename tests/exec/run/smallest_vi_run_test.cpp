// The smallest VI end to end. smallest.vi is written by the fixture tool;
// its record is made by NewVICore, its data space from its stored
// data-space map, its code loaded, activated and initialised through the
// code messages; RunVI starts it. The diagram runs on an execution thread
// and copies the source word into the destination through the MoveBlock
// slot; the test, acting as the main thread, hands the posted events to
// the main event procedure until the VI is idle again.
#include <cstring>
#include <string>

#include "data/type_heap/type_heap.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/exec/exec_fixture.h"
#include "zr/compiled_code.h"
#include "zr/data_size.h"
#include "zr/linker.h"
#include "zr/run_time_cleanup.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {

MgErr CountCleanup(UPtr argument) {
  ++*reinterpret_cast<int32 *>(argument);
  return kErrNone;
}

Bytes ResourceBytes(ResRefnum file, const char (&type)[5], int32 id) {
  UHandle h = nullptr;
  EXPECT_EQ(RGet(file, FourCharTag(type), id, &h), kErrNone) << type;
  return h && *h ? Bytes(*h, *h + AZGetHandleSize(h)) : Bytes();  // the file keeps the handle
}

class SmallestVIRunTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    ASSERT_EQ(InitLinker(), kErrNone);
    if (!TheTypeHeap()) {
      ASSERT_EQ(InitTypeManager(), kErrNone);
    }
  }
  void TearDown() override {
    if (file_) (void)RCloseFile(file_);
    if (vi_) {
      (void)RemoveFromTestSet(vi_);
      DisposeInstrument(vi_, 1);
    }
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    ExecTest::TearDown();
  }

  // The fixture's VI file opened read-only.
  void OpenFixture() {
    const std::optional<Bytes> bytes = vifix::Fixture("smallest.vi");
    ASSERT_TRUE(bytes.has_value());
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string name = folder + "/smallest.vi";
    WriteFile(name, std::string(bytes->begin(), bytes->end()));
    Path path = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path), kErrNone);
    const MgErr err = ROpenFile(path, 1 /* read-only */, &file_, nullptr, nullptr);
    FDestroyPath(&path);
    ASSERT_EQ(err, kErrNone);
  }

  // A stored descriptor resource as a DS handle in machine order.
  UHandle MachineOrderMap(const char (&type)[5], uInt32 version) {
    const Bytes map = ResourceBytes(file_, type, 0);
    int32 size = 0;
    EXPECT_EQ(TDValidate(map.data(), int32(map.size()), true, &size), kErrNone);
    UHandle h = DSNewHandle(size_t(size));
    if (!h) ADD_FAILURE() << "no memory for " << type;
    if (!h) return nullptr;
    std::memcpy(*h, map.data(), size_t(size));
    EXPECT_EQ(TDStandardizeWithin(*h, size, 0, version, nullptr), kErrNone);
    return h;
  }

  // The VI record, its code and its data space, as the loader makes them.
  void MakeVI() {
    vi_ = NewVICore(kVIKindTopLevel, reinterpret_cast<ConstPStr>("\x0bsmallest.vi"), -1, 0);
    ASSERT_NE(vi_, nullptr);
    ASSERT_NE(vi_->fpHeap, nullptr);
    vi_->priority = 1;
    vi_->execSystem = 1;
    const Bytes block = ResourceBytes(file_, "VICD", 0);
    ASSERT_EQ(NewVICode(block.data(), block.size(), &vi_->code), kErrNone);
    uInt32 version = 0;
    ASSERT_EQ(ArchiveFileVersion(file_, &version), kErrNone);
    ASSERT_NO_FATAL_FAILURE(vi_->connPane = MachineOrderMap("CPTM", version));
    ASSERT_NO_FATAL_FAILURE(vi_->dsTypeDesc = MachineOrderMap("DSTM", version));
    ASSERT_EQ(DataSize(*vi_->dsTypeDesc), int32(vifix::kSmallestDataSpaceSize));
    vi_->dataSpace = DSNewHClr(vifix::kSmallestDataSpaceSize);
    ASSERT_NE(vi_->dataSpace, nullptr);
    DSField<UHandle>(*vi_->dataSpace, ZR_DS_TYPE_MAP) = vi_->dsTypeDesc;
    DSField<VI *>(*vi_->dataSpace, ZR_DS_VI) = vi_;
    ASSERT_EQ(InitDataSpace(vi_->dataSpace), kErrNone);
  }

  UPtr DS() { return *vi_->dataSpace; }

  ResRefnum file_ = 0;
  VI *vi_ = nullptr;
};

TEST_F(SmallestVIRunTest, RunsOnAnExecutionThreadAndEndsIdle) {
  ASSERT_NO_FATAL_FAILURE(OpenFixture());
  ASSERT_NO_FATAL_FAILURE(MakeVI());
  CodeActivate(vi_->code, DS());
  ASSERT_EQ(vi_->viFlags & kVICompileBad, 0u) << "slots 446 and 500 are built";

  // The layout record the compiler leaves after the header: no
  // connectors, and the parameter table's type index (its offset comes
  // from that index).
  int32 *layout = DSLayout(DS());
  layout[kLayoutConnectorCount] = 0;
  layout[kLayoutParamOffset] = 0;
  layout[kLayoutConnectorType] = vifix::kSmallestParamTableIndex;

  ASSERT_EQ(CodeInitCodePtrsMsg(vi_->dataSpace), kErrNone);
  void **procs = DSField<void **>(DS(), ZR_DS_PROC_TABLE);
  ASSERT_NE(procs, nullptr);
  EXPECT_EQ(procs[kProcRunProc], reinterpret_cast<void *>(&NormalVIRunProc)) << "the initialiser called slot 446";
  EXPECT_NE(procs[kProcDiagram], nullptr) << "and set the diagram";
  ASSERT_EQ(CodeInitDSMsg(vi_->dataSpace), kErrNone) << "entry 5 laid the data space out";
  ASSERT_NE(DSField<uInt32 *>(DS(), ZR_DS_PARAM_TABLE), nullptr);
  EXPECT_EQ(DSField<uInt32 *>(DS(), ZR_DS_PARAM_TABLE), reinterpret_cast<uInt32 *>(DS() + vifix::kSmallestParamTable));

  DSField<uInt32>(DS(), vifix::kSmallestSource) = 0xC0FFEE42;
  int32 cleanups = 0;
  ExecCtx *ui = ExecUIContext();
  ui->current = DSRootElement(DS());  // as if registered from inside the VI's code
  ASSERT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&cleanups), kCleanupOnVIFinish), 1);
  ui->current = nullptr;

  ASSERT_EQ(RunVI(vi_, 0), kErrNone);
  EXPECT_EQ(vi_->execState & 0xF, kVIStateRunTopLevel);
  int32 finished = 0;
  for (int i = 0; i < 20000 && (vi_->execState & 0xF) != kVIStateIdle; ++i) {
    WEventRec event;
    if (!WGetNextEvent(&event)) {
      WSleep(1);
      continue;
    }
    if (event.kind == kEvtVIEvent && event.GetI32(kVIEventCode) == kRunCodeFinished) ++finished;
    (void)ZRMainEventProc(&event, 0);
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(vi_->execState & 0xF, kVIStateIdle);
  EXPECT_EQ(DSField<uInt32>(DS(), vifix::kSmallestDestination), 0xC0FFEE42u) << "MoveBlock ran";
  QE *root = DSRootElement(DS());
  ASSERT_NE(root->runningCtx, nullptr);
  EXPECT_NE(root->runningCtx, ExecUIContext()) << "the diagram ran on an execution thread";
  EXPECT_NE(root->runningCtx->thread, nullptr);
  EXPECT_EQ(DSField<uInt8>(DS(), ZR_DS_RUN_STATE), 0);
  EXPECT_EQ(DSField<uInt8>(DS(), ZR_DS_ABORTED), 0);
  EXPECT_EQ(DSField<int32>(DS(), ZR_DS_RESERVATIONS), 0);
  EXPECT_EQ(vi_->reservations, 0);
  PrEQ *queue = ESysPrEQ(DSField<int32>(DS(), ZR_DS_SYSTEM_INDEX));
  ASSERT_NE(queue, nullptr);
  EXPECT_TRUE(TakeAll(queue).empty()) << "no element left queued";
  EXPECT_EQ(queue->main->count, 0);
  EXPECT_EQ(cleanups, 1) << "the VI's clean-up procedure ran";
}

}  // namespace
