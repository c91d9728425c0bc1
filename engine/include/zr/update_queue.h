// A data space's update queue: control values that running code has
// produced and that the main thread still has to show on the panel. The
// main data space owns it; its clones share it.
#pragma once

#include "zr/types.h"

struct VI;
struct ThMutex;

// One 16-byte entry: the data space, a panel object (0: found from the
// controller), the controller or element index, and what is asked.
struct UpdateQueueEntry {
  UPtr ds;
  int32 object;
  int32 index;
  int32 code;
};
static_assert(sizeof(UpdateQueueEntry) == 16);

// What an entry asks of the panel.
enum : int32 {
  kUpdateValue = 1,            // show the controller's new value
  kUpdateSynchronise = 3,      // a parked call waits until the panel took the values (index: its element)
  kUpdateClearIndicators = 4,  // clear the indicators before a call
};

struct HeapUpdateQueue {
  int32 capacity;  // entries the queue has room for
  int32 count;     // entries waiting
  ThMutex *lock;   // "heapUpdateQueue"
  UpdateQueueEntry *entries;
};

// A queue with room for capacity entries; null without memory.
[[nodiscard]] HeapUpdateQueue *NewUpdateQueue(int32 capacity);
void DisposeUpdateQueue(HeapUpdateQueue *queue);
// Adds an entry to the data space's queue (from any thread); a data space
// without a queue (execution without threads) shows its values at once
// and queues nothing. 0, or 2 when a full queue cannot grow.
MgErr UpdateQueueAdd(UPtr ds, int32 object, int32 index, int32 code);
// Takes every waiting entry off the data space's queue on the main thread
// and shows what each asks for on the data space's panel (entries of
// another of the VI's data spaces on that one's). clearPosted: the drain
// answers the queue's event. Bad entries are reported and dropped.
void ProcessUpdateQueue(UPtr ds, VI *vi, bool clearPosted);
// Drops every waiting entry (a data space going away).
void DiscardUpdateQueue(UPtr ds);
// Counts of the drains: values shown and entries dropped as bad.
struct UpdateDrainReport {
  int32 shown;
  int32 dropped;
};
UpdateDrainReport UpdateDrainReportCounts(void);
void ResetUpdateDrainReport(void);
