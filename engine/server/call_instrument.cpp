// Calling a VI by path with named parameters. CallInstrument opens a
// reference on the VI (by its name when it is in memory, else by path),
// sets the panel's window kind for the call when asked, runs
// CallInstrumentRef on it and closes it again; CallInstrumentRef holds the
// reference for the call, reserved for running, and puts its reservation
// back afterwards.
#include <cstdarg>

#include "server/call_instrument_internal.h"
#include "zr/app.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/vi.h"
#include "zr/vi_ref_holds.h"
#include "zr/vi_ref_reservation.h"
#include "zr/vi_refs.h"
#include "zr/vi_server_ops.h"

namespace {
constexpr int16 kWindowKindCallBit = 0x1;
// The largest parameter list an external caller can pass: more would
// overflow the count of triples it stands for.
constexpr int32 kMaxParams = 0x7FFFFFFF / int32(sizeof(CallInstrParam));

bool CountsValid(int32 inputCount, int32 outputCount, const CallInstrParam *params) {
  if (inputCount < 0 || outputCount < 0 || inputCount > kMaxParams - outputCount) return false;
  return inputCount + outputCount == 0 || params != nullptr;
}

// A reference opened on the VI of path: by the VI's name first, then by
// the path. 0 with *viRef set, or the open's error.
MgErr OpenCallRef(Path path, ConstPStr name, uInt32 *viRef) {
  if (AppOpenVIRefByName(ThisAppRefId(), name, 0, 0, 0, viRef, nullptr, 0) == kErrNone) return kErrNone;
  return AppOpenVIRefByPath(ThisAppRefId(), path, 0, 0, 0, viRef, nullptr, 0);
}

// The call on the open reference, with the VI's window kind marked for it
// when panelFlag asks (its panel loaded first) and put back afterwards.
MgErr CallOnRef(uInt32 viRef, ConstPStr name, int32 panelFlag, int32 inputCount, int32 outputCount,
                const CallInstrParam *params) {
  VI *vi = FindVIByName(name);
  if (!vi) return kErrArg;
  if (!panelFlag) return CallInstrumentRef(viRef, inputCount, outputCount, params, 1);
  if (const MgErr err = LoadFPHeapIfNeeded(vi)) return err;
  const int16 kind = vi->windowKind;
  vi->windowKind = int16(kind | kWindowKindCallBit);
  const MgErr err = CallInstrumentRef(viRef, inputCount, outputCount, params, 1);
  vi->windowKind = kind;
  return err;
}

// The call on a reference that this call holds.
MgErr CallOnHeldRef(uInt32 viRef, int32 inputCount, int32 outputCount, const CallInstrParam *params, Bool32 run) {
  int32 previous = kVIRefIdle;
  if (const MgErr err = VIRefGetAttrChecked(viRef, kVIPropReservation, &previous)) return err;
  const int32 running = kVIRefReservedForRunning;
  if (const MgErr err = VIRefSetAttrChecked(viRef, kVIPropReservation, &running)) return err;
  const MgErr err = CallInstrumentRun(viRef, inputCount, outputCount, params, run);
  // A reference closed during the run refuses this; its close releases
  // the reservation.
  if (previous != running) (void)VIRefSetAttrChecked(viRef, kVIPropReservation, &previous);
  return err;
}
}  // namespace

// The call holds the reference: a close meanwhile (by the VI it runs, or
// by another thread) only marks it closing, and the reference with its
// proxy caller goes when the call lets go of it.
MgErr CallInstrumentRef(uInt32 viRef, int32 inputCount, int32 outputCount, const CallInstrParam *params,
                        Bool32 run) {
  if (!CountsValid(inputCount, outputCount, params)) return kErrArg;
  if (const MgErr err = VIRefHold(viRef)) return err;
  const MgErr err = CallOnHeldRef(viRef, inputCount, outputCount, params, run);
  VIRefLetGo(viRef);
  return err;
}

MgErr CallInstrumentParams(Path path, int32 panelFlag, int32 inputCount, int32 outputCount,
                           const CallInstrParam *params) {
  if (!path || !CountsValid(inputCount, outputCount, params)) return kErrArg;
  uInt8 name[256];
  if (FNamePtr(path, name) != kErrNone || name[0] == 0) return kErrArg;
  uInt32 viRef = 0;
  if (const MgErr err = OpenCallRef(path, name, &viRef)) return err;
  const MgErr err = CallOnRef(viRef, name, panelFlag, inputCount, outputCount, params);
  (void)CloseVIRef(viRef);
  return err;
}

MgErr CallInstrument(Path path, int32 panelFlag, int32 inputCount, int32 outputCount, ...) {
  if (!path || inputCount < 0 || outputCount < 0 || inputCount > kMaxParams - outputCount) return kErrArg;
  const int32 count = inputCount + outputCount;
  CallInstrParam *params = nullptr;
  if (count > 0) {
    params = reinterpret_cast<CallInstrParam *>(DSNewPClr(sizeof(CallInstrParam) * size_t(count)));
    if (!params) return kErrMemFull;
  }
  va_list args;
  va_start(args, outputCount);
  for (int32 i = 0; i < count; ++i) {
    params[i].name = va_arg(args, ConstPStr);
    params[i].type = va_arg(args, const TypeDesc *);
    params[i].data = va_arg(args, void *);
  }
  va_end(args);
  const MgErr err = CallInstrumentParams(path, panelFlag, inputCount, outputCount, params);
  if (params) (void)DSDisposePtr(reinterpret_cast<UPtr>(params));
  return err;
}
