// What VI records ask of the linker: their publics (the VI itself, its
// panel heap, its data space) made, found and disposed, and the questions
// about their callers.
#include "objheap/objheap_internal.h"
#include "zr/exec_abi.h"
#include "zr/vi.h"

namespace {
uInt32 VIClassOf(const VI *vi) { return vi->kind == kVIKindControl ? kLinkControl : kLinkVI; }

// The public of value and class under the VI's name.
LinkObj *PublicOf(const VI *vi, const void *value, uInt32 linkClass) {
  return vi && value ? FindLinkObj(VIName(vi), linkClass, value) : nullptr;
}

VI *DataSpaceVI(UHandle ds) { return ds && *ds ? DSField<VI *>(*ds, ZR_DS_VI) : nullptr; }
}  // namespace

MgErr LinkPublishVI(VI *vi) {
  if (!vi) return kErrArg;
  // A name that another VI in memory already publishes leaves this VI
  // unpublished (found by value only); only memory failures fail.
  if (vi->fpHeap &&
      LinkCreatePublic(vi->fpHeap, VIName(vi), kLinkPanelHeap, nullptr, vi->path, nullptr) == kErrMemFull)
    return kErrMemFull;
  if (LinkCreatePublic(vi, VIName(vi), VIClassOf(vi), nullptr, vi->path, nullptr) == kErrMemFull) {
    LinkUnpublishValue(vi->fpHeap, kLinkPanelHeap);
    return kErrMemFull;
  }
  return kErrNone;
}

MgErr LinkPublishDataSpace(VI *vi, UHandle ds) {
  if (!vi || !ds || DataSpaceVI(ds) != vi) return kErrArg;
  return LinkCreatePublic(ds, VIName(vi), kLinkDataSpace, nullptr, vi->path, nullptr);
}

void LinkUnpublishValue(void *value, uInt32 linkClass) {
  if (!value) return;
  const VI *vi = nullptr;
  switch (linkClass) {
    case kLinkVI: case kLinkControl: vi = static_cast<const VI *>(value); break;
    case kLinkPanelHeap: vi = ObjHeapOwnerVI(static_cast<ObjHeap>(value)); break;
    case kLinkDataSpace: vi = DataSpaceVI(static_cast<UHandle>(value)); break;
    default: return;
  }
  LinkDisposePublic(PublicOf(vi, value, linkClass));
}

void LinkUnpublishVI(VI *vi) {
  if (!vi) return;
  LinkUnpublishValue(vi->fpHeap, kLinkPanelHeap);
  LinkUnpublishValue(vi->dataSpace, kLinkDataSpace);
  LinkUnpublishValue(vi, VIClassOf(vi));
}

LinkObj *LinkVIPublic(const VI *vi) { return vi ? PublicOf(vi, vi, VIClassOf(vi)) : nullptr; }

LinkObj *LinkHeapPublic(ObjHeap heap) { return PublicOf(ObjHeapOwnerVI(heap), heap, kLinkPanelHeap); }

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

VI *LinkFindVIByName(ConstPStr name) {
  if (LinkObj *pub = FindLinkObj(name, kLinkVI, nullptr)) return static_cast<VI *>(pub->value);
  if (LinkObj *pub = FindLinkObj(name, kLinkControl, nullptr)) return static_cast<VI *>(pub->value);
  return nullptr;
}
