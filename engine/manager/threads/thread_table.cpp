// The thread table.
//
// Every thread the engine knows has a record in one of 2048 slots; the
// slot index is how other parts of the engine address per-thread state.
// Slot 0 is the main (user-interface) thread's record, a static record
// that is never freed. Each thread finds its own record through a
// thread-local pointer, without a lock; the table itself changes only
// under the creation lock "gCreateThread".
//
// A new engine thread gets its slot before it starts, so a full table is
// refused without starting a thread. Destroying an engine thread waits up
// to 10 s for it to end. This platform cannot end a thread by force: one
// that does not stop in time is detached and left running, and its record,
// which the thread may still write, is handed to the thread, which frees
// it when it ends (the kThLife* bits decide who frees it).
#include <cerrno>
#include <cstring>

#include "manager/threads/current_thread.h"
#include "manager/threads/thread_internal.h"
#include "platform/threads/os_thread.h"
#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/memory.h"

namespace thread_table {
ThThread *gTable[kThMaxThreads];
constinit thread_local ThThread *tCurrent = nullptr;
}  // namespace thread_table
using thread_table::gTable;
using thread_table::tCurrent;

namespace {
// Engine threads get the stack size of the system the engine was written
// for (1 MB): with the C library's default (the stack limit, often 8 MB),
// a few hundred threads would fill a 32-bit address space.
constexpr size_t kThreadStackSize = 1024 * 1024;
size_t gThreadStackSize = kThreadStackSize;
constexpr int32 kDestroyWaitMs = 10000;
int32 gDestroyWaitMs = kDestroyWaitMs;

ThThread gMainRecord;
ThMutex *gCreateThread;
uInt32 gMainThreadId;

// First free slot, or -1. Caller holds the creation lock.
int32 FirstFreeSlot() {
  for (int32 i = 0; i < kThMaxThreads; ++i)
    if (!gTable[i]) return i;
  return -1;
}

void FreeRecord(ThThread *t) {
  memset(static_cast<void *>(t), 0, sizeof *t);
  DSDisposePtr(reinterpret_cast<UPtr>(t));
}

ThThread *NewRecord(int32 kind) {
  ThThread *t = reinterpret_cast<ThThread *>(DSNewPClr(sizeof(ThThread)));
  if (!t) return nullptr;
  t->kind = kind;
  t->exitCode = kThStillActive;
  t->pendingNice = kThNoPendingNice;
  return t;
}

// Puts t into the first free slot: false when the table is full.
bool TakeSlot(ThThread *t) {
  int32 slot = FirstFreeSlot();
  if (slot < 0) return false;
  t->index = slot;
  t->tag = kThThreadTag;
  __atomic_store_n(&gTable[slot], t, __ATOMIC_RELEASE);
  return true;
}

void *ThreadEntry(void *record) {
  return reinterpret_cast<void *>(intptr_t(ThThreadStart(static_cast<ThThread *>(record))));
}

// Waits for an engine thread to end. True when it ended and its resources
// are gone; false when the thread goes on (or may go on) without its
// record being safe to free.
bool SysThreadDestroy(ThThread *t) {
  if (!t->joinable) return true;  // the main thread: nothing of ours to wait for
  if (platform::OsThreadIsSelf(t->handle)) {
    // A thread that destroys its own record cannot wait for itself.
    int rc = platform::OsThreadDetach(t->handle);
    if (rc) DWarn("CloseHandle in SysThreadDestroy returns FALSE, LastError = 0x%lx", (unsigned long)rc);
    return false;
  }
  const int32 waitMs = __atomic_load_n(&gDestroyWaitMs, __ATOMIC_RELAXED);
  int rc = platform::OsThreadJoin(t->handle, waitMs);
  if (rc == 0) return true;
  if (rc == ETIMEDOUT) {
    DPrintf("Thread 0x%lx did not end within %d ms: left running",
            (unsigned long)__atomic_load_n(&t->osThreadId, __ATOMIC_ACQUIRE), int(waitMs));
  } else {
    DPrintf("GetExitCodeThread returns FALSE, LastError = 0x%lx", (unsigned long)rc);
    DWarn("Terminate thread failed");
  }
  rc = platform::OsThreadDetach(t->handle);
  if (rc) DWarn("CloseHandle in SysThreadDestroy returns FALSE, LastError = 0x%lx", (unsigned long)rc);
  return false;
}
}  // namespace

ThMutex *ThCreationLock(void) { return gCreateThread; }

int32 ThSetThreadEndWait(int32 ms) { return __atomic_exchange_n(&gDestroyWaitMs, ms, __ATOMIC_RELAXED); }

size_t ThSetThreadStackSize(size_t bytes) {
  return __atomic_exchange_n(&gThreadStackSize, bytes, __ATOMIC_RELAXED);
}

uInt32 ThCurrentOsThreadId(void) { return platform::OsThreadId(); }

void ThInit(void) {
  if (gCreateThread) return;
  memset(static_cast<void *>(gTable), 0, sizeof gTable);
  memset(static_cast<void *>(&gMainRecord), 0, sizeof gMainRecord);
  gMainRecord.tag = kThThreadTag;
  gMainRecord.exitCode = kThStillActive;
  gMainRecord.pendingNice = kThNoPendingNice;
  ThPriorityInit();
  gMainRecord.osThreadId = ThCurrentOsThreadId();
  gMainThreadId = gMainRecord.osThreadId;
  tCurrent = &gMainRecord;
  gMainRecord.handle = platform::OsThreadSelf();
  gMainRecord.joinable = false;
  gMainRecord.index = 0;
  gTable[0] = &gMainRecord;
  if (ThMutexCreate(&gCreateThread, "gCreateThread")) DWarn("could not create the thread creation lock");
}

