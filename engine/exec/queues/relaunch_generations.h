// The table of relaunch generations: each number in use maps to its record
// and the record's time-out callback. Numbers are never 0, fit in the
// state word's generation bits and are handed out in turn, skipping those
// in use. Every operation takes the table's own short lock; none but a
// growth of the table allocates.
//
// A time-out callback uses the record it found from the moment it finds
// it until it returns (RelaunchGenerationUse); the disposal of the record
// drops its number and then waits for those uses to end, so that a
// callback under way never reads a freed record.
#pragma once

#include "zr/relaunch.h"

struct RelaunchGenerationEntry {
  RelaunchRec *record;
  RelaunchTimeoutProc timeout;
};

// A new number for the entry: 0 without memory.
uInt32 RelaunchGenerationAdd(const RelaunchGenerationEntry &entry);
// Moves the entry of old to a new number and answers it (an old number
// that is not in the table gets the record with no callback): 0 without
// memory, the old entry then gone.
uInt32 RelaunchGenerationMove(uInt32 old, RelaunchRec *record);
// Takes the number out of the table.
void RelaunchGenerationDrop(uInt32 generation);
// The entry of the number: false when the number is not in the table.
bool RelaunchGenerationFind(uInt32 generation, RelaunchGenerationEntry *entry);

// One use of a record by a time-out callback, on the callback's stack.
struct RelaunchGenerationUse {
  RelaunchRec *record;
  const void *thread;  // the using thread
  RelaunchGenerationUse *next;
};
// RelaunchGenerationFind that, on success, starts the use of the entry's
// record under the same hold of the lock. The use ends by
// RelaunchGenerationEndUse.
bool RelaunchGenerationFindAndUse(uInt32 generation, RelaunchGenerationEntry *entry, RelaunchGenerationUse *use);
void RelaunchGenerationEndUse(RelaunchGenerationUse *use);
// Drops the number of a record being disposed, then waits until no other
// thread uses the record. Called with none of the unit, waiter list or
// relaunch record mutexes held, which the callbacks take.
void RelaunchGenerationDropForDisposal(uInt32 generation, const RelaunchRec *record);
// Disposals waiting now for a use to end: lets a test hold a callback
// until its record's disposal has started waiting.
uInt32 RelaunchGenerationDisposalsWaiting();
