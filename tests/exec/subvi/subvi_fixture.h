// Pieces of the subVI-entry tests: a context of a real system's run queue
// whose threads are not started, a callee with its entry record set up,
// and a caller element with a parameter table.
#pragma once

#include "tests/exec/exec_fixture.h"
#include "zr/subvi.h"

struct FakeCtx {
  ExecCtx ctx = {};
  explicit FakeCtx(int32 system, int32 group = 1) {
    ctx.tag = kTagECTX;
    ctx.system = system;
    ctx.group = group;
    ctx.priority = kThPriNormal;
    ctx.preq = ESysPrEQ(system);
  }
};

constexpr uintptr_t kEntryCode = 0x4000;

// A callee: its entry record set up, its entry code, a VI word.
struct Callee {
  TestDataSpace ds;
  VIEntryRec *record;
  explicit Callee(uInt8 execSystem = kDSSameAsCaller, int32 systemIndex = 0, bool subroutine = false)
      : ds(1, 0, execSystem, systemIndex) {
    record = DSEntryRecord(ds.bytes);
    EXPECT_EQ(InitVIEntryRec(record, false, subroutine), kErrNone);
    record->entry.dataSpace = ds.bytes;
    record->entry.index = 2;
    DSField<uintptr_t>(ds.bytes, ZR_DS_ENTRY_CODE) = kEntryCode;
    DSField<uintptr_t>(ds.bytes, ZR_DS_VI) = 0x1234;
  }
  ~Callee() { DisposeVIEntryRec(record); }
  QE *Entry() { return &record->entry; }
  uInt8 Byte(int32 offset) { return ds.bytes[offset]; }
  int32 RunCount() { return DSField<int32>(ds.bytes, ZR_DS_RUN_COUNT); }
};

// A caller: the root element of its own data space, with a parameter
// table, running on a context.
struct Caller {
  TestDataSpace ds;
  uInt32 params[9] = {};
  QE *qe;
  Caller(uInt8 priority, ExecCtx *ctx) : ds(priority) {
    qe = ds.Root();
    qe->params = params;
    qe->runningCtx = ctx;
    params[ZR_PTAB_TAG / 4] = kTagPTAB;
  }
};
