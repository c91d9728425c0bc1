// Queues and notifiers as compiled code reaches them through the routine
// table. Type descriptors come as (handle, offset) pairs: the descriptor
// lies at the handle's block plus the offset. A refnum of 0 gives 1.
// Operations that may wait register the clump's relaunch record, arm its
// occurrence with the time-out and return 0; they return 1170 when no wait
// was needed. Other results: 1 invalid refnum, destroyed unit, missing
// input or relaunch record; 2 out of memory; 42 before the factories
// exist; 1094 a named unit of another element type; 1100 no unit of that
// name.
#pragma once

#include "zr/exec_abi.h"
#include "zr/relaunch.h"
#include "zr/strings.h"
#include "zr/types.h"

constexpr MgErr kErrMechNotInitialized = 42;
constexpr MgErr kErrMechOtherType = 1094;
constexpr MgErr kErrMechNoSuchName = 1100;

// Start-up and shutdown of both factories, as steps of the application's
// start and finish. Init: 0, or 2 when a factory cannot be made.
[[nodiscard]] MgErr InitMechFactories(void);
void UninitMechFactories(void);

// Notifiers (slots 666 to 675).
extern "C" MgErr NotifierOpen(LStrHandle *name, UHandle tdHandle, int32 tdOffset, uInt8 create, uInt8 *created,
                              int32 *refnum);
extern "C" MgErr NotifierClose(int32 refnum, uInt8 force, void *valueOut, UHandle tdHandle, int32 tdOffset,
                               LStrHandle *nameOut);
extern "C" MgErr NotifierStatus(int32 refnum, LStrHandle *nameOut, int32 *waiting, UHandle tdHandle,
                                int32 tdOffset, void *valueOut);
extern "C" MgErr NotifierSend(int32 refnum, void *value, UHandle tdHandle, int32 tdOffset);
extern "C" MgErr NotifierLatestSequence(int32 refnum, int32 *sequence);
extern "C" MgErr NotifierWait(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                              int32 copyFlag, int32 ignorePrevious, int32 *lastSeen);
extern "C" MgErr NotifierWaitMany(const int32 *refnums, int32 count, QE *element, int32 timeout,
                                  UHandle tdHandle, int32 tdOffset, UHandle *valuesOut, RelaunchRec *record,
                                  int32 ignorePrevious, int32 *lastSeen, UHandle *refnumArray,
                                  UHandle *firedOut);
extern "C" MgErr NotifierTake(int32 refnum, UHandle tdHandle, int32 tdOffset, void *valueOut);
extern "C" MgErr NotifierStopWait(RelaunchRec *record);
extern "C" MgErr NotifierUnwait(int32 refnum, Occurrence occurrence);

// Queues (slots 677 to 685). Insertion mode 2 puts the element at the back,
// any other at the front.
extern "C" MgErr QueueOpen(LStrHandle *name, UHandle tdHandle, int32 tdOffset, uInt8 create, uInt8 *created,
                           int32 *refnum, int32 maximum);
extern "C" MgErr QueueClose(int32 refnum, uInt8 force, UHandle *remaining, UHandle tdHandle, int32 tdOffset,
                            LStrHandle *nameOut);
extern "C" MgErr QueueStatus(int32 refnum, LStrHandle *nameOut, int32 *removeWaiters, int32 *insertWaiters,
                             int32 *count, int32 *maximum, UHandle tdHandle, int32 tdOffset, UHandle *elements,
                             uInt8 returnElements);
extern "C" MgErr QueueInsert(int32 refnum, QE *element, int32 mode, void *value, int32 timeout,
                             RelaunchRec *record);
extern "C" MgErr QueueRemove(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                             int32 copyFlag);
extern "C" MgErr QueueRemoveAlt(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                                int32 copyFlag);
extern "C" MgErr QueueFlush(int32 refnum, UHandle tdHandle, int32 tdOffset, UHandle *elementsOut);
extern "C" MgErr QueueStopRemoveWait(RelaunchRec *record);
extern "C" MgErr QueueStopInsertWait(RelaunchRec *record);

// The routine-table slots of relaunch records, queues and notifiers.
void FillQueueRoutineSlots(void **table);