void ThFinish(void) {
  ThMutexDestroy(gCreateThread);
  gCreateThread = nullptr;
}

MgErr ThThreadCreate(ThThread **out, ThThreadProc procedure, void *argument) {
  ThThread *t = NewRecord(0);
  *out = t;
  if (!t) return kErrMemFull;
  t->procedure = procedure;
  t->argument = argument;
  t->joinable = true;

  ThMutexAcquire(gCreateThread);
  if (!TakeSlot(t)) {
    ThMutexRelease(gCreateThread);
    DPrintf("Thread Array full!!");
    FreeRecord(t);
    *out = nullptr;
    return kErrMemFull;
  }
  const int rc =
      platform::OsThreadStart(ThreadEntry, t, __atomic_load_n(&gThreadStackSize, __ATOMIC_RELAXED), &t->handle);
  if (rc) {
    gTable[t->index] = nullptr;
    ThMutexRelease(gCreateThread);
    FreeRecord(t);
    *out = nullptr;
    return kErrMemFull;
  }
  ThMutexRelease(gCreateThread);
  return kErrNone;
}

int32 ThThreadStart(ThThread *t) {
  tCurrent = t;
  ThMutexAcquire(gCreateThread);
  __atomic_store_n(&t->osThreadId, ThCurrentOsThreadId(), __ATOMIC_RELEASE);
  ThApplyPendingPriority(t);
  ThMutexRelease(gCreateThread);
  FPUReset();
  int32 result = t->procedure ? t->procedure(t->argument) : 0;
  tCurrent = nullptr;
  __atomic_store_n(&t->exitCode, result, __ATOMIC_RELEASE);
  // From here on the record belongs to whoever comes second: a destroyer
  // that gave up waiting leaves it to us.
  if (__atomic_fetch_or(&t->life, kThLifeFinished, __ATOMIC_ACQ_REL) & kThLifeOrphaned) FreeRecord(t);
  return result;
}

MgErr ThAttachCurrentThread(ThThread **out) {
  ThThread *t = NewRecord(1);
  if (!t) {
    *out = nullptr;
    return kErrMemFull;
  }
  t->osThreadId = ThCurrentOsThreadId();
  t->handle = platform::OsThreadSelf();
  ThMutexAcquire(gCreateThread);
  if (!TakeSlot(t)) {
    ThMutexRelease(gCreateThread);
    DPrintf("Thread Array full!!");
    FreeRecord(t);
    *out = nullptr;
    return kErrMemFull;
  }
  ThMutexRelease(gCreateThread);
  tCurrent = t;
  *out = t;
  return kErrNone;
}

void ThThreadDestroy(ThThread *t) {
  if (!t) return;
  if (t->tag != kThThreadTag) {
    DWarn("threadp does not have correct verifier in ThThreadDestroy");
    return;
  }
  if (t->kind == 1) {
    if (t == tCurrent)
      tCurrent = nullptr;
    else
      DPrintf("WARNING: Destroying PseudoThread from another thread");
  }
  ThMutexAcquire(gCreateThread);
  if (t->index >= 0 && t->index < kThMaxThreads && gTable[t->index] == t)
    __atomic_store_n(&gTable[t->index], nullptr, __ATOMIC_RELEASE);
  else
    DWarn("disposing thread out of range");
  ThMutexRelease(gCreateThread);

  const bool ended = t->kind != 0 || SysThreadDestroy(t);
  if (t == &gMainRecord) {
    memset(static_cast<void *>(t), 0, sizeof *t);
    return;
  }
  if (!ended) {
    // The thread goes on and may still touch its record: the last of the
    // two to let go frees it.
    __atomic_store_n(&t->tag, 0u, __ATOMIC_RELEASE);
    if (t == tCurrent) tCurrent = nullptr;
    if (__atomic_fetch_or(&t->life, kThLifeOrphaned, __ATOMIC_ACQ_REL) & kThLifeFinished) FreeRecord(t);
    return;
  }
  FreeRecord(t);
}

ThThread *ThThreadGetCurrent(void) { return ThCurrentRecord(); }

Bool32 ThIsMainThread(void) { return gMainThreadId != 0 && ThCurrentOsThreadId() == gMainThreadId; }

int32 ThThreadGetIndex(ThThread *t) {
  if (!t) t = ThThreadGetCurrent();
  if (!t || __atomic_load_n(&t->tag, __ATOMIC_ACQUIRE) != kThThreadTag) {
    DWarn("bad ThThread in ThThreadGetIndex()");
    return kThMaxThreads;
  }
  return t->index;
}

ThThread *ThThreadSetUserData(ThThread *t, uintptr_t word1, uintptr_t word2) {
  if (!t) return nullptr;
  t->user1 = word1;
  t->user2 = word2;
  return t;
}

uintptr_t ThThreadGetUserData(ThThread *t, uintptr_t *out1) {
  if (!t) {
    if (out1) *out1 = 0;
    return 0;
  }
  if (out1) *out1 = t->user1;
  return t->user2;
}

// Only engine threads have an exit code; the main thread and adopted
// threads count as running while their records exist.
Bool32 ThThreadIsRunning(ThThread *t) {
  if (!t || t->tag != kThThreadTag) return false;
  if (!t->joinable) return true;
  return (__atomic_load_n(&t->life, __ATOMIC_ACQUIRE) & kThLifeFinished) == 0;
}
