// A VI with a data space laid out by hand for the tests of running,
// pausing, aborting and resetting: a kind-2 VI in the given state, its
// data space's header with an entry record, a parameter table and the
// standard procedure table, the VI's panel a stand-in that nothing reads.
#pragma once

#include <cstring>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

struct RunVIFixture {
  VI vi;
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds;
  UPtr handleWord;  // vi.dataSpace points here
  void *procs[ZR_DS_PROC_TABLE_ENTRIES] = {};
  uInt32 params[ZR_PTAB_ENTRIES / 4] = {};
  ObjHeapHdr *panelStandIn = nullptr;

  explicit RunVIFixture(int32 state, int16 kind = kVIKindTopLevel) {
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    handleWord = ds;
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    DSField<void **>(ds, ZR_DS_PROC_TABLE) = procs;
    DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = params;
    params[ZR_PTAB_FLAGS / 4] = 0xFFFF;
    EXPECT_EQ(InitVIEntryRec(DSEntryRecord(ds), false, false), kErrNone);
    Entry()->dataSpace = ds;
    Entry()->index = 2;
    Root()->dataSpace = ds;
    Root()->index = 1;
    vi.kind = kind;
    vi.execState = state;
    vi.priority = 1;
    vi.execSystem = 1;
    vi.fpHeap = &panelStandIn;
    vi.dataSpace = &handleWord;
    FillStdVIProcs(ds);
  }
  ~RunVIFixture() {
    vi.fpHeap = nullptr;
    vi.dataSpace = nullptr;
    DSEntryRecord(ds)->caller = nullptr;
    DisposeVIEntryRec(DSEntryRecord(ds));
    ResetDSRemove(ds);
  }
  RunVIFixture(const RunVIFixture &) = delete;
  QE *Root() { return DSRootElement(ds); }
  QE *Entry() { return &DSEntryRecord(ds)->entry; }
  uInt8 &Byte(int32 offset) { return ds[offset]; }
  int32 State() const { return vi.execState & 0xF; }
  // The run queue the data space's elements go to.
  PrEQ *Queue() { return ESysPrEQ(DSField<int32>(ds, ZR_DS_SYSTEM_INDEX)); }
};

// The VI events posted since the last call, with their words.
struct PostedRunCode {
  int32 code;
  void *object;
  int32 w1, w2, w3, flag;  // words 6 to 9
};
inline std::vector<PostedRunCode> TakePostedRunCodes() {
  std::vector<PostedRunCode> out;
  WEventRec event;
  while (WGetNextEvent(&event))
    if (event.kind == kEvtVIEvent)
      out.push_back({event.GetI32(kVIEventCode), event.GetPtr(kVIEventObject), event.GetI32(kVIEventWords),
                     event.GetI32(kVIEventWords + 4), event.GetI32(kVIEventWords + 8), event.GetI32(kVIEventFlag)});
  return out;
}
