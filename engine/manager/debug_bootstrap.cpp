// Debug-message sites until the diagnostics layer with its log files lands:
// DWarn and DAbort always reach the debug output, DPrintf only when trace
// output is switched on; DAbort then ends the process with exit code 1.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/debug_output.h"
#include "zr/config.h"
#include "zr/debug.h"

namespace {
const char *KindName(int32 kind) {
  switch (kind) {
    case kDbgPrintf: return "DPrintf";
    case kDbgWarn: return "DWarn";
    case kDbgAbort: return "DAbort";
    default: return "Unknown";
  }
}
}  // namespace

DbgMsg::DbgMsg(const char *file, int32 line, const char *revision, int32 kind)
    : file_(file), line_(line), revision_(revision), kind_(kind == kDbgInternal ? kDbgWarn : kind) {}

void DbgMsg::Printf(const char *format, ...) {
  if (kind_ == kDbgPrintf && !platform::DebugOutputVerbose()) return;
  char message[256];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char line[512];
  if (kind_ == kDbgPrintf)
    snprintf(line, sizeof line, "%s", message);
  else
    snprintf(line, sizeof line, "%s(%d) : %s: %s", file_, int(line_), KindName(kind_), message);
  platform::DebugOutputLine(line);
  if (kind_ == kDbgAbort) exit(1);
}

// Trace lines are written when either configuration key `debugging` or
// `DPrintfLogging` is true.
MgErr DbgInit(void) {
  int32 debugging = 0, printfLogging = 0;
  (void)CfgGetDefaultC(kCfgBool, "debugging", &debugging);
  (void)CfgGetDefaultC(kCfgBool, "DPrintfLogging", &printfLogging);
  platform::DebugOutputSetVerbose(debugging || printfLogging);
  return kErrNone;
}
void DbgFinish(void) {}
void DbgReleaseSettings(void) {}
