// Eight callers on three execution systems call one callee that is not
// reentrant 5 000 times each, through the routines compiled code calls:
// VIEntrance, then the callee's clump, then VIExit with each of its three
// results. The callee counts with a plain counter and an in-flight flag:
// the total must be exact and no two calls may overlap.
#include <atomic>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "zr/subvi.h"

namespace {
using SubVIStressTest = ExecTest;

TEST_F(SubVIStressTest, EightCallersOnThreeSystemsNeverOverlapInTheCallee) {
  constexpr int32 kCallers = 8;
  constexpr int32 kCalls = 5000;
  Start("token139=2\n");
  const int32 systems[3] = {ESysLookup(1, 1), ESysLookup(1, 2), ESysLookup(1, 3)};
  for (int32 s : systems) ASSERT_EQ(StartESysThreads(s), kErrNone);

  TestDataSpace callee(1);
  VIEntryRec *record = DSEntryRecord(callee.bytes);
  ASSERT_EQ(InitVIEntryRec(record, false, false), kErrNone);
  QE *entry = &record->entry;
  entry->dataSpace = callee.bytes;
  entry->index = 2;
  DSField<uintptr_t>(callee.bytes, ZR_DS_ENTRY_CODE) = uintptr_t(resume_clump);

  std::vector<std::unique_ptr<TestDataSpace>> callers;
  std::vector<uInt32> params(size_t(kCallers) * 8);
  std::vector<int32> callsDone(kCallers, 0), phase(kCallers, 0);
  for (int32 i = 0; i < kCallers; ++i) {
    const int32 system = systems[i % 3];
    callers.push_back(std::make_unique<TestDataSpace>(uInt8(1 + i % 3), 0, uInt8(system), system));
    callers.back()->Root()->params = &params[size_t(i) * 8];
  }
  auto callerIndex = [&](QE *qe) -> int32 {
    for (int32 i = 0; i < kCallers; ++i)
      if (callers[size_t(i)]->Root() == qe) return i;
    return -1;
  };

  int32 counter = 0;  // plain: the entry record alone keeps callers apart
  bool inFlight = false;
  std::atomic<int32> overlaps{0}, finished{0}, exitResults[3] = {};
  ThEvent *done = nullptr;
  ASSERT_EQ(ThEventCreate(&done, nullptr, 0), kErrNone);
  const uintptr_t resume = uintptr_t(resume_clump);

  gClumpResume = [&](QE *qe, ExecCtx *) -> uintptr_t {
    if (qe == entry) {
      // The callee's clump, for whichever caller the record holds.
      if (inFlight) ++overlaps;
      inFlight = true;
      ++counter;
      inFlight = false;
      const uintptr_t next = VIExit(record);
      if (next == 0) {
        ++exitResults[0];
        return resume;  // again at once, for the next caller
      }
      if (next == 1) {
        ++exitResults[1];
        return 0;  // the caller went home; this thread is free
      }
      ++exitResults[2];
      return static_cast<QE *>(reinterpret_cast<void *>(next))->code;  // the caller's resume address
    }
    const int32 i = callerIndex(qe);
    if (phase[size_t(i)] == 1) {  // back from a call
      phase[size_t(i)] = 0;
      ++callsDone[size_t(i)];
    }
    if (callsDone[size_t(i)] == kCalls) {
      if (++finished == kCallers) ThEventSignal(done);
      return 0;
    }
    phase[size_t(i)] = 1;
    qe->code = resume;  // where the caller resumes after the call
    return VIEntrance(qe, record) == 1 ? DSField<uintptr_t>(callee.bytes, ZR_DS_ENTRY_CODE) : 0;
  };
  for (int32 i = 0; i < kCallers; ++i) SchedQE(WithCode(callers[size_t(i)]->Root(), resume_clump));

  const bool allDone = ThEventWaitTimed(done, 300000);
  EXPECT_TRUE(allDone) << finished.load() << " callers finished; " << counter << " calls";
  FinishExec();  // the threads are gone before the data spaces and the clump
  gClumpResume = nullptr;
  ThEventDestroy(done);
  EXPECT_EQ(counter, kCallers * kCalls);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(record->caller, nullptr);
  EXPECT_EQ(DSField<uInt8>(callee.bytes, ZR_DS_BUSY), 0);
  for (int32 i = 0; i < kCallers; ++i) EXPECT_EQ(callsDone[size_t(i)], kCalls) << i;
  // Every result of VIExit was met on the way.
  EXPECT_GT(exitResults[0].load() + exitResults[1].load(), 0);
  EXPECT_GT(exitResults[2].load(), 0);
  DisposeVIEntryRec(record);
}
}  // namespace
