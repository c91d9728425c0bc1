// Run-queue records: a PrEQ with its lock, its main lists (one per
// priority) and its deferred list, made once by InitExec and freed by
// FinishExec.
#include <cstdio>

#include "exec/kernel/exec_internal.h"
#include "zr/memory.h"

ExecQ *NewExecQ(uInt32 lists) {
  ExecQ *q = reinterpret_cast<ExecQ *>(DSNewPClr(ExecQBytes(lists)));
  if (!q) return nullptr;
  q->tag = kTagEXEQ;
  q->lists = lists;
  return q;
}

void DisposeExecQ(ExecQ *q) { DSDisposePtr(reinterpret_cast<UPtr>(q)); }

MgErr NewPrEQ(int32 system, const char *systemName, PrEQ **out) {
  *out = nullptr;
  PrEQ *preq = reinterpret_cast<PrEQ *>(DSNewPClr(sizeof(PrEQ)));
  if (!preq) return kErrMemFull;
  char queueName[96], lockName[112];
  snprintf(queueName, sizeof queueName, "PrEQ for %s", systemName);
  snprintf(lockName, sizeof lockName, "%s:qRights", queueName);
  preq->tag = kTagPREQ;
  preq->system = system;
  preq->main = NewExecQ(kMainPriorityLists);
  preq->deferred = NewExecQ(1);
  if (!preq->main || !preq->deferred || ThMutexCreate(&preq->lock, lockName) != kErrNone) {
    DisposePrEQ(preq);
    return kErrMemFull;
  }
  *out = preq;
  return kErrNone;
}

void DisposePrEQ(PrEQ *preq) {
  if (!preq) return;
  ThMutexDestroy(preq->lock);
  DisposeExecQ(preq->main);
  DisposeExecQ(preq->deferred);
  DSDisposePtr(reinterpret_cast<UPtr>(preq));
}
