// The priority lists of a run queue (ExecQ): n singly linked FIFO lists,
// list i holding elements of priority i, the highest list served first.
// These operations take no lock: callers hold the lock of the record that
// owns the lists (a run queue's, an entry record's or a unit's). None
// allocates; elements live in their data spaces.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"

namespace {
uInt32 ElementPriority(const QE *qe) { return qe->dataSpace ? DSField<uInt8>(qe->dataSpace, ZR_DS_PRIORITY) : 0; }

void Append(ExecQ *q, uInt32 list, QE *qe) {
  qe->list = uInt8(list);
  qe->next = nullptr;
  ExecQList &l = q->list[list];
  if (l.tail)
    l.tail->next = qe;
  else
    l.head = qe;
  l.tail = qe;
}

QE *TakeHead(ExecQ *q, uInt32 list) {
  ExecQList &l = q->list[list];
  QE *qe = l.head;
  l.head = qe->next;
  if (!l.head) l.tail = nullptr;
  qe->next = nullptr;
  qe->list = 0;
  return qe;
}

// The highest non-empty list from n - 1 down to lowest; -1 when none.
int32 HighestFrom(const ExecQ *q, uInt32 lowest) {
  for (int32 i = int32(q->lists) - 1; i >= int32(lowest); --i)
    if (q->list[i].head) return i;
  return -1;
}
}  // namespace

int32 EnQUnprotected(ExecQ *q, QE *qe) {
  uInt32 list = ElementPriority(qe);
  if (list >= q->lists) list = q->lists - 1;
  Append(q, list, qe);
  return ++q->count;
}

QE *DeqUnprotected(ExecQ *q) {
  if (q->count == 0) return nullptr;
  const int32 list = HighestFrom(q, 0);
  if (list < 0) return nullptr;
  --q->count;
  return TakeHead(q, uInt32(list));
}

int32 RemQUnprotected(ExecQ *q, QE *qe) {
  if (!qe || (gExec.checkQElements && !IsValidQE(qe))) {
    DWarn("NULL or bad QE in EnQUnprotected!");
    return 0;
  }
  if (!q || q->tag != kTagEXEQ) {
    DWarn("NULL or bad ExecQ in EnQUnprotected!");
    return 0;
  }
  if (q->count == 0) return 0;
  if (qe->list > 5) DWarn("bad QE priority in RemQUnprotected!");
  uInt32 list = qe->list;
  if (list >= q->lists) list = q->lists - 1;
  ExecQList &l = q->list[list];
  QE *previous = nullptr;
  for (QE *at = l.head; at; previous = at, at = at->next) {
    if (at != qe) continue;
    if (previous)
      previous->next = at->next;
    else
      l.head = at->next;
    if (l.tail == at) l.tail = previous;
    qe->next = nullptr;
    qe->list = 0;
    --q->count;
    return 1;
  }
  return 0;
}

QE *SwapForHigherQE(ExecQ *q, QE *qe) {
  uInt32 p = ElementPriority(qe);
  if (p > q->lists) p = q->lists;  // a priority above the lists is never swapped out
  if (q->count == 0) return nullptr;
  const int32 list = HighestFrom(q, p);
  if (list < 0) return nullptr;
  QE *head = TakeHead(q, uInt32(list));
  Append(q, p, qe);
  return head;
}
