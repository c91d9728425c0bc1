// A data space's update queue: control values that running code has
// produced and that the main thread still has to show on the panel. The
// main data space owns it; its clones share it.
#pragma once

#include "zr/types.h"

struct VI;

struct HeapUpdateQueue {
  int32 capacity;  // entries the queue has room for
  int32 count;     // entries waiting
};

// A queue with room for capacity entries; null without memory.
[[nodiscard]] HeapUpdateQueue *NewUpdateQueue(int32 capacity);
void DisposeUpdateQueue(HeapUpdateQueue *queue);
// Takes every waiting entry off the data space's queue on the main thread.
// clearPosted: the entries are dropped rather than shown.
void ProcessUpdateQueue(UPtr ds, VI *vi, bool clearPosted);
