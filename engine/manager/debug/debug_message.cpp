// Debug-message sites: formatting a report and sending it to the log file,
// the debugger output and an alert; a DAbort then ends the process.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "manager/debug/debug_internal.h"
#include "platform/process/debugger.h"
#include "platform/process/process.h"
#include "zr/config.h"
#include "zr/events.h"
#include "zr/printf.h"

namespace dbg {
namespace {
std::atomic<bool> gAborting{false};
std::atomic<bool> gDebugStop{false};
// -1 until start-up has read `promoteDWarnInternals`, then 0 or 1.
std::atomic<int32> gPromoteInternals{-1};
thread_local bool tEmitting = false;

const char kBuiltInAlert[] =
    "Internal Error %s: \"%s\", line %ld\nFor assistance in resolving this problem, please exit and relaunch "
    "Keplo Brakon ZEK.";
}  // namespace

const std::string &Report::SiteText() {
  if (siteText_.empty()) {
    std::vector<char> text(strlen(file_ ? file_ : "") + 16);
    const int32 n = SNPrintf(text.data(), int32(text.size()), "%s(%d)", file_ ? file_ : "", int(line_));
    siteText_.assign(text.data(), size_t(n));
  }
  return siteText_;
}

const std::string &Report::SiteLine() {
  if (siteLine_.empty()) siteLine_ = SiteText() + " : " + KindName(kind_) + ": " + Message();
  return siteLine_;
}

const char *KindName(int32 kind) {
  switch (kind) {
    case kDbgPrintf: return "DPrintf";
    case kDbgWarn: return "DWarn";
    case kDbgAbort: return "DAbort";
    default: return "Unknown";
  }
}

const char *FileNameOnly(const char *file) {
  if (!file) return "";
  const char *slash = strrchr(file, '/');
  return slash ? slash + 1 : file;
}

std::recursive_mutex &Lock() {
  static std::recursive_mutex lock;
  return lock;
}

bool DebugStop() { return gDebugStop; }
bool Aborting() { return gAborting; }

void AbortProcess() {
  gAborting = true;
  if (FileSink *log = LogStream()) log->Flush();
  platform::ExitProcessNow(1);
}

void ReadPromoteInternals() {
  int32 promote = 0;
  gPromoteInternals = CfgGetDefaultC(kCfgBool, "promoteDWarnInternals", &promote) == kErrNone ? promote != 0 : -1;
}

int32 InternalKind() {
  const int32 promote = gPromoteInternals;
  const bool asWarning = promote < 0 ? gDebugStop.load() : promote != 0;
  return asWarning ? kDbgWarn : kDbgPrintf;
}
}  // namespace dbg

void DbgSetDebugStop(bool on) { dbg::gDebugStop = on; }

DbgMsg::DbgMsg(const char *file, int32 line, const char *revision, int32 kind)
    : file_(file), line_(line), revision_(revision), kind_(kind == kDbgInternal ? dbg::InternalKind() : kind) {}

// Kept out of line so that the stack written to the log starts at the
// reporting site: the capture, this function and Printf are left out. The
// functions are named, so that the log shows where a warning came from.
__attribute__((noinline)) static void WriteSiteStack(FileSink *log) {
  StackTrace trace;
  trace.Capture(3);
  dbg::WriteStack(log, trace, kSymbolsFull);
}

__attribute__((noinline)) void DbgMsg::Printf(const char *format, ...) {
  const bool debugging = dbg::Debugging();
  if (!debugging && !dbg::LogGate(kind_, nullptr) && !dbg::DialogGate(kind_, nullptr)) return;
  dbg::Report report(file_, line_, kind_);
  va_list args;
  va_start(args, format);
  PPrintfv(report.message, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  if (dbg::tEmitting) return;
  std::lock_guard<std::recursive_mutex> hold(dbg::Lock());
  dbg::tEmitting = true;

  if (dbg::LogGate(kind_, &report)) {
    if (FileSink *log = dbg::LogStream()) {
      if (kind_ == kDbgPrintf || kind_ == kDbgInternal) {
        log->Printf("%s\n", report.Message().c_str());
      } else {
        log->Printf("\n%s\n%s\n", report.SiteLine().c_str(), revision_ ? revision_ : "");
        WriteSiteStack(log);
      }
      dbg::CountLogged(kind_);
      log->Flush();
    }
  }

  // A fatal report always reaches the debugger output: it is the last word
  // of a process about to end.
  if (debugging || kind_ == kDbgAbort) dbg::SendToDebugger(kind_ == kDbgPrintf ? report.Message() : report.SiteLine());

  if (dbg::DialogGate(kind_, &report)) {
    ConstPStr alertFormat = dbg::ReportFormat(kind_ == kDbgAbort ? 3 : 2);
    uInt8 alert[256];
    if (alertFormat)
      PPrintfp(alert, alertFormat, "", dbg::FileNameOnly(file_), long(line_));
    else
      PPrintf(alert, dbg::kBuiltInAlert, "", dbg::FileNameOnly(file_), long(line_));
    WAlert(alert);
    if (kind_ >= kDbgWarn && dbg::DebugStop()) platform::BreakIntoDebugger();
    if (kind_ == kDbgWarn) dbg::NoteShown(report.SiteText());
  }

  if (kind_ == kDbgAbort && !dbg::DebugStop()) dbg::AbortProcess();
  dbg::tEmitting = false;
}
