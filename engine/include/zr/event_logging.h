// Event logging of the execution trace tool. This engine keeps no event
// log: the entry points exist for compiled code and report nothing.
#pragma once

#include "zr/types.h"

// Stores 0 in both flag words (NULL pointers are skipped).
ZR_EXPORT void EventLoggingGetFlags(int32 *flags, int32 *flags2);
// Stores 0 through each non-NULL out-pointer; the last one points to a
// pointer whose target word is cleared. Returns 0.
ZR_EXPORT int32 EventLoggingEnumLogEntry(void *ignored, int32 *out1, int32 *out2, int32 *out3, int32 *out4,
                                         int32 *out5, int32 **out6);
ZR_EXPORT void EventLoggingClearLog(void);
ZR_EXPORT void EventLoggingLogUserBuffer(void);
ZR_EXPORT void EventLoggingLogUserEvent(void);
ZR_EXPORT void EventLoggingSetFlags(void);
// Start and end of event logging (the trace tool's start and end).
ZR_EXPORT [[nodiscard]] MgErr EventLoggingInit(void);
ZR_EXPORT void EventLoggingFinish(void);
// The engine's VI-tracing flag, switched by the trace tool under the
// logging lock.
void EventLoggingSetVITracing(Bool32 on);
Bool32 EventLoggingVITracing(void);
// Remembers the execution tracing hook.
ZR_EXPORT void EventLoggingSetHook(void *hook);
void *EventLoggingGetHook(void);
// The size of a DS handle, for the data-space statistics.
int32 EventLoggingDSHandleSize(UHandle h);
