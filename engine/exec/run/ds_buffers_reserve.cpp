// Reservation counts of data spaces, the last-release step, the global
// data-space lock and deallocation requests.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr MgErr kLastReleaseBadCode = 2;
typedef void (*DSProc)(UPtr ds);

int32 VIKindOf(UPtr ds) {
  const VI *vi = DSOwnerVI(ds);
  return vi ? vi->kind : -1;
}

bool CountsReservations(int32 kind) {
  return kind == kVIKindTopLevel || kind == kVIKindProxyCaller || kind == kVIKindTopLevelAlt;
}

void ChangeReservation(UPtr ds, bool reserve);

// The change goes on to the proxied data space of a proxy (kind 8), else
// to every sub data space, and from those to theirs; a sub data space not
// linked yet is skipped.
void Propagate(UPtr ds, bool reserve) {
  if (VIKindOf(ds) == kVIKindProxyCaller) {
    if (UPtr proxied = DSField<UPtr>(ds, ZR_DS_PROXIED)) ChangeReservation(proxied, reserve);
    return;
  }
  const int32 count = DSField<int32>(ds, ZR_DS_SUB_DS_COUNT);
  const int32 *offsets = DSField<int32 *>(ds, ZR_DS_SUB_DS_OFFSETS);
  for (int32 i = 0; offsets && i < count; ++i)
    if (UPtr sub = DSField<UPtr>(ds, size_t(offsets[i]))) ChangeReservation(sub, reserve);
}

void ChangeReservation(UPtr ds, bool reserve) {
  int32 &count = DSField<int32>(ds, ZR_DS_RESERVATIONS);
  bool edge;
  if (reserve) {
    edge = count == 0;
    ++count;
  } else {
    if (count <= 0)
      DInternalWarn("unexpected val in DSReserveUnreserve, val:%ld", long(count));
    else
      --count;
    edge = count <= 0;
  }
  if (!edge) return;
  (void)DSLastRelease(ds);
  Propagate(ds, reserve);
}
}  // namespace

void DSReserveUnreserve(UPtr ds, bool reserve) {
  if (!ds || !CountsReservations(VIKindOf(ds))) return;
  ChangeReservation(ds, reserve);
}

MgErr DSLastRelease(UPtr ds) {
  const VI *vi = DSOwnerVI(ds);
  if (vi && (vi->viFlags & kVICompileBad)) return kLastReleaseBadCode;
  const DSProc *table = DSField<DSProc *>(ds, ZR_DS_PROC_TABLE);
  if (table && table[kProcLastRelease]) table[kProcLastRelease](ds);
  return kErrNone;
}

void LockDataSpaces(bool acquire) {
  if (acquire) {
    if (gExec.dsLockCount++ == 0) ThMutexAcquire(gExec.profileLock);
  } else if (gExec.dsLockCount > 0) {
    if (--gExec.dsLockCount == 0) ThMutexRelease(gExec.profileLock);
  } else {
    DWarn("LockDataSpaces released while not held");
  }
}

ThMutex *DataSpacesMutex(void) { return gExec.profileLock; }

extern "C" void RequestDeallocation(UPtr ds) {
  if (!ds) return;
  DSField<uInt8>(ds, ZR_DS_FINISH) |= 1;
  DSField<uInt8>(ds, ZR_DS_DEALLOC_REQUEST) |= 1;
}

bool AnxiousDeallocation(void) { return gExec.anxiousDealloc; }
