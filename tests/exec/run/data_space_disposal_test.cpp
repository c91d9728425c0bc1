// What disposing a data space settles for the execution side: clean-up
// procedures registered while its call chain ran are run once, events
// posted for it are withdrawn, and the clump records it holds outside its
// block (the elements' clean-up table, the per-clump queue array) are
// freed. The element clean-up table's rules are tested here too.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/leak_check.h"
#include "zr/clump_cleanup.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/run_time_cleanup.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_run.h"

namespace {

// Checks how disposing a data space affects state that lives outside it: registered clean-up
// procedures, posted events, the reset list and the element clean-up table. The fixture makes
// three VIs, and a test gives the ones it needs a bare data space, plants state that names them,
// disposes of one and checks what is left. Clean-up procedures leave their trace in gRan, which
// SetUp empties once the manager has started. TearDown first disposes of the data spaces a test
// left behind and then runs what is still registered, before the base fixture ends.
std::vector<UPtr> gRan;  // arguments of the clean-up procedures, in the order they ran

MgErr Note(UPtr argument) {
  gRan.push_back(argument);
  return kErrNone;
}

// The number is only carried as a pointer value and compared; Note stores it without dereferencing
// it, so small integers such as 1 will do.
UPtr Tag(uintptr_t n) { return reinterpret_cast<UPtr>(n); }

class DataSpaceDisposalTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");  // an extra context for the registering thread
    gRan.clear();
    // VI records allocate: made once the manager runs.
    for (std::unique_ptr<VI> *vi : {&top_, &callee_, &other_}) *vi = std::make_unique<VI>();
  }
  void TearDown() override {
    for (std::unique_ptr<VI> *vi : {&top_, &callee_, &other_}) {
      if (!*vi) continue;
      // Disposal clears the field it is given, so a data space the test already disposed of is
      // skipped here. The VI record goes last because both the data space and its type descriptor
      // are reached through it.
      if ((*vi)->dataSpace) DisposeDataSpace((*vi)->dataSpace, false);
      DSDisposeHandle((*vi)->dsTypeDesc);
      vi->reset();
    }
    RTRunCleanupProcs();  // nothing registered outlives the test
    ExecTest::TearDown();
  }
  // A VI without code of its own with its bare data space, bound.
  static void Bind(VI *vi) {
    vi->viFlags = 0x20000;
    // A failed ASSERT returns from Bind only, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(NewVIDataSpace(vi), kErrNone);
    ASSERT_EQ(InitDataSpace(vi->dataSpace), kErrNone);
  }
  static QE *Root(VI *vi) { return DSRootElement(*vi->dataSpace); }
  // Registers procedure(argument) from a thread whose current element is
  // element, as code running that element would.
  static int32 RegisterWhileRunning(QE *element, UPtr argument) {
    // Stays -1 when the thread gets no execution context, so a failed set-up cannot pass for an
    // answer of RTSetCleanupProc.
    int32 result = -1;
    std::thread runner([&] {
      ExecCtx *ctx = GetOrMakeECtx();
      if (!ctx) return;
      ctx->current = element;
      result = RTSetCleanupProc(Note, argument, kCleanupOnVIFinish);
      // The element is taken off again before the context is given up, so that the context does
      // not go back still naming it.
      ctx->current = nullptr;
      MaybeReleaseExtraEC(1);
    });
    // The join comes before result is read, so the thread's write is complete and needs no lock.
    runner.join();
    return result;
  }

  std::unique_ptr<VI> top_, callee_, other_;
};

