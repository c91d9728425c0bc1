// Timed loops. The engine forwards every timed-loop operation of compiled
// code to the timing-alarms library ("ririvuva.dll", read as
// "ririvuva.so" here), which must already be loaded in the process: the
// engine binds its entry points only when it finds the library there and
// never loads it. All calls into the library are cdecl.
#pragma once

#include "zr/types.h"

// The library is not in the process, or lacks its abort entry point.
constexpr MgErr kErrTimingLibraryMissing = -823;
// The library lacks the entry point an operation needs.
constexpr MgErr kErrTimingEntryMissing = -822;
// TimedLoopSetup's answer when the library is missing at creation.
constexpr int32 kTimedLoopSetupNoLibrary = 7;

// Words of the timed-loop record, as far as the engine reads them.
enum : int32 {
  kTimedLoopState0 = 0,  // exchanged with the wait
  kTimedLoopState1 = 1,  // exchanged with the wait; set at activation
  kTimedLoopAlarm = 2,   // the alarm reference, or one of the two below
  kTimedLoopState3 = 3,  // passed to the wait
  kTimedLoopWaitArg = 4, // the wait's second argument
  kTimedLoopState5 = 5,  // exchanged with the wait
  kTimedLoopWord12 = 12, // its address goes to the wait
};
constexpr int32 kTimedLoopNoAlarm = -1;   // the alarm could not be made
constexpr int32 kTimedLoopNoSource = -2;  // the timing source could not be made

// Slot 769: waits for the loop's next iteration through the library.
// A binding error is the answer and nothing changes; without the wait
// entry point the answer is 0 and nothing changes. Otherwise the four
// results and loop words 0, 1, 2 and 5 are written back and the library's
// answer is returned.
extern "C" int32 TimedLoopWait(int32 *loop, const int32 *nodeContext, uInt8 flag0, uInt8 flag1, uInt8 flag2,
                               int32 word0, int32 word1, const int32 *wordByAddress, int32 *result0, int32 *result1,
                               int32 *result2, int32 *result3);
// Slot 770: with create set, makes the loop's timing source (unless
// keepSource) and its alarm, named by nameNumber and loopName; else
// deletes them. Errors go to the error cluster; the answer is 0, or 7 when
// the library is missing at creation.
extern "C" int32 TimedLoopSetup(const char *loopName, int32 *loop, UPtr errorCluster, int32 alarmWord,
                                int32 nameNumber, int32 sourceWord, const char *sourceName, uInt8 keepSource,
                                uInt8 create);
// Slot 771: activates the loop's alarm with the two names of the node
// record (its words 6 and 7, long-string handles); loop word 1 takes the
// node record's word 2.
extern "C" int32 TimedLoopActivate(int32 *loop, const int32 *nodeRecord, int32 word0, int32 word1);
// Slots 772 and 773: deactivate and abort an alarm; 0, or the binding
// error.
extern "C" int32 TimedLoopDeactivate(int32 alarm, int32 argument);
extern "C" int32 TimedLoopAbort(int32 alarm, int32 argument);
