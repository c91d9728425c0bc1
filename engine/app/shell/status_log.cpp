// The status log: one line per VI loaded or run through the VI server,
// written only when the key "numStatusItemsToLog" is non-zero, to the file
// the key "statusLogPath" names or else "ZRStatus.txt" in the temporary
// folder. The first write of a run keeps the previous log as "<name>.bk"
// and starts a new one; each write opens, appends and closes the file so
// that the log survives a crash. Loads and runs log from any thread: one
// lock covers a whole write, so that two lines never land at one offset
// and no line is written before the new log is made.
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "zr/app_services.h"
#include "zr/config.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/special_folders.h"

namespace {
constexpr int32 kLineBytes = 1000;  // the line end and the NUL included
constexpr int32 kNewFilePermissions = 0666;
constexpr char kBackupSuffix[] = ".bk";

std::mutex gWriteLock;
bool gWrittenThisRun = false;  // under gWriteLock

bool LogEnabled() {
  int32 items = 0;
  return CfgGetDefaultC(kCfgInt, "numStatusItemsToLog", &items) == kErrNone && items != 0;
}

// The configured log path, else the temporary folder's; null when neither.
Path LogPath() {
  PathHolder configured;
  if (CfgGetDefaultC(kCfgPath, "statusLogPath", configured.out()) == kErrNone && configured.get() &&
      FIsAbsPath(configured.get())) {
    Path kept = configured.get();
    *configured.out() = nullptr;
    return kept;
  }
  Path path = FEmptyPath(nullptr);
  if (path && FGetStatusLogPath(path) != kErrNone) FDestroyPath(&path);
  return path;
}

// Keeps an existing log as "<log>.bk" (an older one removed first).
void KeepPreviousLog(Path log) {
  if (FExists(log) != 1) return;
  char text[1024];
  const int32 length = FPathToCText(log, text, int32(sizeof text));
  if (length <= 0 || size_t(length) + sizeof kBackupSuffix > sizeof text) return;
  std::memcpy(text + length, kBackupSuffix, sizeof kBackupSuffix);
  PathHolder backup;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text), length + int32(sizeof kBackupSuffix) - 1, backup.out()) !=
      kErrNone)
    return;
  if (FExists(backup.get()) == 1) (void)FRemove(backup.get());
  (void)FMove(log, backup.get());
}

void AppendLine(Path log, const char *line, int32 length) {
  std::lock_guard<std::mutex> hold(gWriteLock);
  File file = nullptr;
  MgErr err;
  if (!gWrittenThisRun) {
    gWrittenThisRun = true;
    KeepPreviousLog(log);
    err = FCreateAlways(&file, log, kNewFilePermissions, kAccessWrite, kDenyNone, nullptr);
  } else {
    err = FMOpen(&file, log, kAccessWrite, kDenyNone);
    if (err == kErrNone) err = FMSeek(file, 0, kSeekFromEnd);
  }
  if (file) {
    int32 written = 0;
    if (err == kErrNone) (void)FMWrite(file, length, &written, line);
    (void)FMClose(file);
  }
}
}  // namespace

void StatusLogPrintf(const char *format, ...) {
  if (!format || !LogEnabled()) return;
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  int32 length = SPrintfv(line, kLineBytes - 3, format, int32(std::strlen(format)), args);
  va_end(args);
  if (length < 0) length = 0;
  if (length > kLineBytes - 3) length = kLineBytes - 3;
  line[length++] = '\r';
  line[length++] = '\n';
  line[length] = 0;
  PathHolder log(LogPath());
  if (log.get()) AppendLine(log.get(), line, length);
}

void StatusLogNewRun(void) {
  std::lock_guard<std::mutex> hold(gWriteLock);
  gWrittenThisRun = false;
}
