// Entry records of data spaces and the lookup of elements by index.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/subvi.h"

namespace {
constexpr size_t kBusyBlockSize = 4;
}  // namespace

MgErr InitVIEntryRec(VIEntryRec *record, bool withMessageLock, bool subroutine) {
  *record = VIEntryRec{};
  MgErr err = kErrNone;
  if (ExecMultithreaded() && ThMutexCreate(&record->rights, "dsRights") != kErrNone) err = kErrMemFull;
  if (!err && withMessageLock && ThMutexCreate(&record->messageLock, "dsMessageLock") != kErrNone) err = kErrMemFull;
  if (!err) {
    record->waitList = subroutine ? static_cast<void *>(DSNewPClr(kBusyBlockSize)) : NewExecQ(kMainPriorityLists);
    if (!record->waitList) err = kErrMemFull;
  }
  if (err) {
    DisposeVIEntryRec(record);
    return err;
  }
  record->tag = kTagVENT;
  return kErrNone;
}

void DisposeVIEntryRec(VIEntryRec *record) {
  ThMutexDestroy(record->rights);
  ThMutexDestroy(record->messageLock);
  // The wait list and the busy-bit block are both DS pointer blocks.
  DSDisposePtr(static_cast<UPtr>(record->waitList));
  *record = VIEntryRec{};
}

QE *QEFromIdx(UPtr ds, int32 index) {
  QE *qe = index == 0 ? nullptr : DSElementAt(ds, index);
  if (qe && qe->index != index) DWarn("wacky qeIndex in QEFromIdx");
  return qe;
}
