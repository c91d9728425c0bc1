// The table of relaunch generations: each number in use maps to its record
// and the record's time-out callback. Numbers are never 0 and fit in the
// state word's generation bits. They are handed out by blocks of
// kRelaunchGenerationsPerBlock, in turn, skipping blocks in use: a record
// owns the block of its number, and every number of the block maps to the
// record, so that a record's next generation in its block takes no lock
// and no look-up; a callback that finds a number of the record other than
// its generation finds it outdated. Every other operation takes the
// table's own short lock; none but a growth of the table allocates.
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

constexpr uInt32 kRelaunchGenerationsPerBlock = 16;

// A new number for the entry, the first of its block: 0 without memory.
uInt32 RelaunchGenerationAdd(const RelaunchGenerationEntry &entry);
// The number after old for the record that owns old: the next of old's
// block; after the last of a block, the first of a new block that the
// entry of old moves to (an old number whose block is not in the table
// gets the record with no callback), or 0 without memory, the old entry
// then gone.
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
