// The queue routines of compiled code (slots 677 to 685); those that
// insert and remove are with the transfer itself (queues_transfer.cpp).
#include "exec/queues/queues_internal.h"
#include "zr/debug.h"
#include "zr/queues.h"

namespace {
// Thin entry points that turn the flat arguments of compiled code into calls on the queue factory.
// Each fetches the factory, gives up with an error when there is none, converts a descriptor
// handle and offset through MechTD, and forwards the rest. The cleanup routine here is registered
// by QueueOpen and named again by QueueClose, so both have to pass the same one.
MgErr CloseQueueByCleanup(UPtr refnum) {
  MechFactory *factory = QueueFactory();
  if (!factory) return kErrArg;
  // The refnum travels in a pointer-sized argument and is narrowed back here. Unlike QueueClose,
  // this close is unforced and asks for no outputs.
  return factory->Close(int32(uintptr_t(refnum)), false, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

extern "C" MgErr QueueOpen(LStrHandle *name, UHandle tdHandle, int32 tdOffset, uInt8 create, uInt8 *created,
                           int32 *refnum, int32 maximum) {
  MechFactory *factory = QueueFactory();
  if (!factory) {
    // A caller that ignores the error then holds 0, which QueueClose and QueueFlush reject.
    if (refnum) *refnum = 0;
    DWarn("queuemechfactory not initialized. Why?");
    return kErrMechNotInitialized;
  }
  // Only 1 requests creation; 2 is passed on as false, whereas QueueClose takes any nonzero force
  // as true.
  return factory->Open(name, MechTD(tdHandle, tdOffset), create == 1, created, refnum, CloseQueueByCleanup, maximum,
                       false);
}

extern "C" MgErr QueueClose(int32 refnum, uInt8 force, UHandle *remaining, UHandle tdHandle, int32 tdOffset,
                            LStrHandle *nameOut) {
  MechFactory *factory = QueueFactory();
  if (!factory || !refnum) return kErrArg;
  return factory->Close(refnum, force != 0, MechTD(tdHandle, tdOffset), remaining, nameOut, CloseQueueByCleanup);
}

extern "C" MgErr QueueStatus(int32 refnum, LStrHandle *nameOut, int32 *removeWaiters, int32 *insertWaiters,
                             int32 *count, int32 *maximum, UHandle tdHandle, int32 tdOffset, UHandle *elements,
                             uInt8 returnElements) {
  MechFactory *factory = QueueFactory();
  // Here the outputs stay untouched; a refnum without a unit instead gets zero counts and
  // kMechUnbounded from MechFactory::Status.
  if (!factory) return kErrArg;
  return factory->Status(refnum, nameOut, removeWaiters, insertWaiters, count, maximum,
                         MechTD(tdHandle, tdOffset), elements, returnElements == 1);
}

extern "C" MgErr QueueFlush(int32 refnum, UHandle tdHandle, int32 tdOffset, UHandle *elementsOut) {
  MechFactory *factory = QueueFactory();
  if (!factory || !refnum) return kErrArg;
  return factory->Drain(refnum, MechTD(tdHandle, tdOffset), elementsOut);
}

extern "C" MgErr QueueStopRemoveWait(RelaunchRec *record) {
  MechFactory *factory = QueueFactory();
  // For a waiting record keyOrStatus holds the refnum, so 0 leaves no queue to look up.
  if (!factory || !record || !record->keyOrStatus) return kErrArg;
  return factory->StopRemoveWait(record->keyOrStatus, record->occurrence, RelaunchTimeoutGeneration());
}

extern "C" MgErr QueueStopInsertWait(RelaunchRec *record) {
  MechFactory *factory = QueueFactory();
  if (!factory || !record || !record->keyOrStatus) return kErrArg;
  return factory->StopInsertWait(record->keyOrStatus, record->occurrence, RelaunchTimeoutGeneration());
}
