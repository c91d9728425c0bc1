// The file refnum jar. Each cookie holds a pointer to a DS record with a
// copy of the file's path, the open file, the current datalog record and
// the flatten buffer of typed writes. The jar is made by the unit's start
// step (or with the first refnum when that step never ran, as for code
// that uses the engine without its shell) and disposed by its finish step.
#include <cstring>
#include <mutex>

#include "exec/files/file_refnum_record.h"
#include "zr/memory.h"
#include "zr/special_folders.h"

namespace {
std::mutex gJarLock;
CookieJar gJar = nullptr;

// The jar, made when missing; call with gJarLock held.
CookieJar JarLocked() {
  if (!gJar) gJar = MCNewBigJar(sizeof(FileRefNumRec *));
  return gJar;
}

FileRefNumRec *RecordLocked(FileRefNum refnum) {
  FileRefNumRec *record = nullptr;
  return gJar && MCGetCookieInfo(gJar, refnum, &record) == kErrNone ? record : nullptr;
}

void FreeRecord(FileRefNumRec *record) {
  FDestroyPath(&record->path);
  if (record->flattenBuffer) DSDisposeHandle(record->flattenBuffer);
  DSDisposePtr(reinterpret_cast<UPtr>(record));
}
}  // namespace

MgErr InitFileRefNums(void) {
  std::lock_guard<std::mutex> hold(gJarLock);
  return JarLocked() ? kErrNone : kErrMemFull;
}

void FinishFileRefNums(void) {
  std::lock_guard<std::mutex> hold(gJarLock);
  if (!gJar) return;
  // Refnums still live belong to VIs that were never cleaned up; their
  // records go with the jar (the files stay the file manager's).
  UHandle list = nullptr;
  if (MCGetCookieList(gJar, &list) == kErrNone && list) {
    const int32 count = *reinterpret_cast<int32 *>(*list);
    for (int32 i = 0; i < count; ++i) {
      Cookie cookie = 0;
      std::memcpy(&cookie, *list + 4 + 4 * i, 4);
      FileRefNumRec *record = nullptr;
      if (MCDisposeCookie(gJar, cookie, &record) == kErrNone && record) FreeRecord(record);
    }
  }
  if (list) AZDisposeHandle(list);
  MCDisposeJar(gJar);
  gJar = nullptr;
}

MgErr FNewRefNum(Path path, File file, FileRefNum *refnum) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (!FIsAPath(path)) return kErrArg;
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
  const CookieJar jar = JarLocked();
  const Cookie cookie = jar ? MCNewCookie(jar, &record) : 0;
  if (!cookie) {
    FreeRecord(record);
    return kErrMemFull;
  }
  *refnum = cookie;
  return kErrNone;
}

MgErr FDisposeRefNum(FileRefNum refnum) {
  std::lock_guard<std::mutex> hold(gJarLock);
  FileRefNumRec *record = nullptr;
  const MgErr err = gJar ? MCDisposeCookie(gJar, refnum, &record) : kErrArg;
  if (err != kErrNone) return err;
  FreeRecord(record);
  return kErrNone;
}

int32 FIsARefNum(FileRefNum refnum) {
  std::lock_guard<std::mutex> hold(gJarLock);
  return gJar && MCIsACookie(gJar, refnum) ? 1 : 0;
}

MgErr FRefNumToFD(FileRefNum refnum, File *file) {
  if (!file) return kErrArg;
  std::lock_guard<std::mutex> hold(gJarLock);
  const FileRefNumRec *record = RecordLocked(refnum);
  *file = record ? record->file : nullptr;
  return record ? kErrNone : kErrArg;
}

MgErr FRefNumToPath(FileRefNum refnum, Path path) {
  std::lock_guard<std::mutex> hold(gJarLock);
  const FileRefNumRec *record = RecordLocked(refnum);
  const MgErr err = !record ? kErrArg : FPathCpy(path, record->path);
  if (err != kErrNone) (void)FNotAPath(path);  // resizes path in place
  return err;
}

MgErr FPVILib(Path path) {
  const MgErr err = FGetVILibPath(path);
  if (err != kErrNone) (void)FNotAPath(path);
  return err;
}

FileRefNumRec *FileRefNumRecord(FileRefNum refnum) {
  std::lock_guard<std::mutex> hold(gJarLock);
  return RecordLocked(refnum);
}

bool FileRefNumTakeBuffer(FileRefNumRec *record) {
  return (__atomic_fetch_or(&record->flags, kFileRefNumBufferInUse, __ATOMIC_ACQUIRE) & kFileRefNumBufferInUse) == 0;
}

void FileRefNumGiveBackBuffer(FileRefNumRec *record) {
  __atomic_fetch_and(&record->flags, uInt16(~kFileRefNumBufferInUse), __ATOMIC_RELEASE);
}
