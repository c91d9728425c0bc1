// Properties and methods of applications, VIs and panel objects as far as
// the engine holds them: the reference is resolved first (its error
// answers the whole node), then each item gets its own error. A VI's name,
// its connector type and the reference's reservation are read; the
// reservation alone is written, by the engine's own calls.
#include <cstring>

#include "zr/call_by_ref.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_ref_reservation.h"
#include "zr/vi_refs.h"
#include "zr/vi_server_ops.h"

namespace {

MgErr ReadVIProperty(const ZRVIRef *ref, int32 property, void *data) {
  const VI *vi = ref->vi;
  switch (property) {
    case kVIPropName:
      return CopyPStrToDSLStr(VIName(vi), static_cast<LStrHandle *>(data));
    case kVIPropReservation:
      *static_cast<int32 *>(data) = ref->reservation;
      return kErrNone;
    case kVIPropConnectorInternal: {
      const TypeDesc *fn = VIConnectorType(vi);
      if (!fn) return kErrArg;
      if (TDSize(fn) > kVIPropBufferSize) return kErrArg;
      std::memcpy(data, fn, size_t(TDSize(fn)));
      return kErrNone;
    }
    default:
      return kErrNotSupported;
  }
}

// Each item gets 53: nothing of the kind is read or written here yet.
MgErr NoItems(VIServerItem *items, int32 count) {
  for (int32 i = 0; i < count; ++i) items[i].error = kErrNotSupported;
  return count ? kErrNotSupported : kErrNone;
}

// The first item's error answers the node.
MgErr FirstError(const VIServerItem *items, int32 count) {
  for (int32 i = 0; i < count; ++i)
    if (items[i].error) return items[i].error;
  return kErrNone;
}

// A reference that names a VI and takes new work; null otherwise.
ZRVIRef *OpenRef(uInt32 viRef) {
  ZRVIRef *ref = ResolveVIRef(viRef);
  return ref && ref->vi && !(ref->flags & kVIRefClosing) ? ref : nullptr;
}

bool KnownApp(uInt32 appRef) { return appRef == kLocalAppRef || ResolveZRAppRef(appRef) != nullptr; }
}  // namespace

MgErr VIRefGetAttrChecked(uInt32 viRef, int32 property, void *data) {
  const ZRVIRef *ref = OpenRef(viRef);
  if (!ref) return kErrBadVIRef;
  if (!data) return kErrArg;
  return ReadVIProperty(ref, property, data);
}

MgErr VIRefSetAttrChecked(uInt32 viRef, int32 property, const void *data) {
  ZRVIRef *ref = OpenRef(viRef);
  if (!ref) return kErrBadVIRef;
  if (!data) return kErrArg;
  if (property == kVIPropReservation) return VIRefSetReservation(ref, *static_cast<const int32 *>(data));
  return property == kVIPropName || property == kVIPropConnectorInternal ? kErrReadOnlyProperty : kErrNotSupported;
}

MgErr VIPropertyOp(uInt32 viRef, VIServerItem *items, int32 count) {
  const ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || !ref->vi) return kErrBadVIRef;
  for (int32 i = 0; i < count; ++i)
    items[i].error = items[i].write ? kErrNotSupported : ReadVIProperty(ref, items[i].id, items[i].data);
  return FirstError(items, count);
}

MgErr VIRefDoMethodChecked(uInt32 viRef, VIServerItem *method) {
  const ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || !ref->vi) return kErrBadVIRef;
  return NoItems(method, 1);
}

MgErr AppPropertyOp(uInt32 appRef, VIServerItem *items, int32 count) {
  return KnownApp(appRef) ? NoItems(items, count) : kErrBadAppRef;
}

MgErr AppMethodOp(uInt32 appRef, VIServerItem *method) {
  return KnownApp(appRef) ? NoItems(method, 1) : kErrBadAppRef;
}

MgErr ZRObjAttrOp(uInt32 objRef, VIServerItem *items, int32 count) {
  ObjRefRecord record;
  if (const MgErr err = ZRObjRefResolve(objRef, &record)) return err;
  return NoItems(items, count);
}

MgErr ZRObjMethOp(uInt32 objRef, VIServerItem *method) {
  ObjRefRecord record;
  if (const MgErr err = ZRObjRefResolve(objRef, &record)) return err;
  return NoItems(method, 1);
}
