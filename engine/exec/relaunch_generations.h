// The table of relaunch generations: each number in use maps to its record
// and the record's time-out callback. Numbers are never 0, fit in the
// state word's generation bits and are handed out in turn, skipping those
// in use. Every operation takes the table's own short lock; none but a
// growth of the table allocates.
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
