// Debug-message sites. Every source file reports through DPrintf (trace),
// DWarn (warning) and DAbort (fatal: ends the process with exit code 1).
#pragma once

#include "zr/types.h"

enum DbgKind : int32 {
  kDbgPrintf = 0,
  kDbgInternal = 1,
  kDbgWarn = 2,
  kDbgAbort = 3,
};

class DbgMsg {
 public:
  DbgMsg(const char *file, int32 line, const char *revision, int32 kind);
  // Formats and emits the report. A DAbort does not return.
  void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));

 private:
  const char *file_;
  int32 line_;
  const char *revision_;
  int32 kind_;
};

#define DPrintf(...) DbgMsg(__FILE__, __LINE__, "", kDbgPrintf).Printf(__VA_ARGS__)
#define DWarn(...) DbgMsg(__FILE__, __LINE__, "", kDbgWarn).Printf(__VA_ARGS__)
#define DInternalWarn(...) DbgMsg(__FILE__, __LINE__, "", kDbgInternal).Printf(__VA_ARGS__)
#define DAbort(...) DbgMsg(__FILE__, __LINE__, "", kDbgAbort).Printf(__VA_ARGS__)

// Start and finish of the debug output (manager start-up and shutdown).
MgErr DbgInit(void);
void DbgFinish(void);
void DbgReleaseSettings(void);
