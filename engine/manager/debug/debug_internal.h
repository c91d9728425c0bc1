// Shared state of the diagnostics: the settings record with its gates and
// lists, the debug lock, the switches and the files it writes.
#pragma once

#include <mutex>
#include <string>

#include "manager/output/string_output.h"
#include "zr/debug.h"

namespace dbg {
// The message record of one report: the message (a Pascal string of at
// most 255 bytes) with the site texts made on first use.
class Report {
 public:
  Report(const char *file, int32 line, int32 kind) : file_(file), line_(line), kind_(kind) {}
  uInt8 message[256] = {};
  std::string Message() const { return std::string(reinterpret_cast<const char *>(message + 1), message[0]); }
  // "file(line)".
  const std::string &SiteText();
  // "file(line) : Kind: message".
  const std::string &SiteLine();

 private:
  const char *file_;
  int32 line_;
  int32 kind_;
  std::string siteText_;
  std::string siteLine_;
};

const char *KindName(int32 kind);
// The source file's name without its folder.
const char *FileNameOnly(const char *file);

// The debug lock; reports and trace lines are written under it.
std::recursive_mutex &Lock();
bool Debugging();
bool DebugStop();
bool Aborting();
// Marks the process as ending, writes what the log holds and ends it with
// exit code 1 without running any further code of the program.
[[noreturn]] void AbortProcess();
// Whether internal warnings count as DWarns.
int32 InternalKind();
void ReadPromoteInternals();

// The settings record.
bool LogGate(int32 kind, Report *report);
bool DialogGate(int32 kind, Report *report);
void CountLogged(int32 kind);
void NoteShown(const std::string &siteText);
FileSink *LogStream();
void LoadSettings();
void ReleaseSettings();

// The debugger output, with the in-memory copy of every line sent to it.
void CreateDebugOutput();
void DisposeDebugOutput();
void SendToDebugger(const std::string &text);

// Report formats of the application, and the version text of failure
// alerts and log headers: the installed one, else the engine's version.
ConstPStr ReportFormat(int32 index);
const char *VersionText();

// The log file names' common start: application, version and user, cut
// to kMaxLogPrefix bytes.
constexpr size_t kMaxLogPrefix = 248;
std::string LogNamePrefix();
// The folder of the debug logs as system text, with a trailing '/': the
// user's state folder, which the user's runs share, else this run's
// private temporary folder; *shared (when given) tells which.
std::string LogFolderText(bool *shared = nullptr);
// Chooses this run's log among the names no running process writes,
// moving the log of an ended run to its previous name, and holds it until
// ReleaseRunLog; the name as system text, or empty when no log can be kept.
std::string ClaimRunLog();
void ReleaseRunLog();
// The previous log of this run's name (of the first name before a run
// has one), as system text; empty when there is no log folder.
std::string PreviousLogName();
// The failure-log header lines; the description and revision lines only
// when description is given.
void WriteLogHeader(StringOutput *out, const char *description, const char *revision);
// The addresses of trace, one line each, named as lookupKind allows.
void WriteStack(StringOutput *out, const StackTrace &trace, int32 lookupKind);
}  // namespace dbg
