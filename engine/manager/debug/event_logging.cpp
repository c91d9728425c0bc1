// The event-logging entry points. Nothing is logged; the flag word is the
// engine's VI-tracing switch, which the trace tool turns on and off and
// the end of logging clears, each under the logging lock.
#include "zr/event_logging.h"

#include <initializer_list>

#include "zr/memory.h"
#include "zr/thread.h"

namespace {
ThMutex *gEventLoggingMutex = nullptr;
int32 gEventLoggingFlags = 0;
void *gTracingHook = nullptr;

void Clear(int32 *word) {
  if (word) *word = 0;
}
}  // namespace

void EventLoggingGetFlags(int32 *flags, int32 *flags2) {
  Clear(flags);
  Clear(flags2);
}

int32 EventLoggingEnumLogEntry(void *, int32 *out1, int32 *out2, int32 *out3, int32 *out4, int32 *out5,
                               int32 **out6) {
  for (int32 *out : {out1, out2, out3, out4, out5}) Clear(out);
  if (out6) Clear(*out6);
  return 0;
}

void EventLoggingClearLog(void) {}
void EventLoggingLogUserBuffer(void) {}
void EventLoggingLogUserEvent(void) {}
void EventLoggingSetFlags(void) {}

MgErr EventLoggingInit(void) { return ThMutexCreate(&gEventLoggingMutex, "EventLoggingMutex"); }

void EventLoggingFinish(void) {
  ThMutexAcquire(gEventLoggingMutex);
  gEventLoggingFlags = 0;
  ThMutexRelease(gEventLoggingMutex);
  ThMutex *lock = gEventLoggingMutex;
  gEventLoggingMutex = nullptr;
  ThMutexDestroy(lock);
}

void EventLoggingSetVITracing(Bool32 on) {
  ThMutexAcquire(gEventLoggingMutex);
  gEventLoggingFlags = on ? 1 : 0;
  ThMutexRelease(gEventLoggingMutex);
}

Bool32 EventLoggingVITracing(void) {
  ThMutexAcquire(gEventLoggingMutex);
  const Bool32 on = gEventLoggingFlags != 0;
  ThMutexRelease(gEventLoggingMutex);
  return on;
}

void EventLoggingSetHook(void *hook) { gTracingHook = hook; }

void *EventLoggingGetHook(void) { return gTracingHook; }

int32 EventLoggingDSHandleSize(UHandle h) { return DSGetHandleSize(h); }
