// What VI records ask of the linker: their publics (the VI itself, its
// panel heap, its data space) made, found and disposed, and the questions
// about their callers.
#include "objheap/heap/objheap_internal.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
uInt32 VIClassOf(const VI *vi) { return vi->kind == kVIKindControl ? kLinkControl : kLinkVI; }

// The public of value and class under the VI's name.
LinkObj *PublicOf(const VI *vi, const void *value, uInt32 linkClass) {
  return vi && value ? FindLinkObj(VIName(vi), linkClass, value) : nullptr;
}

VI *DataSpaceVI(UHandle ds) { return ds && *ds ? DSField<VI *>(*ds, ZR_DS_VI) : nullptr; }

void TakeSignature(uInt32 signature[3], const VI *vi) {
  for (int32 i = 0; i < 3; ++i) signature[i] = vi->viSignature[i];
}

// The public and the clients it has take the VI's signature.
void SignPublic(LinkObj *pub, const VI *vi) {
  TakeSignature(pub->signature, vi);
  for (int32 i = 0; i < pub->clients.Count(); ++i) TakeSignature((*pub->clients.At(i))->signature, vi);
}

// A new public of the VI's item that carries the VI's signature (the
// references it bound at once take it too).
MgErr PublishWithSignature(VI *vi, void *value, uInt32 linkClass) {
  LinkObj *pub = nullptr;
  const MgErr err = LinkCreatePublic(value, VIName(vi), linkClass, nullptr, vi->path, &pub);
  if (pub) SignPublic(pub, vi);
  return err;
}
}  // namespace

MgErr LinkPublishVI(VI *vi) {
  if (!vi) return kErrArg;
  // A name that another VI in memory already publishes leaves this VI
  // unpublished (found by value only); only memory failures fail.
  if (vi->fpHeap && PublishWithSignature(vi, vi->fpHeap, kLinkPanelHeap) == kErrMemFull) return kErrMemFull;
  if (PublishWithSignature(vi, vi, VIClassOf(vi)) == kErrMemFull) {
    LinkUnpublishValue(vi->fpHeap, kLinkPanelHeap);
    return kErrMemFull;
  }
  return kErrNone;
}

MgErr LinkPublishDataSpace(VI *vi, UHandle ds) {
  if (!vi || !ds || DataSpaceVI(ds) != vi) return kErrArg;
  return PublishWithSignature(vi, ds, kLinkDataSpace);
}

// By value, not by the VI's name: link info publishes its owner under the
// name each section stores, and a public left behind under another name
// would point at freed memory once the item goes. Disposing one public may
// dispose others (targets left without clients), so the search starts
// again after each.
void LinkUnpublishValue(void *value, uInt32 linkClass) {
  if (!value) return;
  linkClass = objheap::LinkPublicClassFor(linkClass);
  while (LinkObj *pub = objheap::LinkFindPublicOf(value, linkClass)) LinkDisposePublic(pub);
}

void LinkUnpublishVI(VI *vi) {
  if (!vi) return;
  LinkUnpublishValue(vi->fpHeap, kLinkPanelHeap);
  LinkUnpublishValue(vi->dataSpace, kLinkDataSpace);
  LinkUnpublishValue(vi, VIClassOf(vi));
}

LinkObj *LinkVIPublic(const VI *vi) { return vi ? PublicOf(vi, vi, VIClassOf(vi)) : nullptr; }

// A VI without a panel heap (one renamed before its panel loads) has none.
LinkObj *LinkHeapPublic(ObjHeap heap) { return heap ? PublicOf(ObjHeapOwnerVI(heap), heap, kLinkPanelHeap) : nullptr; }

LinkObj *LinkDataSpacePublic(UHandle ds) { return PublicOf(DataSpaceVI(ds), ds, kLinkDataSpace); }

Bool32 LinkVIHasCallers(const VI *vi) {
  const LinkObj *pub = LinkVIPublic(vi);
  for (int32 i = 0; pub && i < pub->clients.Count(); ++i)
    if (objheap::LinkOwnerVI((*pub->clients.At(i))->owner) != vi) return 1;
  return 0;
}

Bool32 LinkUnlinkVIRefs(VI *vi) {
  bool all = true;
  for (LinkObj *pub : {LinkVIPublic(vi), vi ? LinkHeapPublic(vi->fpHeap) : nullptr}) {
    while (pub && pub->references.Count() > 0) {
      LinkRef *ref = *pub->references.At(pub->references.Count() - 1);
      if (!LinkRemoveOffset(pub, kLinkRemoveAll, ref->name->name, ref->linkClass)) {
        all = false;
        break;
      }
    }
  }
  return all ? 1 : 0;
}

void LinkRefreshVIPublics(VI *vi) {
  LinkObj *pub = LinkVIPublic(vi);
  if (!pub) return;
  for (LinkObj *p : {pub, LinkHeapPublic(vi->fpHeap), LinkDataSpacePublic(vi->dataSpace)}) {
    if (p && !objheap::LinkSetPath(&p->path, vi->path)) OH_WARN("RefreshVIPublics: path not copied");
    if (p && p != pub) TakeSignature(p->signature, vi);
  }
  const TypeDesc *pane = vi->connPane ? *vi->connPane : nullptr;
  for (int32 i = 0; pane && i < pub->clients.Count(); ++i) {
    LinkRef *client = *pub->clients.At(i);
    if (client->owner->linkClass != kLinkVI && client->owner->linkClass != kLinkControl) continue;
    if (!objheap::LinkReplaceQualifier(&client->qualifier, *vi->connPane))
      OH_WARN("RefreshVIPublics: no room for the connector pane of \"%p\"", VIName(vi));
  }
}

VI *LinkFindVIByName(ConstPStr name) {
  if (LinkObj *pub = FindLinkObj(name, kLinkVI, nullptr)) return static_cast<VI *>(pub->value);
  if (LinkObj *pub = FindLinkObj(name, kLinkControl, nullptr)) return static_cast<VI *>(pub->value);
  return nullptr;
}

void LinkCopyVISignature(VI *vi) {
  LinkObj *pub = LinkVIPublic(vi);
  if (!pub || (!vi->viSignature[0] && !vi->viSignature[1] && !vi->viSignature[2])) return;
  SignPublic(pub, vi);
}

#undef OH_SOURCE
