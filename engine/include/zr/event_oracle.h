// What the panel windows need of the event oracle, the broker between the
// producers of events and the event structures of running VIs: a closed
// panel releases the event locks its VI holds, a disposed panel heap has
// every registration of its VI removed. Until event structures exist no
// registration or lock is ever made, so these only record their calls.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

class EventOracle {
 public:
  // Removes every registration made for the panel heap: 0; 1 for a null
  // heap (reported).
  static int32 UnregisterVI(ObjHeap heap);
};

// Releases the event locks the VI's panel holds, so that input deferred
// for an event structure is not left waiting on a closed panel.
void ClearPanelLocks(VI *vi);

// What the oracle was told, for the callers' tests.
struct EventOracleCalls {
  int32 unregistered;      // UnregisterVI calls with a heap
  ObjHeap lastUnregistered;
  int32 panelLockClears;   // ClearPanelLocks calls
  VI *lastLocksCleared;
};
EventOracleCalls RecordedEventOracleCalls(void);
void ResetRecordedEventOracleCalls(void);
