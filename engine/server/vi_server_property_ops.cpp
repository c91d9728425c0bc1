// Properties and methods of applications, VIs and panel objects as far as
// the engine holds them: the reference is resolved first (its error
// answers the whole node), then each item gets its own error. A VI's name
// and its connector type are read; nothing is written yet.
#include <cstring>

#include "zr/call_by_ref.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_server_ops.h"

namespace {
constexpr uInt32 kLocalApp = 0xFFFFFFFFu;

MgErr ReadVIProperty(const VI *vi, int32 property, void *data) {
  switch (property) {
    case kVIPropName:
      return CopyPStrToDSLStr(VIName(vi), static_cast<LStrHandle *>(data));
    case kVIPropConnectorInternal: {
      const TypeDesc *fn = vi->dataSpace && *vi->dataSpace ? DSConnectorType(*vi->dataSpace) : nullptr;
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

bool KnownApp(uInt32 appRef) { return appRef == kLocalApp || ResolveZRAppRef(appRef) != nullptr; }
}  // namespace

MgErr VIRefGetAttrChecked(uInt32 viRef, int32 property, void *data) {
  const ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || !ref->vi) return kErrBadVIRef;
  return ReadVIProperty(ref->vi, property, data);
}

MgErr VIPropertyOp(uInt32 viRef, VIServerItem *items, int32 count) {
  const ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || !ref->vi) return kErrBadVIRef;
  for (int32 i = 0; i < count; ++i)
    items[i].error = items[i].write ? kErrNotSupported : ReadVIProperty(ref->vi, items[i].id, items[i].data);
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
