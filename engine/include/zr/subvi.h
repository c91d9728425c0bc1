// SubVI calls: the entry record ('VENT') of every data space, through which
// one caller at a time claims a VI that is not reentrant, waits for it, and
// hands its thread to the callee and back; the lighter pair of subroutine
// VIs; the count-down that schedules a clump once its inputs have arrived;
// and the lookup of a data space's elements by index.
#pragma once

#include "zr/exec_abi.h"
#include "zr/types.h"

// Bits of a parameter table's call-option word (word 3).
enum : uInt32 {
  kCallResumed = 0x00800000,    // cleared whenever the caller is resumed
  kCallSkipIfBusy = 0x04000000,  // a busy subroutine VI is skipped with default outputs
};
// Element states used by subVI calls.
enum : uInt8 {
  kQEStateIdle = 0,
  kQEStateServing = 1,   // the entry element serves a caller taken from the wait list
  kQEStateFailed = 2,
  kQEStateMarked = 5,    // the held caller of a failed skipped call
  kQEStateProbeStop = 7,  // a probed element that its probe asks to stop
};
constexpr uInt8 kQEKindResetting = ZR_QE_KIND_RESETTING;
// What SubroutineEnter answers.
constexpr int32 kSubroutineClaimed = 0x10000;
constexpr int32 kSubroutineSkipped = -1;

// Sets up an entry record: the rights lock "dsRights" (when execution is
// multithreaded), the message lock when asked, and the wait list, or for a
// subroutine VI the busy-bit block. 0, or 2 with nothing left made.
[[nodiscard]] MgErr InitVIEntryRec(VIEntryRec *record, bool withMessageLock, bool subroutine);
void DisposeVIEntryRec(VIEntryRec *record);
// The data space an entry record is embedded in.
inline UPtr VIEntryDataSpace(VIEntryRec *record) { return reinterpret_cast<UPtr>(record) - ZR_DS_ENTRY_RECORD; }

// Routine 430: 1 when the callee now runs in the calling thread (its
// current element is the entry element); 0 when the caller gives up its
// thread (it waits, or the callee was queued on its own system).
extern "C" int32 VIEntrance(QE *caller, VIEntryRec *record);
// Routine 455: VIEntrance with the common call (a free callee that runs in
// the caller's thread) done inline without a lock. Called by a clump as its
// first use of the stack (a padding word, the record, the element): it
// answers 1 when the callee runs here; when the caller has to give up its
// thread it returns 0 straight to the clump's caller instead.
extern "C" int32 zr_subvi_fast_entry(QE *caller, VIEntryRec *record);
// Routine 433: the caller element when this thread goes on with it; 1 when
// the caller went back to its own queue and this thread is free; 0 when the
// callee runs again at once here for the next waiting caller.
extern "C" uintptr_t VIExit(VIEntryRec *record);
// Routine 443: kSubroutineClaimed; 0 when the caller must retry (it waits
// in state 6); kSubroutineSkipped, or 0 when skipping failed.
extern "C" int32 SubroutineEnter(QE *caller, VIEntryRec *record);
// Routine 444: the caller element, or null for a caller marked failed.
extern "C" QE *SubroutineExit(VIEntryRec *record);
// Routine 432: counts one input of element down; 1 when it fired (queued,
// or with schedule 0 made the current element of current's thread).
extern "C" int32 CondSchedClmp(QE *element, int32 group, int32 schedule, QE *current);
// The element of a data space at index (1 root, 2 entry, 3 and up the
// element table); null for 0 or beyond the table.
QE *QEFromIdx(UPtr ds, int32 index);
