// The execution engine's kernel: execution systems and their run queues,
// the execution threads and the dispatch loop that calls compiled clumps,
// time slicing and the extra execution systems lent to foreign threads.
// The records are those of zr/exec_abi.h.
#pragma once

#include "zr/exec_abi.h"
#include "zr/types.h"

// Standard execution systems: 0 the user-interface system, then five
// groups of five priorities; extra systems have ids 0x1248xxxx with low
// halves 26 to 153.
constexpr int32 kESysStandard = 26;
constexpr int32 kESysExtra = 128;
constexpr int32 kESysSlots = kESysStandard + kESysExtra;
constexpr int32 kESysPriorities = 5;
constexpr int32 kESysGroups = 6;
constexpr int32 kESysExtraIdHigh = 0x1248;
constexpr int32 kESysSameAsCallerGroup = 128000;
constexpr uInt8 kDSSameAsCaller = ZR_DS_SAME_AS_CALLER;
constexpr uInt8 kQEStateWaiting = 6;

// Start-up and shutdown, as steps of the application's start and finish.
[[nodiscard]] MgErr InitExec(void);
void FinishExec(void);
// The start of the execution globals' run state (a start-up step): no
// call-instrument nesting, no VI run yet.
void ResetExecGlobals(void);
// Whether InitExec set up execution threads (every count may still be 0).
bool ExecMultithreaded(void);

// Thread counts of the execution systems (exported): handle of 28 words,
// operation 0 current table, 1 configuration file, 2 write back. 0 or 1,
// or the first failing write's error.
ZR_EXPORT MgErr ConfigExec(UHandle counts, int32 operation);

// Systems.
bool ESysIdValid(int32 id);
int32 ESysLookup(int32 priority, int32 group);
int32 ESysGroupOf(int32 id);
// The run queue an id maps to (null before InitExec or for a free extra id).
PrEQ *ESysPrEQ(int32 id);
// The configured thread count of a standard system (the table's word).
int32 ESysThreadCount(int32 index);

// Lists of one run queue, used under a lock the caller holds.
int32 EnQUnprotected(ExecQ *q, QE *qe);
QE *DeqUnprotected(ExecQ *q);
int32 RemQUnprotected(ExecQ *q, QE *qe);
QE *SwapForHigherQE(ExecQ *q, QE *qe);

// Run queues.
void EnQ(PrEQ *preq, QE *qe);
QE *YieldSwap(PrEQ *preq, QE *qe);
QE *DeqExecQ(PrEQ *preq, int32 wait, ExecCtx *ctx);
QE *DeqDeferred(PrEQ *preq);
void MergeDeferred(PrEQ *preq);
void RequeueAndMerge(PrEQ *preq, QE *qe);
void WakeESysThreads(PrEQ *preq, int32 all);
void WakePrEQ(PrEQ *preq);
bool IsValidQE(QE *qe);
// Routines of compiled code (slots 427, 428, 431 and 435).
extern "C" void EnQDeferred(QE *qe);
extern "C" void MergeAllDeferred(void);
extern "C" void SchedQE(QE *qe);
extern "C" void EnqPrRunQ(int32 system, QE *qe);

// Threads and the dispatch loop.
[[nodiscard]] MgErr StartESysThreads(int32 id);
void StartESysThreadsForVIs(int32 priority);
int32 RunExecQ(ExecCtx *ctx, int32 wait);

// Contexts of the calling thread.
ExecCtx *GetCurrentECtx(void);
ExecCtx *GetOrMakeECtx(void);
int32 InUIExecSystem(void);
int32 InExecContext(void);
int32 SetInUIExec(int32 flag);
// The context in slot 0 of the context table (the main thread's), null
// before InitExec.
ExecCtx *ExecUIContext(void);
int32 ProbeCOMApartment(ExecCtx *ctx);
// The COM initialisations that starting execution threads made on the main
// thread; Take answers the count and sets it back to 0.
int32 MainThreadComInitCount(void);
int32 TakeMainThreadComInitCount(void);

// Time slicing.
[[nodiscard]] MgErr ExecSetTickHook(int32 install);
void ExecTickHook(void);
ExecCtx *ExecForceYield(void);
// Asks every running clump to yield at its next tick (set by a reset).
void ExecYieldEverythingNow(void);
// The user-interface slice in ticks (set by the idle step).
void ExecSetUISlice(int32 ticks);
extern "C" int32 HardWaitUntil(ExecCtx *ctx, uInt32 target, uInt32 now);

// Yield mode of the calling thread's context.
int32 ExecGetYieldMode(void);
void ExecSetYieldMode(int32 mode);
int32 ExecTakeYieldMode(int32 keep);

// Extra execution systems (slots 762 and 763 for the last two).
ExecCtx *GetExtraEC(int32 wait);
int32 ReleaseExtraEC(ExecCtx *ctx);
void MaybeReleaseExtraEC(int32 force);
ExecCtx *AttachExtraEC(ThThread *thread);
extern "C" int32 StartNewExtraESystem(void);
extern "C" int32 StopExtraESystem(int32 id);

// The routine-table slots of this kernel.
void FillExecRoutineSlots(void **table);

// Lets go of a panel's reference value that waits for the event resuming
// its deferred input (kind 56); the window manager calls it just before it
// delivers that event.
void ReleasePendingPanelRef(intptr_t refValue);
