// The trace tool's switches. An outside tracing tool hands the engine a
// hook to turn VI tracing on and null to turn it off; the tracing
// configuration comes from "EventLogging.EnableVITracing" when the key is
// set, else from the tool itself. The trace buffer collects what tracing
// records; the list of traced data spaces has its own lock.
#include "app/shell/trace_tool.h"

#include "zr/config.h"
#include "zr/event_logging.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
struct TraceTool {
  int32 configuration = 0;  // what enabling makes current
  int32 current = 0;        // the configuration of the tracing under way
  Bool32 fromFile = 0;
  Bool32 detailed = 0;
  UHandle buffer = nullptr;  // grows in steps of 10000 bytes
  int32 bufferUsed = 0;
  ThMutex *bufferLock = nullptr;
  ThMutex *dataSpaceListLock = nullptr;
};
TraceTool gTrace;

void EmptyBuffer() {
  ThMutexAcquire(gTrace.bufferLock);
  gTrace.bufferUsed = 0;
  ThMutexRelease(gTrace.bufferLock);
}
}  // namespace

intptr_t TraceToolEnableLogging(void *hook) {
  const bool tracing = EventLoggingVITracing() != 0;
  intptr_t answer;
  if (hook && !tracing) {
    EventLoggingSetVITracing(1);
    gTrace.current = gTrace.configuration;
    answer = gTrace.current;
  } else if (!hook && tracing) {
    gTrace.detailed = 0;
    if (gTrace.current) {
      gTrace.current = 0;
      EmptyBuffer();
    }
    EventLoggingSetVITracing(0);
    answer = 0;
  } else {
    answer = reinterpret_cast<intptr_t>(EventLoggingGetHook());
  }
  EventLoggingSetHook(hook);
  return answer;
}

int32 TraceToolEnableDetailedLogging(int32 flag) {
  gTrace.detailed = flag ? 1 : 0;
  return gTrace.detailed;
}

int32 TraceToolConfigure(int32 configuration) {
  if (!gTrace.fromFile) gTrace.configuration = configuration;
  return gTrace.fromFile;
}

MgErr TraceToolInit(void) {
  if (MgErr err = ThMutexCreate(&gTrace.dataSpaceListLock, "TraceToolDataSpaceListMutex")) return err;
  if (MgErr err = ThMutexCreate(&gTrace.bufferLock, "TraceToolBufferMutex")) return err;
  Bool32 enabled = 0;
  // A key that is set counts, even when its value does not read as a
  // boolean (tracing stays off then).
  gTrace.fromFile = CfgGetDefaultC(kCfgBool, "EventLogging.EnableVITracing", &enabled) != kErrCfgMissing;
  gTrace.configuration = gTrace.fromFile ? enabled : 0;
  return EventLoggingInit();
}

void TraceToolFinish(void) {
  ThMutexAcquire(gTrace.bufferLock);
  DSDisposeHandle(gTrace.buffer);
  gTrace.buffer = nullptr;
  gTrace.bufferUsed = 0;
  ThMutexRelease(gTrace.bufferLock);
  EventLoggingFinish();
  EventLoggingSetHook(nullptr);
  (void)ThMutexDestroy(gTrace.bufferLock);
  (void)ThMutexDestroy(gTrace.dataSpaceListLock);
  gTrace = TraceTool();
}

TraceToolState TraceToolSnapshot(void) {
  return {EventLoggingGetHook(), gTrace.configuration, gTrace.current, gTrace.fromFile, gTrace.detailed};
}
