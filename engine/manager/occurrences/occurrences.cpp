// Start-up and shutdown of the occurrence manager, and the look-ups its
// files share.
#include <cstring>

#include "manager/occurrences/occurrence_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/memory.h"

// Brings the shared occurrence state up and down, and turns cookies into record pointers.
// OccurInit builds the mutexes, jars and queue, then publishes them by storing gOcc.up with
// release order; the start-up and shutdown calls load it with acquire order before they touch the
// rest. The timer starts last and is stopped first, and the parts are freed only once up is 0.
OccManager gOcc;

// Returns null for a cookie the jar does not know. WithdrawOnOccur looks up and uses the record
// under occMutex.
OccRecord *OccFind(Occurrence occ) {
  void *p = nullptr;
  return MCGetCookieInfo(gOcc.occJar, occ, &p) == kErrNone ? static_cast<OccRecord *>(p) : nullptr;
}

OccHdlrRecord *OccFindHdlr(OccurHdlr h) {
  void *p = nullptr;
  return MCGetCookieInfo(gOcc.hdlrJar, h, &p) == kErrNone ? static_cast<OccHdlrRecord *>(p) : nullptr;
}

namespace {
// Also runs after a start-up that failed halfway, so some parts may never have been made. The
// pointers are nulled so that none is left dangling.
void DisposeParts() {
  ThMutexDestroy(gOcc.occMutex);
  ThMutexDestroy(gOcc.timerMutex);
  ThMutexDestroy(gOcc.timeoutMutex);
  MCDisposeJar(gOcc.occJar);
  MCDisposeJar(gOcc.hdlrJar);
  if (gOcc.queue) AZDisposePtr(reinterpret_cast<UPtr>(gOcc.queue));
  OccHeapFree(&gOcc.timed);
  OccHeapFree(&gOcc.timeouts);
  gOcc.occMutex = gOcc.timerMutex = gOcc.timeoutMutex = nullptr;
  gOcc.occJar = gOcc.hdlrJar = nullptr;
  gOcc.queue = nullptr;
}

// A key that cannot be read counts as false.
bool ReadBool(const char *key) {
  int32 value = 0;
  return CfgGetDefaultC(kCfgBool, key, &value) == kErrNone && value != 0;
}

// Disposes every live cookie of the jar through dispose, after logging
// how many there were.
void DisposeLeftovers(CookieJar jar, const char *message, MgErr (*dispose)(uInt32)) {
  int32 count = 0;
  (void)MCJarSize(jar, &count);
  if (count == 0) return;
  DPrintf(message, long(count));
  UHandle list = nullptr;
  if (MCGetCookieList(jar, &list) != kErrNone) return;
  // The list starts with its count, then the cookies: {2, a, b} disposes a and b.
  const int32 *words = reinterpret_cast<const int32 *>(*list);
  for (int32 i = 0; i < words[0]; ++i) dispose(uInt32(words[1 + i]));
  AZDisposeHandle(list);
}
}  // namespace

MgErr OccurInit(void) {
  if (__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrNone;
  // Failures are gathered instead of returned at once, so that one DisposeParts call cleans up
  // whatever was made.
  bool failed = ThMutexCreate(&gOcc.occMutex, "OccMutex") != kErrNone;
  failed |= ThMutexCreate(&gOcc.timerMutex, "TimerOccMutex") != kErrNone;
  failed |= ThMutexCreate(&gOcc.timeoutMutex, "gTimedHdlrMutex") != kErrNone;
  gOcc.occJar = MCNewBigJar(sizeof(OccRecord *));
  gOcc.hdlrJar = MCNewBigJar(sizeof(OccHdlrRecord *));
  gOcc.queue = reinterpret_cast<OccQueue *>(AZNewPClr(sizeof(OccQueue)));
  failed |= !gOcc.occJar || !gOcc.hdlrJar || !gOcc.queue;

  std::memset(gOcc.pending, 0, sizeof gOcc.pending);
  std::memset(gOcc.wakers, 0, sizeof gOcc.wakers);
  for (int32 i = 0; i < kThMaxThreads; ++i) gOcc.threadMap[i] = i;
  if (failed) {
    DisposeParts();
    return kErrMemFull;
  }
  gOcc.hardWaitVeryHigh = ReadBool("HardWaitVeryHigh");
  // The very-high setting implies this one, and the second key is then not read.
  gOcc.hardWaitTimeCritical = gOcc.hardWaitVeryHigh || ReadBool("HardWaitTimeCritical");
  // Whoever reads 1 with acquire order also sees the fields written above.
  __atomic_store_n(&gOcc.up, 1, __ATOMIC_RELEASE);
  if (OccTimerStart() != kErrNone) {
    __atomic_store_n(&gOcc.up, 0, __ATOMIC_RELEASE);
    DisposeParts();
    return kErrMemFull;
  }
  return kErrNone;
}

void OccurAskTimerToStop(void) {
  if (__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) OccTimerAskToStop();
}

void EndOccurrences(void) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return;
  // The timer goes first, so that nothing fires while the records go.
  const bool timerStopped = OccTimerStop();
  DisposeLeftovers(gOcc.occJar, "EndOccurrences: %ld leftover occurrences", DeallocOccur);
  DisposeLeftovers(gOcc.hdlrJar, "EndOccurrences: %ld leftover occurrence handlers", DeallocOccurHdlr);
  __atomic_store_n(&gOcc.up, 0, __ATOMIC_RELEASE);
  // A timer thread that is still inside a callback keeps what it uses.
  if (timerStopped) DisposeParts();
}
