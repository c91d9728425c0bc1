// The diagnostics settings: the four report switches, this run's log file,
// the skip lists, the list of warnings already shown and the limits on how
// many lines are logged.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "manager/debug/debug_internal.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace dbg {
namespace {
using TextList = std::vector<std::string>;

// Constant-initialised, so that reports made before start-up find the
// defaults.
std::atomic<bool> gDWarnDialog{false};
std::atomic<bool> gDWarnDialogMultiples{false};
std::atomic<bool> gDWarnLogging{true};
std::atomic<bool> gDPrintfLogging{false};
FileSink *gLog = nullptr;
TextList *gDialogSkip = nullptr;
TextList *gShown = nullptr;
TextList *gLogSkip = nullptr;
std::atomic<int32> gDWarnsLogged{0};
std::atomic<int32> gDPrintfsLogged{0};
std::atomic<int32> gMaxDWarns{100};
std::atomic<int32> gMaxDPrintfs{10000};

// Whether any entry occurs in the site line, without regard to case.
bool AnyOccurs(const TextList *list, Report *report) {
  if (!list || !report) return false;
  uInt8 line[256];
  BytesToPStr(report->SiteLine().data(), report->SiteLine().size(), line);
  for (const std::string &entry : *list) {
    uInt8 pattern[256];
    BytesToPStr(entry.data(), entry.size(), pattern);
    if (PStrCaseFind(line, 0, pattern) >= 0) return true;
  }
  return false;
}

// A string-list key as a list; NULL when the key is missing or unreadable.
TextList *ReadList(const char *key) {
  TextList items;
  return CfgGetStringListC(key, &items) == kErrNone ? new TextList(std::move(items)) : nullptr;
}

void ReadLimit(const char *key, std::atomic<int32> *limit) {
  int32 value = limit->load();
  if (CfgGetDefaultC(kCfgInt, key, &value) == kErrNone) limit->store(value);
}
}  // namespace

bool LogGate(int32 kind, Report *report) {
  switch (kind) {
    case kDbgAbort: break;
    case kDbgWarn:
      if (!gDWarnLogging || gDWarnsLogged >= gMaxDWarns) return false;
      break;
    case kDbgPrintf:
      if (!gDPrintfLogging || gDPrintfsLogged >= gMaxDPrintfs) return false;
      break;
    default: return false;
  }
  return !AnyOccurs(gLogSkip, report);
}

bool DialogGate(int32 kind, Report *report) {
  if (kind != kDbgAbort && !(kind == kDbgWarn && gDWarnDialog)) return false;
  if (!report) return true;
  if (AnyOccurs(gDialogSkip, report)) return false;
  return kind == kDbgAbort || gDWarnDialogMultiples || !AnyOccurs(gShown, report);
}

void CountLogged(int32 kind) {
  if (kind == kDbgPrintf || kind == kDbgInternal)
    ++gDPrintfsLogged;
  else
    ++gDWarnsLogged;
}

void NoteShown(const std::string &siteText) {
  if (!gShown) return;
  for (const std::string &entry : *gShown)
    if (entry == siteText) return;
  gShown->push_back(siteText);
}

FileSink *LogStream() { return gLog; }

// Starts this run's log with the header lines, then reads the lists and
// limits.
void LoadSettings() {
  ReleaseSettings();
  const std::string current = ClaimRunLog();
  if (!current.empty()) {
    if (OutputFileNameBase *name = NewOutFileName(kOutFileAsGiven, current.c_str(), false)) {
      gLog = NewFileSink(*name);
      delete name;
      if (gLog) {
        gLog->Open(0);
        if (gLog->IsOpen()) {
          WriteLogHeader(gLog, nullptr, nullptr);
          gLog->Printf("\n\n");
          gLog->Flush();
        }
      }
    }
  }
  gDialogSkip = ReadList("DebugDlgSkipList");
  gLogSkip = ReadList("DebugLogSkipList");
  gShown = new TextList;
  // A new log starts its counts afresh.
  gDWarnsLogged = 0;
  gDPrintfsLogged = 0;
  ReadLimit("MaxDWarnsLogged", &gMaxDWarns);
  ReadLimit("MaxDPrintfsLogged", &gMaxDPrintfs);
}

void ReleaseSettings() {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  delete gLog;
  gLog = nullptr;
  ReleaseRunLog();
  delete gDialogSkip;
  delete gLogSkip;
  delete gShown;
  gDialogSkip = gLogSkip = gShown = nullptr;
}
}  // namespace dbg

void DbgSetFlags(const DbgFlags &flags) {
  dbg::gDWarnDialog = flags.dWarnDialog;
  dbg::gDWarnDialogMultiples = flags.dWarnDialogMultiples;
  dbg::gDWarnLogging = flags.dWarnLogging;
  dbg::gDPrintfLogging = flags.dPrintfLogging;
}

DbgFlags DbgGetFlags(void) {
  DbgFlags flags;
  flags.dWarnDialog = dbg::gDWarnDialog;
  flags.dWarnDialogMultiples = dbg::gDWarnDialogMultiples;
  flags.dWarnLogging = dbg::gDWarnLogging;
  flags.dPrintfLogging = dbg::gDPrintfLogging;
  return flags;
}

void DbgReleaseSettings(void) { dbg::ReleaseSettings(); }
