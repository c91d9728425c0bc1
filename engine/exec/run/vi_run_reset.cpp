// ResetDS (routine 436, entry 3 of the standard table): marks a data space
// and its elements as being reset, under its rights lock, and keeps the
// list of data spaces whose reset has started and not yet completed.
//
// A caller waiting in the wait list goes back to its own queue, the probe
// element is released and the cleanup procedures run only after the
// rights lock is released: no path holds two engine locks, and a cleanup
// procedure may take locks of its own.
#include <mutex>
#include <vector>

#include "exec/kernel/exec_internal.h"
#include "zr/clump_cleanup.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "exec/run/probes.h"
#include "zr/run_time_cleanup.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
// The reset list: data spaces are added on execution threads under their
// own rights lock, so the list has a lock of its own, taken for the list
// change alone. It is a handle of data-space pointers made when execution
// starts, with room for 512, grown by as many when full. Nothing here
// throws: ResetDS runs under compiled code, which has no unwind
// information; a list that cannot grow is answered as an error.
constexpr int32 kResetListRoom = 512;
std::mutex gResetListLock;
UHandle gResetList;
int32 gResetCount;

UPtr *ListEntries() { return reinterpret_cast<UPtr *>(*gResetList); }
int32 ListRoom() { return AZGetHandleSize(gResetList) / int32(sizeof(UPtr)); }
int32 FindLocked(UPtr ds) {
  for (int32 i = 0; i < gResetCount; ++i)
    if (ListEntries()[i] == ds) return i;
  return -1;
}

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
  const VI *vi = DSOwnerVI(ds);
  return !DSByte(ds, ZR_DS_SUBROUTINE) && !(vi && (vi->viFlags & kVISubroutine));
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

MgErr ResetListCreate(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  if (!gResetList) gResetList = AZNewHandle(kResetListRoom * sizeof(UPtr));
  gResetCount = 0;
  return gResetList ? kErrNone : kErrMemFull;
}

MgErr ResetListInsert(UPtr ds, bool *added) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  *added = false;
  if (!gResetList) return kErrMemFull;
  if (FindLocked(ds) >= 0) return kErrNone;
  if (gResetCount == ListRoom()) {
    if (const MgErr err = AZSetHandleSize(gResetList, (gResetCount + kResetListRoom) * int32(sizeof(UPtr)))) return err;
  }
  ListEntries()[gResetCount++] = ds;
  *added = true;
  return kErrNone;
}

bool ResetListContains(UPtr ds) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return gResetList && FindLocked(ds) >= 0;
}

void ResetDSRemove(UPtr ds) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  if (!gResetList) return;
  UPtr *entries = ListEntries();
  int32 kept = 0;
  for (int32 i = 0; i < gResetCount; ++i)
    if (entries[i] != ds) entries[kept++] = entries[i];
  gResetCount = kept;
}

std::vector<UPtr> ResetListDataSpaces(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return gResetList ? std::vector<UPtr>(ListEntries(), ListEntries() + gResetCount) : std::vector<UPtr>();
}

int32 ResetListCount(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  return gResetCount;
}

void ResetListDispose(void) {
  std::lock_guard<std::mutex> hold(gResetListLock);
  (void)AZDisposeHandle(gResetList);
  gResetList = nullptr;
  gResetCount = 0;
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
  bool result = false;
  bool added = false;
  MgErr listErr = kErrNone;
  ExecLockAcquire(record->rights);
  if (!IsCurrentCaller(record, element) && !IsProxyCallee(ds, element)) {
    if (IsRootElement(element) && DSByte(element->dataSpace, ZR_DS_RUN_STATE) != 0) {
      listErr = ResetListInsert(ds, &added);
      if (listErr == kErrNone) element->kind = kQEKindResetting;
    } else if (element && record->waitList && HasWaitList(ds) &&
               RemQUnprotected(static_cast<ExecQ *>(record->waitList), element)) {
      element->state = kQEStateIdle;
      ClearResumed(element);
      requeue = element;
    }
  } else if (entry->kind != kQEKindResetting && (listErr = ResetListInsert(ds, &added)) == kErrNone) {
    // On the list first: a list that cannot grow leaves the data space as
    // it was, its reset not started.
    if (!added) DPrintf("Insert of existing dsh %08x", unsigned(uintptr_t(ds)));
    if (element) ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
    DSByte(ds, ZR_DS_RESET_WITHOUT_ELEMENT) = element ? 0 : 1;
    if (IsRootElement(element)) element->kind = kQEKindResetting;
    if (element && DSByte(ds, ZR_DS_PENDING_BREAK)) {
      entry->state = kQEStateFailed;
      DSByte(ds, ZR_DS_PENDING_BREAK) = 0;
    }
    entry->kind = kQEKindResetting;
    MarkElementTable(ds);
    probe = DSField<QE *>(ds, ZR_DS_PENDING_PROBE);
    DSField<QE *>(ds, ZR_DS_PENDING_PROBE) = nullptr;
    result = true;
  } else if (listErr == kErrNone && !ResetListContains(ds)) {
    DWarn("dataspace not on gHResetDataSpaces when expected");
  }
  ExecLockRelease(record->rights);
  if (listErr != kErrNone)
    DWarn("ResetDS: dsh 0x%lx could not be put on the reset list: error %d", (unsigned long)uintptr_t(ds),
          int(listErr));
  if (requeue) EnQHome(requeue);
  if (probe) ReleaseProbeElement(probe);
  if (result) {
    CleanupCall call;
    for (int32 next = 0; TakeNextDSCleanupProc(ds, &next, &call);) (void)call.procedure(call.argument);
  }
  return result ? 1 : 0;
}
