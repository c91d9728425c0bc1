// Choosing the run queue of an element: by system index (EnqPrRunQ) or by
// what the element and its data space say (SchedQE), and the check that an
// element is one of its data space's own.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"

QE *DSElementAt(UPtr ds, int32 i) {
  if (i == 1) return DSRootElement(ds);
  if (i == 2) return DSEntryElement(ds);
  const uInt32 count = DSField<uInt32>(ds, ZR_DS_ELEMENT_COUNT);
  QE *table = DSField<QE *>(ds, ZR_DS_ELEMENTS);
  if (i < 3 || !table || uInt32(i - 3) >= count) return nullptr;
  return table + (i - 3);
}

void ClearElementKinds(UPtr ds) {
  for (int32 i = 1;; ++i) {
    QE *qe = DSElementAt(ds, i);
    if (!qe) break;
    qe->kind = 0;
  }
}

PrEQ *DSDefaultQueue(UPtr ds) {
  if (DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM) == kDSSameAsCaller)
    return ESysPrEQ(ESysLookup(DSField<uInt8>(ds, ZR_DS_PRIORITY), 1));
  return ESysPrEQ(DSField<int32>(ds, ZR_DS_SYSTEM_INDEX));
}

namespace {
// The queue that the data space itself names for the element, null when
// none does.
PrEQ *DataSpaceQueue(const QE *qe) {
  UPtr ds = qe->dataSpace;
  PrEQ **clumpQueues = DSField<PrEQ **>(ds, ZR_DS_CLUMP_QUEUES);
  const uInt32 count = DSField<uInt32>(ds, ZR_DS_ELEMENT_COUNT);
  if (clumpQueues) {
    if (qe->index < 1 || uInt32(qe->index) > count + 2) return nullptr;
    if (PrEQ *q = clumpQueues[qe->index - 1]) return q;
    return nullptr;
  }
  return DSEntryRecord(ds)->calleeQueue;
}
}  // namespace

bool IsValidQE(QE *qe) {
  if (!qe || !qe->dataSpace) return false;
  UPtr ds = qe->dataSpace;
  if (DSField<uInt32>(ds, ZR_DS_TAG) != kTagDATA) return false;
  if (qe->index < 1 || uInt32(qe->index) > DSField<uInt32>(ds, ZR_DS_ELEMENT_COUNT) + 2) return false;
  return DSElementAt(ds, qe->index) == qe;
}

extern "C" void EnqPrRunQ(int32 system, QE *qe) {
  if (!IsValidQE(qe)) {
    DWarn("NULL or bad QE in EnqPrRunQ! qe:0x%lx, esIdx:%ld", (unsigned long)uintptr_t(qe), long(system));
    return;
  }
  PrEQ *preq = ESysPrEQ(system);
  if (!preq) {
    DWarn("bad dsExecSystemIndex in EnqPrRunQ! esIdx:%ld", long(system));
    return;
  }
  EnQ(preq, qe);
}

extern "C" void SchedQE(QE *qe) {
  if (!qe || !qe->dataSpace || DSField<uInt32>(qe->dataSpace, ZR_DS_TAG) != kTagDATA) {
    DWarn("NULL or bad QE in SchedQE! qe:0x%lx", (unsigned long)uintptr_t(qe));
    return;
  }
  UPtr ds = qe->dataSpace;
  PrEQ *preq = qe->runningCtx ? qe->runningCtx->preq : DataSpaceQueue(qe);
  if (!preq) preq = DSDefaultQueue(ds);
  if (!preq) {
    DWarn("bad dsExecSystemIndex in SchedQE! esIdx:%ld", long(DSField<int32>(ds, ZR_DS_SYSTEM_INDEX)));
    return;
  }
  EnQ(preq, qe);
}
