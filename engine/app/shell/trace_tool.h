// The switches with which an outside tracing tool turns the tracing of VI
// execution on and off, and the start and end of tracing with the engine.
#pragma once

#include <cstdint>

#include "zr/types.h"

// With a hook while tracing is off: tracing goes on, the hook is kept and
// the tracing configuration becomes the current one, which is answered.
// With null while tracing is on: detailed tracing goes off, a current
// configuration is cleared together with the trace buffer, tracing goes
// off and 0 is answered. Otherwise the hook that was active is answered.
// Either way the given hook (or null) becomes the active one.
ZR_EXPORT intptr_t TraceToolEnableLogging(void *hook);
// Sets detailed tracing on (any non-zero flag) or off: 1 or 0.
ZR_EXPORT int32 TraceToolEnableDetailedLogging(int32 flag);
// Sets the tracing configuration unless "EventLogging.EnableVITracing"
// gave it: answers whether it came from the configuration file.
ZR_EXPORT int32 TraceToolConfigure(int32 configuration);

// Start-up: the traced data-space list's lock, the tracing configuration
// from "EventLogging.EnableVITracing" (0 when the key is missing), and
// event logging. 0, or the error of making a lock.
[[nodiscard]] MgErr TraceToolInit(void);
// Shutdown: the trace buffer freed, event logging ended, the locks gone.
void TraceToolFinish(void);

// What the trace tool holds, for the tests.
struct TraceToolState {
  void *hook;
  int32 configuration;
  int32 current;
  Bool32 fromFile;
  Bool32 detailed;
};
TraceToolState TraceToolSnapshot(void);