TEST_F(DataSpaceDisposalTest, CleanupsRunOnceWithTheDataSpaceAtTheTopOfTheirCallChain) {
  ASSERT_NO_FATAL_FAILURE(Bind(top_.get()));
  ASSERT_NO_FATAL_FAILURE(Bind(callee_.get()));
  ASSERT_NO_FATAL_FAILURE(Bind(other_.get()));
  // Links each root element to its data space by hand, so that a registration can be traced from
  // the running element to the data space.
  Root(top_.get())->dataSpace = *top_->dataSpace;
  Root(callee_.get())->dataSpace = *callee_->dataSpace;
  Root(other_.get())->dataSpace = *other_->dataSpace;
  DSEntryRecord(*callee_->dataSpace)->caller = Root(top_.get());  // top calls callee

  ASSERT_EQ(RegisterWhileRunning(Root(callee_.get()), Tag(1)), 1) << "registered in the callee's code";
  ASSERT_EQ(RegisterWhileRunning(Root(top_.get()), Tag(2)), 1);
  ASSERT_EQ(RegisterWhileRunning(Root(other_.get()), Tag(3)), 1);
  // Made on the test's own thread, where no element was set as current. No data space owns it, so
  // only RTRunCleanupProcs at the end runs it.
  ASSERT_EQ(RTSetCleanupProc(Note, Tag(4), kCleanupOnVIFinish), 1) << "outside any VI's code";

  // With the link cut before either disposal, Tag(1) can still run with top only if its owner was
  // settled at registration, while callee was being called.
  DSEntryRecord(*callee_->dataSpace)->caller = nullptr;  // the call ended
  DisposeDataSpace(callee_->dataSpace, false);
  EXPECT_TRUE(gRan.empty()) << "the callee's registrations belong to its caller";
  DisposeDataSpace(top_->dataSpace, false);
  EXPECT_EQ(gRan, (std::vector<UPtr>{Tag(1), Tag(2)}));
  EXPECT_EQ(RTSetCleanupProc(Note, Tag(1), kCleanupRemove), 0) << "forgotten once run";

  gRan.clear();
  RTRunCleanupProcs();
  EXPECT_EQ(gRan, (std::vector<UPtr>{Tag(3), Tag(4)})) << "the others stay registered";
}

TEST_F(DataSpaceDisposalTest, EventsPostedForTheDataSpaceAreWithdrawn) {
  ASSERT_NO_FATAL_FAILURE(Bind(top_.get()));
  ASSERT_NO_FATAL_FAILURE(Bind(other_.get()));
  // The block's address is copied out because disposal clears the handle; afterwards it serves
  // only as a value to compare.
  UPtr gone = *top_->dataSpace;
  ASSERT_EQ(WPostVIEvent(kRootWindow, 6, gone, 0, 0, 0), kErrNone);
  // Posted between the two events for gone, so withdrawing has to take out both and leave the one
  // in the middle. The kinds 6 and 12 show that the object decides, not the kind.
  ASSERT_EQ(WPostVIEvent(kRootWindow, 6, *other_->dataSpace, 0, 0, 0), kErrNone);
  ASSERT_EQ(WPostVIEvent(kRootWindow, 12, gone, 0, 0, 0), kErrNone);
  DisposeDataSpace(top_->dataSpace, false);
  WEventRec event{};
  bool otherSeen = false;
  while (WGetNextEvent(&event)) {
    if (event.kind != kEvtVIEvent) continue;
    EXPECT_NE(event.GetPtr(kVIEventObject), gone);
    otherSeen |= event.GetPtr(kVIEventObject) == *other_->dataSpace;
  }
  EXPECT_TRUE(otherSeen);
}

TEST_F(DataSpaceDisposalTest, ADisposedDataSpaceLeavesTheResetList) {
  ASSERT_NO_FATAL_FAILURE(Bind(top_.get()));
  ASSERT_NO_FATAL_FAILURE(Bind(other_.get()));
  UPtr gone = *top_->dataSpace;
  bool added = false;
  ASSERT_EQ(ResetListInsert(gone, &added), kErrNone);
  ASSERT_TRUE(added);
  ASSERT_EQ(ResetListInsert(*other_->dataSpace, &added), kErrNone);
  ASSERT_TRUE(added);
  DisposeDataSpace(top_->dataSpace, false);
  EXPECT_FALSE(ResetListContains(gone)) << "the list would name freed memory";
  EXPECT_TRUE(ResetListContains(*other_->dataSpace));
  // The other data space is still listed, so the test takes it out before TearDown disposes of it.
  ResetDSRemove(*other_->dataSpace);
}

