// The update queue of a VI ('UDQU'): what running code asks the panel to
// do, in order. Execution threads append 16-byte entries under the
// queue's lock; the main thread alone drains it. The VI's first data space
// holds it and the VI's other data spaces share it. One code-12 event of
// the root window wakes the main thread per batch; with batching on
// ("FPUpdateRate" milliseconds) control updates wait for timer 18 of the
// root window instead, which drains every registered queue together.
#pragma once

#include <cstddef>

#include "zr/types.h"

struct VI;
struct ThMutex;

// Message types; compiled code passes these numbers (routine slot 442).
enum : int32 {
  kUQNoop = 0,
  kUQUpdateControl = 2,     // a: the data controller whose value waits in its transfer copy
  kUQSynchronize = 3,       // b: the queue element parked until the panel took the values
  kUQClearIndicators = 4,   // clear the indicators of the attached panel
  kUQBindingStatus = 5,     // a: the control whose data-sharing binding reported a status
  kUQBindingValue = 6,      // a: the control whose data-sharing binding received a value
};

// One entry: the queuing data space's own handle, the type and two words.
struct UpdateQueueEntry {
  UHandle dsHandle;
  int32 type;
  int32 a;
  int32 b;
};
static_assert(sizeof(UpdateQueueEntry) == 16 && offsetof(UpdateQueueEntry, type) == 4);
static_assert(offsetof(UpdateQueueEntry, a) == 8 && offsetof(UpdateQueueEntry, b) == 12);

constexpr uInt32 kUpdateQueueTag = 0x55514455;  // 'UDQU' in memory order

// The entries are a FIFO ring that doubles when full.
struct HeapUpdateQueue {
  uInt32 tag;
  int32 posted;    // 1 while a code-12 event for this queue is outstanding
  int32 deferred;  // 1 while the data space is registered for timer 18
  int32 busy;      // 0 idle, 1 being drained, 2 being drained and another drain was asked
  ThMutex *lock;   // "heapUpdateQueue"
  UpdateQueueEntry *ring;
  int32 capacity;
  int32 head;   // the oldest entry
  int32 count;  // entries waiting
};

// The root window's event and timer of the queues.
constexpr int32 kUpdateQueueEventCode = 12;
constexpr int32 kUpdateQueueTimer = 18;

// A queue with room for capacity entries (at least 1); null when its lock
// or its entries cannot be made.
[[nodiscard]] HeapUpdateQueue *NewUpdateQueue(int32 capacity);
void DisposeUpdateQueue(HeapUpdateQueue *queue);
// Appends {ds's handle, type, a, b} and wakes the main thread (any
// thread). A data space without a queue releases a type-3 element directly
// and drops the rest (0). 2 when the entries cannot grow; nothing is then
// posted.
extern "C" MgErr UpdateQueueAdd(UPtr ds, int32 a, int32 b, int32 type);
// Removes the first entry under the queue's lock: *count is the number of
// entries before the removal (0: empty, the entry zeroed). 2 with every
// output zero when the entry ring is missing and cannot be made.
[[nodiscard]] MgErr DequeueUpdate(UPtr ds, UpdateQueueEntry *entry, int32 *count);
// The entry at position i of the queue (0: the oldest); false past the
// end. For inspection on the main thread.
bool UpdateQueuePeek(HeapUpdateQueue *queue, int32 i, UpdateQueueEntry *entry);
// Drains the queue of the data space whose handle is given (one of the
// VI's data spaces) on the main thread: exactly the entries waiting at its
// start, in order. clearPosted: the drain answers the queue's code-12
// event. A drain asked for while one runs is refused and posts one more
// event when the running one ends.
void ProcessUpdateQueue(UHandle dsHandle, VI *vi, bool clearPosted);
// Drops every waiting entry (a data space going away).
void DiscardUpdateQueue(UPtr ds);

// The batching list: {data-space handle, VI} records under
// "gBatchDCOUpdatesMutex", drained by timer 18 of the root window.
[[nodiscard]] MgErr DeferPanelUpdate(UHandle dsHandle, VI *vi, int32 *deferred);
void RemoveDeferredUpdate(UHandle dsHandle, VI *vi, int32 *deferred);
// Timer 18's handler: drains every registered queue.
void ProcessDeferredUpdates(void);
// Drops the list (the execution engine finishing).
void DisposeDeferredUpdates(void);
// Registrations in the list now.
int32 DeferredUpdateCount(void);

// The configuration that the transfer reads at the execution engine's
// start: "FPUpdateRate" (ms, default 10, 0: no batching), "useOldData" and
// "useOldDataOnArrays" (default true, both true: the display gets the
// previous value).
struct PanelTransferSettings {
  int32 updateRate;
  bool useOldData;
  bool useOldDataOnArrays;
};
void ReadPanelTransferSettings(void);
const PanelTransferSettings &PanelTransfer(void);
// Tests set the settings as the configuration would.
void SetPanelTransferSettings(const PanelTransferSettings &settings);

// Counts of the drains: values shown and entries dropped as bad.
struct UpdateDrainReport {
  int32 shown;
  int32 dropped;
};
UpdateDrainReport UpdateDrainReportCounts(void);
void ResetUpdateDrainReport(void);
// Counts a value shown by the transfer.
void NoteUpdateShown(void);
