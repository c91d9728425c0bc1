// The nodes that work on an open reference: property node (type 4),
// invoke node (6) and close reference (5). A property or invoke node whose
// reference is -1 works on the calling VI (kind 2), whose own reference it
// opens once and then keeps in its reference input, or on its own panel
// object (object kinds), through a reference made for the call.
#include <cstring>

#include "server/vi_server_nodes_internal.h"
#include "zr/obj_refs.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"

namespace {
constexpr uInt32 kOwnRefOptionsTemplate = 0x602;
constexpr uInt32 kOwnRefOptions = 0x600;
constexpr uInt32 kVIRefThisVI = 0x100000;  // the VI's own reference: closing it leaves it open

// The calling VI's own reference, opened by its name on the local
// application the first time.
MgErr ThisVIRef(VI *vi, uInt32 *ref) {
  if (!vi) return kErrBadVIRef;
  if (vi->thisVIRef && ResolveVIRef(vi->thisVIRef)) {
    *ref = vi->thisVIRef;
    return kErrNone;
  }
  const uInt32 options = VIIsTemplate(vi) ? kOwnRefOptionsTemplate : kOwnRefOptions;
  uInt32 id = 0;
  if (const MgErr err = AppOpenVIRefByName(ThisAppRefId(), VIName(vi), options, 0, 0, &id, nullptr, 0)) return err;
  if (ZRVIRef *record = ResolveVIRef(id)) record->flags |= kVIRefThisVI;
  vi->thisVIRef = id;
  *ref = id;
  return kErrNone;
}

// Values that a pending operation produced: one 32-bit word per item, into
// the item's data.
void CopyValues(PropertyNode *n, const VIServerPending *pending) {
  n->error = pending->result;
  if (!pending->values || !*pending->values) return;
  const int32 words = DSGetHandleSize(pending->values) / 4;
  for (int32 i = 0; i < n->count && i < words; ++i)
    if (n->items[i].data) std::memcpy(n->items[i].data, *pending->values + 4 * i, 4);
}

void CopyAttr(UIProcNode *node, const VIServerPending *pending) {
  CopyValues(reinterpret_cast<PropertyNode *>(node), pending);
}
void ZRObjAttrCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "ZRObjAttrCallback: no Occurence", CopyAttr);
}
void ZRObjMethCallback(VIServerPending *pending, void *request) {
  CompleteNode(pending, request, "ZRObjMethCallback: no occurrence", CopyAttr);
}

// Kinds 1 and 2 and object kinds, for properties (method false) and
// methods.
int32 PropertyOrMethod(UIProcNode *node, bool method) {
  auto *n = reinterpret_cast<PropertyNode *>(node);
  const VIServerCallback callback = method ? ZRObjMethCallback : ZRObjAttrCallback;
  if (n->refKind == kRefKindApp)
    return StartOp(node, callback, &n->error, [&] {
      return method ? AppMethodOp(n->ref, n->items) : AppPropertyOp(n->ref, n->items, n->count);
    });
  if (n->refKind == kRefKindVI) {
    if (n->ref == kRefThis) {
      uInt32 own = 0;
      if ((n->error = ThisVIRef(n->vi, &own)) != kErrNone) return 0;
      n->ref = own;
    }
    return StartOp(node, callback, &n->error, [&] {
      return method ? VIRefDoMethodChecked(n->ref, n->items) : VIPropertyOp(n->ref, n->items, n->count);
    });
  }
  const bool own = n->ref == kRefThis;
  if (own && (n->error = ZRObjRefForObject(n->vi, n->object, &n->ref)) != kErrNone) {
    n->ref = kRefThis;
    return 0;
  }
  const int32 pending = StartOp(node, callback, &n->error, [&] {
    return method ? ZRObjMethOp(n->ref, n->items) : ZRObjAttrOp(n->ref, n->items, n->count);
  });
  if (own) n->ref = kRefThis;
  return pending;
}

int32 PropertyNodeProc(UIProcNode *node) { return PropertyOrMethod(node, false); }
int32 InvokeNodeProc(UIProcNode *node) { return PropertyOrMethod(node, true); }

int32 CloseRefProc(UIProcNode *node) {
  auto *n = reinterpret_cast<CloseRefNode *>(node);
  if (n->refKind == kRefKindVI)
    n->error = CloseVIRef(n->ref);
  else if (n->refKind == kRefKindApp)
    n->error = n->ref == kRefThis ? kErrNone : CloseAppRef(n->ref);
  else
    n->error = ZRObjRefRelease(n->ref);
  return 0;
}
}  // namespace

void InstallVIServerRefProcs(void) {
  SetUIProcedure(kUIProcPropertyNode, PropertyNodeProc, nullptr);
  SetUIProcedure(kUIProcInvokeNode, InvokeNodeProc, nullptr);
  SetUIProcedure(kUIProcCloseRef, CloseRefProc, nullptr);
}
