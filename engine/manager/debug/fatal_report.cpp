// Fatal reports: an alert, an entry in the failure log with the date, the
// system, the application and a stack trace, then the end of the process.
#include <cstring>
#include <string>

#include "manager/debug/debug_internal.h"
#include "platform/process/debugger.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {
const char kBuiltInMgErr[] =
    "Error #%ld: %s \"%s\" line %ld\n\nFor assistance in resolving this problem, please record the preceding "
    "information.";
const char kBuiltInAssert[] =
    "Failure %s: \"%s\" line %ld\n\nFor assistance in resolving this problem, please record the preceding "
    "information.";

// Appends the entry to "Zorrel_Failure_Log.txt" in the folder of the logs,
// where the entries of earlier runs are kept.
void WriteFailureLog(ConstPStr alert, const char *revision, const StackTrace &trace) {
  const std::string folder = dbg::LogFolderText();
  OutputFileNameBase *name =
      folder.empty() ? NewOutFileName(kOutFileTempFolder, "Zorrel_Failure_Log", true)
                     : NewOutFileName(kOutFileAsGiven, (folder + "Zorrel_Failure_Log.txt").c_str(), false);
  if (!name) return;
  FileSink *log = NewFileSink(*name);
  delete name;
  if (!log) return;
  log->Open(2);
  const std::string description(reinterpret_cast<const char *>(alert + 1), alert[0]);
  log->Printf("\n\n");
  dbg::WriteLogHeader(log, description.c_str(), revision);
  dbg::WriteStack(log, trace, kSymbolsFull);
  delete log;
}

// Kept out of line so that the stack starts at the caller of the report:
// the capture, this function and the report are left out.
__attribute__((noinline)) void FatalReport(ConstPStr alert, const char *revision) {
  StackTrace trace;
  trace.Capture(3);
  WAlert(alert);
  WriteFailureLog(alert, revision, trace);
}

void ReportMemoryFailureFirst() {
  if (MemFullGet(nullptr)) MemFullReport(0, 7);
}

int32 EndOrStop() {
  if (!dbg::DebugStop()) dbg::AbortProcess();
  StopHere(nullptr);
  return 0;
}
}  // namespace

__attribute__((noinline)) int32 DBMgErr(const char *file, int32 line, MgErr error, const char *text,
                                        const char *revision) {
  if (error == kErrNone) return 0;
  ReportMemoryFailureFirst();
  uInt8 alert[256];
  if (ConstPStr format = dbg::ReportFormat(0))
    PPrintfp(alert, format, long(error), text ? text : "", dbg::FileNameOnly(file), long(line), dbg::VersionText());
  else
    PPrintf(alert, kBuiltInMgErr, long(error), text ? text : "", dbg::FileNameOnly(file), long(line));
  FatalReport(alert, revision);
  EndOrStop();
  return 1;
}

__attribute__((noinline)) int32 DBAssert(const char *file, int32 line, const char *text, const char *revision) {
  ReportMemoryFailureFirst();
  uInt8 alert[256];
  if (ConstPStr format = dbg::ReportFormat(1))
    PPrintfp(alert, format, text ? text : "", dbg::FileNameOnly(file), long(line), dbg::VersionText());
  else
    PPrintf(alert, kBuiltInAssert, text ? text : "", dbg::FileNameOnly(file), long(line));
  FatalReport(alert, revision);
  return EndOrStop();
}

int32 DBAssertHere(const char *file, int32 line, const char *text) { return DBAssert(file, line, text, ""); }

int32 StopHere(const char *text) {
  platform::BreakIntoDebugger();
  DPrintf("StopHere: %s", text ? text : "");
  return 0;
}
