// The debugger output of the diagnostics: trace lines (DBPrintf,
// development assertions) and the in-memory copy of every line sent to
// the debugger; the report formats the application installs.
#include <atomic>
#include <cstring>
#include <string>

#include "manager/debug/debug_internal.h"
#include "platform/process/debug_output.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace dbg {
namespace {
// Passes diagnostic lines to the platform's debug output and keeps a copy of them in memory.
// Finished reports come in through SendToDebugger, while DBPrintf formats its own text and
// DevAssert::Printf goes through DBPrintf; both routes advance one shared line counter. The
// in-memory copy exists only between DbgInit and DbgFinish, so its users test for null. Installed
// report formats and version text are kept here as well.
constexpr size_t kMaxScreenText = 4096;
LStrOutput *gDebugOutput = nullptr;
std::atomic<int32> gDebuggerLines{0};
thread_local bool tInDBPrintf = false;
UHandle gMessages = nullptr;
char gVersionText[64] = "";

void DumpToScreen(const std::string &text) {
  // Text of exactly 4096 bytes still goes out; from 4097 on the notice replaces it, though the
  // in-memory copy has already been given the full text.
  if (text.size() > kMaxScreenText)
    platform::DebugOutputLine(
        "***\n***\n***\nError in _DumpToScreen.  debug message too long - unable to print\n***\n***\n");
  else
    platform::DebugOutputLine(text.c_str());
}

void AppendToMemory(const std::string &text) {
  if (gDebugOutput) gDebugOutput->Printf("%s\n", text.c_str());
}
}  // namespace

bool Debugging() { return platform::DebugOutputVerbose(); }

void CreateDebugOutput() {
  DisposeDebugOutput();
  try {
    gDebugOutput = new LStrOutput;
    gDebugOutput->SetEnabled(true);
  } catch (...) {
    // Start-up goes on without the in-memory copy when it cannot be made.
    gDebugOutput = nullptr;
  }
}

void DisposeDebugOutput() {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  delete gDebugOutput;
  gDebugOutput = nullptr;
}

void SendToDebugger(const std::string &text) {
  AppendToMemory(text);
  DumpToScreen(text);
  ++gDebuggerLines;
}

ConstPStr ReportFormat(int32 index) {
  if (!gMessages || index < 0) return nullptr;
  const int32 size = AZGetHandleSize(gMessages);
  if (size < 4) return nullptr;
  const int32 count = *reinterpret_cast<const int32 *>(*gMessages);
  if (index >= count) return nullptr;
  int32 at = 4;
  // With strings "ab" and "c", index 1 moves from offset 4 to 4 + 1 + 2 = 7.
  for (int32 i = 0; i < index && at < size; ++i) at += 1 + (*gMessages)[at];
  // The string must end within the handle, so a damaged count or length gives nullptr. The result
  // points into the handle's own block and must not outlive the installed messages.
  return at < size && at + 1 + (*gMessages)[at] <= size ? *gMessages + at : nullptr;
}

// Until the application installs its version text, the engine's version,
// which the log names carry too.
const char *VersionText() {
  if (gVersionText[0]) return gVersionText;
  const AppGlobals *globals = TheAppGlobals();
  return globals ? globals->version : "";
}
}  // namespace dbg

// Takes ownership of the handle; the one installed before is disposed first.
void DbgSetMessages(UHandle messages) {
  DbgDisposeMessages();
  dbg::gMessages = messages;
}

void DbgDisposeMessages(void) {
  if (dbg::gMessages) AZDisposeHandle(dbg::gMessages);
  dbg::gMessages = nullptr;
}

void DbgSetVersionText(const char *version) {
  // Keeps at most 63 bytes; null or empty text brings back the engine's version.
  const size_t n = version ? strnlen(version, sizeof dbg::gVersionText - 1) : 0;
  if (n) memcpy(dbg::gVersionText, version, n);
  dbg::gVersionText[n] = '\0';
}

int32 DBPrintf(const char *format, ...) {
  // The lock is recursive and would let the same thread in again, so the per-thread flag is what
  // stops nested calls.
  if (dbg::Aborting() || !dbg::Debugging() || dbg::tInDBPrintf || !format) return 0;
  std::lock_guard<std::recursive_mutex> hold(dbg::Lock());
  dbg::tInDBPrintf = true;
  const int32 length = int32(strlen(format));
  va_list args;
  va_start(args, format);
  if (dbg::gDebugOutput && dbg::gDebugOutput->Enabled()) {
    va_list copy;
    // Append uses up its argument list, and SPrintfv below still needs the original.
    va_copy(copy, args);
    dbg::gDebugOutput->Append(format, copy);
    va_end(copy);
    dbg::gDebugOutput->Printf("\n");
  }
  char text[dbg::kMaxScreenText];
  const int32 n = SPrintfv(text, int32(sizeof text) - 1, format, length, args);
  va_end(args);
  text[n] = '\0';
  platform::DebugOutputLine(text);
  const int32 count = ++dbg::gDebuggerLines;
  dbg::tInDBPrintf = false;
  return count;
}

// The trace line names the file and line; the revision and kind of the
// site add nothing to it.
DevAssert::DevAssert(const char *file, const char *, int32 line, int32) : file_(file), line_(line) {}

int32 DevAssert::Printf(const char *format, ...) {
  if (dbg::Aborting()) return 0;
  uInt8 message[256];
  va_list args;
  va_start(args, format);
  PPrintfv(message, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  const std::string text(reinterpret_cast<const char *>(message + 1), message[0]);
  // The message goes in as an argument, so percent signs in it are not read as format codes.
  DBPrintf("DevAssert \"%s\" line %ld: %s", file_ ? file_ : "", long(line_), text.c_str());
  return 0;
}

MgErr DbgInit(void) {
  int32 debugging = 0;
  if (CfgGetDefaultC(kCfgBool, "debugging", &debugging) == kErrNone) platform::DebugOutputSetVerbose(debugging != 0);
  dbg::ReadPromoteInternals();
  dbg::LoadSettings();
  dbg::CreateDebugOutput();
  return kErrNone;
}

void DbgFinish(void) { dbg::DisposeDebugOutput(); }
