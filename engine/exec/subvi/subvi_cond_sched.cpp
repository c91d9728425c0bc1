// Routine 432: the count-down of a clump's inputs. Every arrival takes one
// atomic step; the arrival that brings the count to 0 fires the clump,
// either onto a run queue or into the calling thread.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/subvi.h"

namespace {
constexpr int32 kNoGroup = -1;

// One count-down: true when this arrival fires the element.
bool CountDown(QE *qe) {
  const int32 count = __atomic_load_n(&qe->fireCount, __ATOMIC_ACQUIRE);
  if (count == 1) return true;  // a single input fires without changing the count
  if (count == 0) DWarn("zero shortCount!! in CondSchedClmp()");
  if (ExecMultithreaded()) return __atomic_sub_fetch(&qe->fireCount, 1, __ATOMIC_ACQ_REL) == 0;
  return --qe->fireCount == 0;
}

PrEQ *ClumpQueue(QE *qe, int32 group) {
  UPtr ds = qe->dataSpace;
  if (group != kNoGroup) return ESysPrEQ(ESysLookup(DSField<uInt8>(ds, ZR_DS_PRIORITY), group));
  PrEQ *calleeQueue = DSEntryRecord(ds)->calleeQueue;
  PrEQ *preq = calleeQueue;
  if (PrEQ **perClump = DSField<PrEQ **>(ds, ZR_DS_CLUMP_QUEUES)) {
    const uInt32 count = DSField<uInt32>(ds, ZR_DS_ELEMENT_COUNT);
    preq = qe->index >= 1 && uInt32(qe->index) <= count + 2 ? perClump[qe->index - 1] : nullptr;
    if (!preq) {
      DWarn("Ooops....the base runQ element should be initialized");
      preq = calleeQueue;
    }
  }
  return preq ? preq : DSDefaultQueue(ds);
}
}  // namespace

extern "C" int32 CondSchedClmp(QE *element, int32 group, int32 schedule, QE *current) {
  if (!CountDown(element)) return 0;
  if (schedule) {
    if (PrEQ *preq = ClumpQueue(element, group)) EnQ(preq, element);
    return 1;
  }
  if (!current) {
    DWarn("NULL thisQE in CondSchedClmp()");
    return 1;
  }
  if (current == element) return 1;
  ExecCtx *ctx = current->runningCtx;
  element->runningCtx = ctx;
  if (ctx) ctx->current = element;
  return 1;
}
