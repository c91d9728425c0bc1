// ResetDS (routine 436, entry 3 of the standard table): marks a data space
// and its elements as being reset, under its rights lock, and keeps the
// list of data spaces whose reset has started and not yet completed.
//
// A caller waiting in the wait list goes back to its own queue, the probe
// element is released and the cleanup procedures run only after the
// rights lock is released: no path holds two engine locks, and a cleanup
// procedure may take locks of its own.
#include <algorithm>
#include <mutex>
#include <vector>

#include "exec/exec_internal.h"
#include "zr/clump_cleanup.h"
#include "zr/debug.h"
#include "zr/probes.h"
#include "zr/run_time_cleanup.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
// The reset list: data spaces are added on execution threads under their
// own rights lock, so the list has a lock of its own, taken for the list
// change alone.
std::mutex gResetListLock;
std::vector<UPtr> gResetDataSpaces;

uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }

bool IsCurrentCaller(VIEntryRec *record, QE *element) {
  int32 *slot = reinterpret_cast<int32 *>(&record->caller);
  const int32 e = int32(uintptr_t(element));
  return ThAtomicCmpXchg(slot, e, e) != 0;
}

// A proxy's root element runs the diagram of the data space it stands
// for: that data space is reset with the proxy's element.
bool IsProxyCallee(UPtr ds, const QE *element) {
  return element && element->dataSpace && element->dataSpace != ds &&
         DSField<UPtr>(element->dataSpace, ZR_DS_PROXIED) == ds;
}

bool IsRootElement(const QE *element) { return element && element->index == 1; }

// A subroutine VI's record holds a busy bit, not a wait list.
bool HasWaitList(UPtr ds) {
  const VI *vi = DSField<VI *>(ds, ZR_DS_VI);
  return !Byte(ds, ZR_DS_SUBROUTINE) && !(vi && (vi->viFlags & kVISubroutine));
}

void ClearResumed(QE *qe) {
  if (qe->params) static_cast<uInt32 *>(qe->params)[ZR_PTAB_FLAGS / 4] &= ~kCallResumed;
}

void EnQHome(QE *qe) {
  const ExecCtx *home = qe->homeCtx ? qe->homeCtx : qe->runningCtx;
  if (home && home->preq)
    EnQ(home->preq, qe);
  else
    SchedQE(qe);
}

void MarkElementTable(UPtr ds) {
  QE *table = DSField<QE *>(ds, ZR_DS_ELEMENTS);
  const int32 count = DSField<int32>(ds, ZR_DS_ELEMENT_COUNT);
  for (int32 i = 0; table && i < count; ++i) table[i].kind = kQEKindResetting;
}
}  // namespace

bool ResetListInsert(UPtr ds) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  if (std::find(gResetDataSpaces.begin(), gResetDataSpaces.end(), ds) != gResetDataSpaces.end()) return false;
  gResetDataSpaces.push_back(ds);
  return true;
}

bool ResetListContains(UPtr ds) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return std::find(gResetDataSpaces.begin(), gResetDataSpaces.end(), ds) != gResetDataSpaces.end();
}

void ResetDSRemove(UPtr ds) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  gResetDataSpaces.erase(std::remove(gResetDataSpaces.begin(), gResetDataSpaces.end(), ds), gResetDataSpaces.end());
}

std::vector<UPtr> ResetListDataSpaces(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return gResetDataSpaces;
}

int32 ResetListCount(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return int32(gResetDataSpaces.size());
}

extern "C" int32 ResetDS(QE *element, VIEntryRec *record) {
  if (!record || record->tag != kTagVENT) {
    DWarn("NULL or bad VIEntry pointer in ResetDS");
    return 0;
  }
  UPtr ds = VIEntryDataSpace(record);
  QE *entry = &record->entry;
  QE *requeue = nullptr;
  QE *probe = nullptr;
  std::vector<CleanupCall> cleanups;
  bool result = false;
  ExecLockAcquire(record->rights);
  if (!IsCurrentCaller(record, element) && !IsProxyCallee(ds, element)) {
    if (IsRootElement(element) && Byte(element->dataSpace, ZR_DS_RUN_STATE) != 0) {
      element->kind = kQEKindResetting;
      (void)ResetListInsert(ds);
    } else if (element && record->waitList && HasWaitList(ds) &&
               RemQUnprotected(static_cast<ExecQ *>(record->waitList), element)) {
      element->state = kQEStateIdle;
      ClearResumed(element);
      requeue = element;
    }
  } else if (entry->kind != kQEKindResetting) {
    if (element) ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
    Byte(ds, ZR_DS_RESET_WITHOUT_ELEMENT) = element ? 0 : 1;
    if (IsRootElement(element)) element->kind = kQEKindResetting;
    if (element && Byte(ds, ZR_DS_PENDING_BREAK)) {
      entry->state = kQEStateFailed;
      Byte(ds, ZR_DS_PENDING_BREAK) = 0;
    }
    entry->kind = kQEKindResetting;
    MarkElementTable(ds);
    if (!ResetListInsert(ds)) DPrintf("Insert of existing dsh %08x", unsigned(uintptr_t(ds)));
    probe = DSField<QE *>(ds, ZR_DS_PENDING_PROBE);
    DSField<QE *>(ds, ZR_DS_PENDING_PROBE) = nullptr;
    cleanups = TakeDSCleanupProcs(ds);
    result = true;
  } else if (!ResetListContains(ds)) {
    DWarn("dataspace not on gHResetDataSpaces when expected");
  }
  ExecLockRelease(record->rights);
  if (requeue) EnQHome(requeue);
  if (probe) ReleaseProbeElement(probe);
  for (const CleanupCall &c : cleanups) (void)c.procedure(c.argument);
  return result ? 1 : 0;
}
