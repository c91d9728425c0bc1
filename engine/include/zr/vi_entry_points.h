// VI entry points for callers outside the engine (an exported entry of a
// built library, an event-callback VI, an automation call): a pool of
// instances of one VI that such a caller reserves, runs to completion on
// its own thread with a borrowed execution context and releases.
#pragma once

#include "zr/exec_abi.h"
#include "zr/types.h"

constexpr MgErr kErrEPPoolClosed = 1122;  // the pool was closing and is now gone

// Runs a proxy caller's data space to the end on the given context (null:
// the calling thread's, borrowing an extra one for a foreign thread, given
// back afterwards when others need it). Unless keepYieldMode is set the
// context yields with mode 0 during the run. Afterwards the five standard
// floating-point exceptions are masked and rounding is to nearest,
// whatever the VI changed. 0, or 1018 for a missing data space or context.
[[nodiscard]] MgErr RunVISynchronously(UPtr ds, ExecCtx *ctx, Bool32 keepYieldMode);
// The run itself: starts the data space's root element on ctx's system and
// runs the dispatch loop until the run ended, then restores the context.
// 0, or 1 when the data space has no synchronous-call record.
int32 SynchGo(ExecCtx *ctx, UPtr ds);

// Frees a pointer block and clears the variable (null: nothing).
void DisposePtrAndClear(void **pointer);

// ---------------------------------------------------------------------
// The entry-point pool

constexpr int32 kEPPoolMaxInstances = 40;

// An instance: the proxy-caller record of its own VI reference (its first
// word is the handle of the data space to run), the reference, and 1 while
// free.
struct EPInstance {
  void *proxyCaller;
  uInt32 viRef;
  int32 free;
};

struct ThEvent;
struct ThMutex;
struct EPPool {
  uInt32 viRef;           // the VI the pool runs
  void *firstTable;       // the first instance's proxy-caller record
  MgErr error;            // sticky: answered by every reservation once set
  ThEvent *event;         // signalled when an instance is returned or added
  int32 waiting;          // threads waiting for an instance
  ThMutex *mutex;         // orders the last release against closing
  int32 count;            // instances made
  EPInstance *instances;  // room for kEPPoolMaxInstances
  // The reservation count and the closing flag, also read and changed as
  // one 64-bit word (holds), so that a release learns in one atomic step
  // whether the pool was closing when it let go.
  union {
    struct {
      int32 reservations;  // instances reserved, and threads looking for one: they hold the pool
      int32 closing;
    };
    uint64_t holds;
  };
  int32 growthsPosted;  // growth calls posted to the main thread and not yet run: they hold the pool
};
static_assert(__builtin_offsetof(EPPool, reservations) == 32 && __builtin_offsetof(EPPool, closing) == 36 &&
              __builtin_offsetof(EPPool, holds) == 32 && __builtin_offsetof(EPPool, growthsPosted) == 40 &&
              sizeof(EPPool) == 44);

// A pool of two free instances of the VI that viRef names: 0; 1 for a
// missing argument or reference 0; 2 without memory; 1026 when the
// reference names no VI or the VI cannot be opened for calling. On failure
// *out is null and nothing is left open.
[[nodiscard]] MgErr NewEPPool(EPPool **out, uInt32 viRef);
// Reserves a free instance for the calling thread (which gets an execution
// context, borrowed when it is foreign), growing the pool on the main
// thread when none is free, or waiting for a release once 40 exist. 0 with
// the instance's proxy-caller record and index; 1018 for a closing pool
// (also one closed while the thread waited), a missing out argument, a
// pool without instances or no context; the pool
// error once one is recorded (outputs null and -1).
[[nodiscard]] MgErr EPPoolReserve(EPPool *pool, void **proxyCaller, int32 *index);
// Returns an instance: 0; 1018 for a missing pool or record, a bad index or
// a pool without instances; 1122 when the pool was closing and this was
// its last reservation (the pool is then gone).
[[nodiscard]] MgErr EPPoolRelease(EPPool *pool, void *proxyCaller, int32 index);
// Marks the pool closing: with reservations, aborts the reserved instances
// and leaves the disposal to the last release; otherwise disposes the pool
// (once the growth calls posted for it have run) and clears the holder. 0,
// or 1018 without a pool.
MgErr EPPoolClose(EPPool **holder);
// Adds (waiting threads + 2, even) instances, at most 40 in all, and
// signals the pool event when it added one; an error opening one becomes
// the pool error (and signals it).
// Main thread only.
void EPPoolGrow(EPPool *pool);
Bool32 EPPoolIsClosing(const EPPool *pool);
// Reads property 547 of the pool's VI (its connector type) into buffer
// (512 bytes): the property read's answer (1026 for a reference that
// names no VI); 1 for a missing pool or buffer.
[[nodiscard]] MgErr EPPoolGetVIProperty(const EPPool *pool, void *buffer);
