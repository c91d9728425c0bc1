// Units in use without a lock and without a reference count. An operation
// on a queue or notifier finds the unit of its refnum in the factory's
// cookie jar, which is read without a lock, and must be sure the unit is
// not freed while it works on it: the close that destroys the unit may run
// on another thread at any moment.
//
// Each thread owns a record of a few slots (hazards). Before an operation
// uses a unit it names it in a slot of its thread's record, makes that
// store visible to every processor (a full fence) and then looks the
// refnum up again: a close takes the refnum out of the jar before it
// destroys the unit, and then waits until no slot of any record names the
// unit. So either the operation's second look-up finds the refnum gone
// (it gives the unit up, untouched) or the close's wait sees the slot,
// and the unit stays until the operation has cleared it.
//
// Each record also remembers the two refnums its thread used last and
// their units (a clump that sends on one queue and waits on another
// alternates between two), so that an operation on one of them again skips
// both look-ups: it names the remembered unit in its slot, fences, and
// checks that the unit is still remembered. A close, once its refnums are
// out of the jar, makes every record forget the unit (an atomic exchange
// on each remembered unit) before it waits for the slots; an operation
// whose check still finds the unit therefore had its slot seen by the
// close's wait. An operation that looks a refnum up remembers it, in
// place of the refnum used less recently, before its fence and second
// look-up, so that a close cannot miss it either.
//
// Per operation this costs one fence on a line of the thread's own,
// instead of a lock and a reference count on lines that the threads of a
// producer and a consumer share. A close waits for the operations under
// way on its unit, each some tens to hundreds of instructions long; none
// of them waits for a close.
//
// Records are made on a thread's first operation, kept on one list of all
// records, never freed, and given to a new thread when their thread ends.
#pragma once

#include "zr/types.h"

class MechFactory;
class MechUnit;

// Slots per thread: an operation holds one unit; nesting is not expected.
constexpr int32 kUnitHazardsPerThread = 4;

// A refnum a thread used lately and its factory, written by the owner
// only, and its unit, null once forgotten (atomic: a close clears it).
struct RememberedUnit {
  const MechFactory *factory = nullptr;
  int32 refnum = 0;
  MechUnit *unit = nullptr;
};

struct alignas(64) UnitHazardRecord {
  MechUnit *slots[kUnitHazardsPerThread] = {};
  int32 used = 0;   // slots taken by this thread's operations, first ones first
  int32 owned = 0;  // 1 while a thread owns the record (atomic)
  RememberedUnit remembered[2];
  int32 usedLessRecently = 0;  // the entry of remembered that a new refnum replaces
  UnitHazardRecord *next = nullptr;  // on the list of all records, set once
};

// This thread's record: made or taken from a thread that ended, on the
// thread's first call.
UnitHazardRecord *UnitHazardRecordOfThread(void);

// Makes every record forget unit, then waits until no slot names it; the
// unit can no longer be found by a new operation (its refnums are out of
// the jar).
void UnitHazardsRetire(MechUnit *unit);
