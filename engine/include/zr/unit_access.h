// Unit access records: a unit is code or a resource that one clump at a
// time may use (external code that is not reentrant, for example). One
// element holds the unit, the others wait in the record's priority lists;
// a unit with an execution-system group of its own has its holder run on
// that group's system while it holds it.
#pragma once

#include <cstddef>

#include "zr/exec_abi.h"
#include "zr/types.h"

struct UnitAccessRec {
  uInt32 tag;         // 'UACC'
  ThMutex *lock;      // "UnitRights"; null for a record made without one
  int32 group;        // execution-system group of the unit, -1 none
  QE *holder;         // the element that holds the unit
  ExecQ *waitList;    // elements waiting for it, 1 to 5 priority lists
};
static_assert(offsetof(UnitAccessRec, tag) == ZR_UACC_TAG && offsetof(UnitAccessRec, lock) == ZR_UACC_LOCK);
static_assert(offsetof(UnitAccessRec, group) == ZR_UACC_GROUP && offsetof(UnitAccessRec, holder) == ZR_UACC_HOLDER);
static_assert(offsetof(UnitAccessRec, waitList) == ZR_UACC_WAIT_LIST && sizeof(UnitAccessRec) == ZR_UACC_SIZE);
constexpr uInt32 kTagUACC = FourCharTag("UACC");
constexpr int32 kUnitNoGroup = -1;

// Operations of UnitAccess and what it answers.
enum : int32 {
  kUnitCancel = 0,
  kUnitAcquire = 1,
  kUnitRelease = 2,
};
enum : int32 {
  kUnitHeld = 0,       // the element holds the unit and goes on in this thread
  kUnitGiveUp = 1,     // the element waits, or goes on on the unit's system: it gives up this thread
  kUnitGoHome = 2,     // released; the element goes on on its home system
  kUnitDone = 3,       // released or cancelled; the element goes on here
};

// A record of size bytes (at least 20) with lists priority lists (1 when
// not positive, at most 5); null when size is below 20 or memory runs out.
[[nodiscard]] UnitAccessRec *NewUnitAccess(int32 size, int32 lists, int32 group, bool withLock);
// 20 bytes, 5 lists, with a lock.
[[nodiscard]] UnitAccessRec *NewUnitAccessDefault(int32 group);
// Frees the record, its lists and its lock. A null record or one that is
// not a unit access record (already disposed, say) is reported and left.
void DisposeUnitAccess(UnitAccessRec *record);
// Routine 437: cancel, acquire or release the unit for element. Run-queue
// insertions happen after the record's lock is released.
extern "C" int32 UnitAccess(UnitAccessRec *record, QE *element, int32 operation);
// Puts every waiting element back on its home context's queue.
void UnitAccessReleaseAll(UnitAccessRec *record);
