// What the files of the thread layer share beyond zr/thread.h, and the
// seams its tests use.
#pragma once

#include "manager/threads/th_records.h"
#include "zr/thread.h"

// The creation lock "gCreateThread": guards the thread table and priority
// changes. NULL before ThInit.
ThMutex *ThCreationLock(void);

// How long ThThreadDestroy waits for an engine thread to end before it
// leaves it running (10000 ms); tests shorten it. Returns the old value.
int32 ThSetThreadEndWait(int32 ms);

// The stack size of engine threads made from now on (1 MB); tests that
// fill the whole table shrink it, as 2048 stacks of 1 MB do not fit beside
// a sanitizer in a 32-bit address space. Returns the old value.
size_t ThSetThreadStackSize(size_t bytes);

// Kernel thread id of the caller.
uInt32 ThCurrentOsThreadId(void);

// The operating-system entry of engine threads: runs the record's procedure
// and returns its result as the exit code.
int32 ThThreadStart(ThThread *t);

// Priority table: defaults, configuration keys, sorting (ThInit calls it).
constexpr int32 kThPriorityLevels = 5;
void ThPriorityInit(void);
// Reads the five values into table: defaults, each replaced by its key
// when read gives 0, then sorted ascending. ThPriorityInit passes a reader
// over the configuration file.
typedef MgErr (*ThPriorityReader)(const char *key, int32 *value);
void ThReadPriorityTable(int32 table[kThPriorityLevels], ThPriorityReader read);
// The table in force (a copy).
void ThGetPriorityTable(int32 table[kThPriorityLevels]);
// The nice value that stands for an operating-system priority of the
// table (higher priority, lower nice).
int32 ThNiceForPriority(int32 priority);
// Called by a starting thread once its kernel id is known: applies a
// priority that was set before. Caller holds the creation lock.
void ThApplyPendingPriority(ThThread *t);

// Whether the processor has the 8-byte compare-exchange (the "586" flag).
bool ThHasCompareExchange8(void);
