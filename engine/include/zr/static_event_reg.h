// Static registration of an event structure's own cases: at VI start the
// structure's queue is made and registered for every case it handles; at
// VI stop the cases are unregistered, an event still in hand is finished
// with discard and the queue destroyed.
#pragma once

#include "zr/event_struct.h"
#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// The VI as static registration sees it: the VI and its panel heap.
struct StaticEventRegVI {
  VI *vi;
  ObjHeap panelHeap;
};

// Kinds of reference that name a case's source.
enum : int32 {
  kCaseRefDynamic = 1,  // a dynamic registration: not registered here
  kCaseRefControl = 3,
  kCaseRefApplication = 4,
  kCaseRefThisVI = 5,
};

// Slot 696: registers (doRegister 1) or unregisters the event structure's
// cases: 0, 1 for a missing information record or case table, or the
// first error. queueIdCell receives the queue made; inHandCell holds a
// non-zero value while the structure holds an event of the queue.
extern "C" MgErr StaticEventRegister(const EventStructInfo *info, const StaticEventRegVI *viRecord,
                                     int32 *queueIdCell, int32 *inHandCell, int32 doRegister);
