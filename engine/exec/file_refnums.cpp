// The file refnum jar. Each cookie holds a pointer to a DS record with a
// copy of the file's path and the open file. The jar is made with the
// first refnum and disposed with the last, so it never outlives its use.
#include <mutex>

#include "zr/file_refnums.h"
#include "zr/memory.h"

namespace {
// The record owns its path and flattenBuffer, which FreeRecord releases. The file is only held:
// disposing a refnum does not close it.
struct FileRefNumRec {
  Path path;
  File file;
  int32 currentRecord;
  UHandle flattenBuffer;
  int32 flags;
};

// Guards gJar and the records reached through it. Record and DisposeJarWhenEmpty take no lock
// themselves and need a non-null gJar, so their callers hold the lock and test the jar first.
std::mutex gJarLock;
CookieJar gJar = nullptr;

FileRefNumRec *Record(FileRefNum refnum) {
  FileRefNumRec *record = nullptr;
  return MCGetCookieInfo(gJar, refnum, &record) == kErrNone ? record : nullptr;
}

void FreeRecord(FileRefNumRec *record) {
  FDestroyPath(&record->path);
  if (record->flattenBuffer) DSDisposeHandle(record->flattenBuffer);
  DSDisposePtr(reinterpret_cast<UPtr>(record));
}

void DisposeJarWhenEmpty() {
  int32 count = 0;
  if (MCJarSize(gJar, &count) == kErrNone && count == 0) {
    MCDisposeJar(gJar);
    gJar = nullptr;
  }
}
}  // namespace

MgErr FNewRefNum(Path path, File file, FileRefNum *refnum) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (!FIsAPath(path)) return kErrArg;
  // Zeroed, so FreeRecord skips the null flattenBuffer if the path copy fails.
  auto *record = reinterpret_cast<FileRefNumRec *>(DSNewPClr(sizeof(FileRefNumRec)));
  if (!record) return kErrMemFull;
  record->path = FEmptyPath(nullptr);
  const MgErr copied = record->path ? FPathCpy(record->path, path) : kErrMemFull;
  if (copied != kErrNone) {
    FreeRecord(record);
    return copied;
  }
  record->file = file;
  std::lock_guard<std::mutex> hold(gJarLock);
  // Each element is one pointer: sizeof record measures the pointer, not the struct.
  if (!gJar) gJar = MCNewBigJar(sizeof record);
  const Cookie cookie = gJar ? MCNewCookie(gJar, &record) : 0;
  if (!cookie) {
    FreeRecord(record);
    // A jar made just above for this refnum would otherwise stay behind with no cookie in it.
    if (gJar) DisposeJarWhenEmpty();
    return kErrMemFull;
  }
  *refnum = cookie;
  return kErrNone;
}

MgErr FDisposeRefNum(FileRefNum refnum) {
  std::lock_guard<std::mutex> hold(gJarLock);
  FileRefNumRec *record = nullptr;
  // The cookie leaves the jar before the record is freed, so no later lookup can reach freed
  // memory; an unknown refnum frees nothing.
  const MgErr err = gJar ? MCDisposeCookie(gJar, refnum, &record) : kErrArg;
  if (err != kErrNone) return err;
  FreeRecord(record);
  DisposeJarWhenEmpty();
  return kErrNone;
}

int32 FIsARefNum(FileRefNum refnum) {
  std::lock_guard<std::mutex> hold(gJarLock);
  return gJar && MCIsACookie(gJar, refnum) ? 1 : 0;
}

MgErr FRefNumToFD(FileRefNum refnum, File *file) {
  if (!file) return kErrArg;
  std::lock_guard<std::mutex> hold(gJarLock);
  const FileRefNumRec *record = gJar ? Record(refnum) : nullptr;
  *file = record ? record->file : nullptr;
  return record ? kErrNone : kErrArg;
}

MgErr FRefNumToPath(FileRefNum refnum, Path path) {
  std::lock_guard<std::mutex> hold(gJarLock);
  const FileRefNumRec *record = gJar ? Record(refnum) : nullptr;
  // Copied under the lock, so a concurrent FDisposeRefNum cannot free the record's path midway.
  const MgErr err = !record ? kErrArg : FPathCpy(path, record->path);
  if (err != kErrNone) (void)FNotAPath(path);  // resizes path in place
  return err;
}
