// Reserving a VI for running through a reference: the VI's reservation
// count holds it in the reserved state while any reference has it, and
// each reference releases its own when it goes back to idle or closes.
#include "zr/vi_ref_reservation.h"

#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kRunningStateMask = 0x3;

MgErr ReserveForCall(VI *vi) {
  if (vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt) return kErrWrongVIKind;
  if (vi->instrState & kInstrRefusesRun) return kErrVINotRunnable;
  if (VIPrepareRun(vi, 0) != 0) return kErrVIBroken;
  const int32 state = VIExecStateOf(vi->execState) & kRunningStateMask;
  if ((state == kVIStateRunTopLevel || state == kVIStateRunning) && !(vi->viFlags & kVIReentrant))
    return kErrVINotRunnable;
  (void)VIReserve(vi, 0);
  return kErrNone;
}

void Release(ZRVIRef *ref) {
  if (ref->reservation == kVIRefReservedForRunning && ref->vi) (void)VIUnreserve(ref->vi);
  ref->reservation = kVIRefIdle;
}
}  // namespace

MgErr VIRefSetReservation(ZRVIRef *ref, int32 state) {
  if (!ref) return kErrArg;
  if (state == ref->reservation) return kErrNone;
  switch (state) {
    case kVIRefIdle:
      Release(ref);
      return kErrNone;
    case kVIRefReservedForEditing:
      Release(ref);
      return kErrVIRefReservation;
    case kVIRefReservedForRunning: {
      Release(ref);
      if (!ref->vi) return kErrBadVIRef;
      const MgErr err = ReserveForCall(ref->vi);
      if (err == kErrNone) ref->reservation = kVIRefReservedForRunning;
      return err;
    }
    default:
      DPrintf("bogus res");
      return kErrArg;
  }
}
