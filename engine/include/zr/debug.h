// Debug-message sites. Every source file reports through DPrintf (trace),
// DWarn (warning) and DAbort (fatal: ends the process with exit code 1).
#pragma once

#include "zr/files.h"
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

// Start-up: reads `debugging` and `promoteDWarnInternals`, moves the
// previous run's log aside and opens this run's, reads the skip lists and
// limits. Shutdown: DbgFinish, then DbgReleaseSettings closes the log.
[[nodiscard]] MgErr DbgInit(void);
void DbgFinish(void);
void DbgReleaseSettings(void);

// The four report switches the application reads at its start.
struct DbgFlags {
  bool dWarnDialog = false;
  bool dWarnDialogMultiples = false;
  bool dWarnLogging = true;
  bool dPrintfLogging = false;
};
void DbgSetFlags(const DbgFlags &flags);
DbgFlags DbgGetFlags(void);
// With the debug-stop flag, fatal reports stop in the debugger (when one is
// attached) instead of ending the process.
void DbgSetDebugStop(bool on);
// The report formats (a string list of four Pascal strings: DBMgErr,
// DBAssert, DWarn alert, DAbort alert) and the version text of failure
// alerts; both are the application's.
void DbgSetMessages(UHandle messages);
void DbgDisposeMessages(void);
void DbgSetVersionText(const char *version);

// A trace line for the debugger output and the in-memory log only; the
// running count of such lines (0 when nothing was written).
ZR_EXPORT int32 DBPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Fatal reports: an alert, an entry in the failure log, then the end of
// the process with exit code 1 (unless the debug-stop flag is set).
// DBMgErr returns 0 at once for error 0, else 1; DBAssert returns 0.
ZR_EXPORT int32 DBMgErr(const char *file, int32 line, MgErr error, const char *text, const char *revision);
ZR_EXPORT int32 DBAssert(const char *file, int32 line, const char *text, const char *revision);
ZR_EXPORT int32 DBAssertHere(const char *file, int32 line, const char *text);
// Stops in the debugger when one is attached, then traces "StopHere".
ZR_EXPORT int32 StopHere(const char *text);
// The previous run's log file.
ZR_EXPORT [[nodiscard]] MgErr GetLogFilePath(Path path);
// Creates (or empties) the named file in the application's folder.
[[nodiscard]] MgErr DbgCreateAppFile(const char *name, File *file);

// Development assertions: a trace line "DevAssert ..." naming the place.
class DevAssert {
 public:
  DevAssert(const char *file, const char *revision, int32 line, int32 kind);
  int32 Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));

 private:
  const char *file_;
  int32 line_;
};
