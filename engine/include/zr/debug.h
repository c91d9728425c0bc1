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

// A report site. An internal warning counts as a DWarn when the
// configuration promotes internal warnings and as a DPrintf otherwise.
class DbgMsg {
 public:
  DbgMsg(const char *file, int32 line, const char *revision, int32 kind);
  // Formats the message (255 bytes at most) and sends it to the log file,
  // the debugger output and an alert as the settings allow. A DAbort ends
  // the process unless the debug-stop flag is set.
  void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
  int32 Kind() const { return kind_; }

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

// Stack traces: up to 15 return addresses of the calling thread, newest
// first.
struct StackEntry {
  uInt32 address;
  char text[50];  // "module function", cut to fit
  uInt32 offset;  // from the function's start, or from the module's base
};

// How addresses are named: the debug log names modules only; the failure
// log names functions too.
enum : int32 {
  kSymbolsModulesOnly = 1,
  kSymbolsEngineModule = 2,
  kSymbolsFull = 3,
};

class StackAddressList {
 public:
  StackAddressList(const void *const *addresses, int32 count, int32 capacity);
  virtual ~StackAddressList();
  virtual void SetLookupKind(int32 kind);
  // Every address named, in order.
  virtual int32 Resolve(StackEntry *entries, int32 room);
  virtual void ResolveOne(const void *address, StackEntry *entry);
  int32 Count() const { return count_; }

 private:
  int32 count_;
  int32 capacity_;
  const void *const *addresses_;
  int32 lookupKind_ = kSymbolsFull;
};

class StackTrace {
 public:
  static constexpr int32 kMaxAddresses = 15;
  explicit StackTrace(int32 capacity = kMaxAddresses);
  virtual ~StackTrace();
  // Records the return addresses of the calling thread, leaving out the
  // newest skip frames (the capture itself counts as one).
  virtual int32 Capture(int32 skip);
  // Records first (unless skipped), then walks the frame chain that starts
  // at frame; the walk stops at the first frame outside the thread's stack.
  virtual int32 CaptureFrom(const void *frame, const void *first, int32 skip);
  virtual StackAddressList MakeAddressList() const;
  virtual const void *const *Buffer() const { return addresses_; }
  virtual int32 Capacity() const { return capacity_; }
  int32 Count() const { return count_; }

 private:
  const void *addresses_[kMaxAddresses] = {};
  int32 count_ = 0;
  int32 capacity_;
};

// Names one address as "module function" in buffer (cut to length - 1
// bytes and NUL-ended); *offset receives the distance from the function's
// start (or, when no function is named, from the module's base).
void SymbolLookup(int32 kind, const void *address, char *buffer, int32 length, uInt32 *offset);

// Start and finish of the debug output (manager start-up and shutdown).
MgErr DbgInit(void);
void DbgFinish(void);
void DbgReleaseSettings(void);