TEST_F(DataSpaceDisposalTest, ElementCleanupTableRules) {
  ASSERT_NO_FATAL_FAILURE(Bind(top_.get()));
  UPtr ds = *top_->dataSpace;
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = 2;  // entries for indices 1 to 4
  QE element{};
  element.dataSpace = ds;

  EXPECT_EQ(SetCleanupProcForQE(nullptr, Note, Tag(1)), kErrArg);
  element.index = 1;
  EXPECT_EQ(SetCleanupProcForQE(&element, nullptr, nullptr), kErrNone);
  EXPECT_EQ(DSField<UPtr>(ds, ZR_DS_CLEANUP_TABLE), nullptr) << "clearing makes no table";

  struct Case {
    const char *what;
    int32 index;
    uInt8 kind;
    CleanupProcPtr procedure;
    MgErr result;
    bool registered;  // afterwards
  };
  // The rows share one table and depend on their order: "cleared again" empties index 4, filled by
  // the second row, and the last row uses index 1, filled by the first, and expects no entry there
  // afterwards.
  const Case cases[] = {
      {"first entry", 1, 0, Note, kErrNone, true},
      {"last entry (count + 2)", 4, 0, Note, kErrNone, true},
      {"index past the table", 5, 0, Note, kErrArg, false},
      {"index 0", 0, 0, Note, kErrArg, false},
      {"negative index", -7, 0, Note, kErrArg, false},
      {"cleared again", 4, 0, nullptr, kErrNone, false},
      {"element being reset", 1, 1, Note, 41, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    element.index = c.index;
    element.kind = c.kind;
    // The argument depends on the index, 101 for index 1 and 104 for index 4, so an entry kept in
    // the wrong place would show.
    EXPECT_EQ(SetCleanupProcForQE(&element, c.procedure, Tag(uintptr_t(c.index + 100))), c.result);
    CleanupProcPtr procedure = nullptr;
    UPtr argument = nullptr;
    // Looked up as an ordinary element, so the answer tells what the table holds and not what the
    // kind would refuse.
    element.kind = 0;
    EXPECT_EQ(CleanupProcOfQE(&element, &procedure, &argument), c.registered);
    if (c.registered) {
      EXPECT_EQ(procedure, c.procedure);
      EXPECT_EQ(argument, Tag(uintptr_t(c.index + 100)));
    }
  }
  EXPECT_NE(DSField<UPtr>(ds, ZR_DS_CLEANUP_TABLE), nullptr);
  EXPECT_TRUE(gRan.empty()) << "registering runs nothing";
}

TEST_F(DataSpaceDisposalTest, ElementCleanupTableOutOfMemoryIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Bind(top_.get()));
  UPtr ds = *top_->dataSpace;
  const int faults = SweepAllocationFaults("SetCleanupProcForQE", [&](FaultRun &run) {
    QE element{};
    element.dataSpace = ds;
    element.index = 1;
    const MgErr err = run([&] { return SetCleanupProcForQE(&element, Note, Tag(1)); });
    UPtr &table = DSField<UPtr>(ds, ZR_DS_CLEANUP_TABLE);
    if (err) {
      EXPECT_EQ(err, kErrMemFull);
      EXPECT_EQ(table, nullptr);
      return;
    }
    // A successful pass removes its table, so that the next pass again starts without one and has
    // to allocate it.
    DSDisposePtr(table);
    table = nullptr;
  });
  EXPECT_EQ(faults, 1);
}

TEST_F(DataSpaceDisposalTest, ClumpRecordsAreFreedWithTheDataSpace) {
  ExpectNoLeak("DisposeDataSpace", [] {
    VI vi;
    ASSERT_NO_FATAL_FAILURE(Bind(&vi));
    UPtr ds = *vi.dataSpace;
    QE element{};
    element.dataSpace = ds;
    element.index = 1;
    ASSERT_EQ(SetCleanupProcForQE(&element, Note, Tag(1)), kErrNone);
    // Four zeroed entries: the array names no queues, so the leak check is about the array itself.
    DSField<UPtr>(ds, ZR_DS_CLUMP_QUEUES) = DSNewPClr(4 * sizeof(PrEQ *));
    ASSERT_NE(DSField<UPtr>(ds, ZR_DS_CLUMP_QUEUES), nullptr);
    DisposeDataSpace(vi.dataSpace, false);
    EXPECT_EQ(vi.dataSpace, nullptr);
    // Disposing of the data space leaves the type descriptor to its VI, so it is freed here to
    // keep it out of the leak count.
    DSDisposeHandle(vi.dsTypeDesc);
  });
  EXPECT_TRUE(gRan.empty()) << "element clean-ups are run by a reset, not by disposal";
}

}  // namespace
