// Adoption by the Front Panel: a decoration, control or group of controls
// placed on the panel, with the data controller that links each control
// to the VI's data. The lists changed come from the heap, so each is
// checked to be a sound list before it is read or grown; a grouper's
// parts are adopted into a copy of its list, which replaces the list only
// when every part was adopted (a failure disposes the copy).
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/vi.h"

using namespace panelobj;

namespace {

constexpr int32 kAdoptListClass = 7;  // "List"

// The kind of the VI owning the heap; -1 for a heap without one.
int32 AdoptVIKind(ObjHeap heap) {
  const VI *vi = ObjHeapOwnerVI(heap);
  return vi ? vi->kind : -1;
}

// Inserts entry at index into the list whose offset the object holds at
// byte `at` (a new list when it holds none). 0; 74 for a word that names
// no sound list (reported); 2 when memory runs out.
MgErr AdoptListInsert(ObjHeap heap, int32 object, int32 at, int32 entry, int32 index) {
  int32 list = *PanelRecord<int32>(heap, object + at);
  if (list == 0) {
    list = NewObject(heap, 4, kAdoptListClass);
    if (list == 0) return kErrMemFull;
    *PanelRecord<int32>(heap, object + at) = list;
  } else if (ListCount(heap, list) < 0) {
    DWarn("Adopt: list 0x%lx of object 0x%lx is no list of the heap", long(list), long(object));
    return kErrBadData;
  }
  if (const MgErr err = ObjListInsert(heap, &list, entry, index)) return err;
  *PanelRecord<int32>(heap, object + at) = list;
  return kErrNone;
}

int32 AdoptOwnerOf(ObjHeap heap, int32 object) { return PanelRecord<PanelPart>(heap, object)->owner; }
void AdoptSetOwner(ObjHeap heap, int32 object, int32 owner) { PanelRecord<PanelPart>(heap, object)->owner = owner; }

// The groupers being adopted, innermost first: a parts list that names one
// of them again is a cycle.
struct AdoptingGrouper {
  int32 grouper;
  const AdoptingGrouper *outer;
};

bool AdoptIsAdopting(const AdoptingGrouper *stack, int32 grouper) {
  for (; stack; stack = stack->outer)
    if (stack->grouper == grouper) return true;
  return false;
}

// One part of a grouper adopted: kAdoptDone, or the result that ends the
// grouper's adoption. copy is the copy of the grouper's parts list.
int32 AdoptGrouperPart(ObjHeap heap, int32 panel, int32 grouper, int32 part, int32 position, int32 copy,
                       const AdoptingGrouper *adopting);

int32 AdoptGrouperWithin(ObjHeap heap, int32 panel, int32 grouper, int32 position, const AdoptingGrouper *outer) {
  const AdoptingGrouper adopting = {grouper, outer};
  const int32 list = PanelRecord<PanelGrouper>(heap, grouper)->parts;
  int32 copy = 0;
  if (list != 0) {
    const int32 count = ListCount(heap, list);
    if (count < 0) {
      DWarn("AdoptGrouperToSupC: parts list 0x%lx of 0x%lx is no list of the heap", long(list), long(grouper));
      return kAdoptNoMemory;
    }
    copy = ObjToObj(heap, list, heap);
    if (copy == 0) {
      DWarn("AdoptGrouperToSupC: backup failed");
      return kAdoptNoMemory;
    }
    if (!(PanelPartOf(heap, grouper)->flags & kGrouperKeepParts)) {
      for (int32 i = 0; i < count; ++i) {
        const int32 part = ListEntry(heap, list, i);
        const int32 result = AdoptGrouperPart(heap, panel, grouper, part, position, copy, &adopting);
        if (result != kAdoptDone) {
          DisposeObject(heap, copy);
          return result;
        }
      }
    }
    PanelRecord<PanelGrouper>(heap, grouper)->parts = copy;
    DisposeObject(heap, list);
  }
  AdoptSetOwner(heap, grouper, panel);
  return oResize(heap, grouper, 0, 0) != 0 ? kAdoptNoMemory : kAdoptDone;
}

int32 AdoptGrouperPart(ObjHeap heap, int32 panel, int32 grouper, int32 part, int32 position, int32 copy,
                       const AdoptingGrouper *adopting) {
  // A grouper must hold its parts list to be followed.
  const bool known = HoldsRecord(heap, part, kOwnedRecord);
  const bool grouperPart = known && IsPlainGrouper(heap, part);
  if (!known || (grouperPart && GetObjSize(heap, part) < int32(sizeof(PanelGrouper)))) {
    DWarn("AdoptGrouperToSupC: entry 0x%lx of 0x%lx is no object of the heap", long(part), long(grouper));
    return kAdoptDone;
  }
  if (grouperPart) {
    if (AdoptIsAdopting(adopting, part)) {
      DWarn("AdoptGrouperToSupC: grouper 0x%lx contains itself", long(part));
      return kAdoptDone;
    }
    const int32 result = AdoptGrouperWithin(heap, panel, part, position, adopting);
    if (result == kAdoptDone) AdoptSetOwner(heap, part, grouper);
    return result;
  }
  if (IsControlFamily(heap, part) && HoldsRecord(heap, part, sizeof(PanelPart))) {
    if (AdoptOwnerOf(heap, part) != grouper) {
      DWarn("AdoptGrouperToSupC: incorrect owner of object");
      return kAdoptUnknown;
    }
    int32 dco = 0;
    if (AdoptDDOToSupC(heap, panel, part, position, &dco, kAdoptNew) != kAdoptDone) return kAdoptNoMemory;
    // Always a new controller: the control's owner was the grouper.
    PanelRecord<PanelDataController>(heap, dco)->flags |= kDCONewLink;
    ObjListReplace(heap, copy, part, dco);
    AdoptSetOwner(heap, dco, grouper);
    AdoptSetOwner(heap, part, dco);
    return kAdoptDone;
  }
  if (IsDataController(heap, part) && HoldsRecord(heap, part, sizeof(PanelFPDCO))) {
    if (AdoptOwnerOf(heap, part) != grouper) {
      DWarn("AdoptGrouperToSupC: incorrect owner of object");
      return kAdoptUnknown;
    }
    const int32 control = PanelRecord<PanelFPDCO>(heap, part)->display;
    int32 dco = 0;
    if (!HoldsRecord(heap, control, sizeof(PanelPart)) || !IsControlFamily(heap, control) ||
        AdoptDDOToSupC(heap, panel, control, position, &dco, kAdoptNew) != kAdoptDone || dco != part) {
      DWarn("AdoptGrouperToSupC: invalid object");
      return kAdoptNoMemory;
    }
    return kAdoptDone;
  }
  return kAdoptDone;  // decorations stay as they are
}

}  // namespace

int32 AdoptDDOToSupC(ObjHeap heap, int32 panel, int32 control, int32 position, int32 *dataController, int32 mask) {
  if (dataController) *dataController = 0;
  int32 dco = OwnerHolding(heap, control, sizeof(PanelDataController));
  if (dco != 0 && IsDataController(heap, dco)) {
    if (mask & kAdoptInsert) {
      if (oMsg3(heap, dco, 0, 0) == kAdoptNoMemory) return kAdoptNoMemory;
      AdoptSetOwner(heap, dco, panel);
    }
  } else {
    dco = NewObject(heap, sizeof(PanelFPDCO), kClassFrontPanelDataController);
    if (dco == 0) return kAdoptNoMemory;
    AdoptSetOwner(heap, dco, panel);
    if (oMsg44(heap, dco, control) == 0) {
      DisposeObject(heap, dco);  // nothing names it
      return kAdoptNoMemory;
    }
  }
  if (dataController) *dataController = dco;
  const int32 elements = PanelRecord<PanelCluster>(heap, panel)->elements;
  if (elements != 0 && ListCount(heap, elements) >= 0 && ObjListIndexOf(heap, elements, dco) >= 0) return kAdoptDone;
  return AdoptListInsert(heap, panel, offsetof(PanelCluster, elements), dco, position) ? kAdoptNoMemory : kAdoptDone;
}

int32 AdoptGrouperToSupC(ObjHeap heap, int32 panel, int32 grouper, int32 position) {
  if (!HoldsRecord(heap, panel, sizeof(PanelFrontPanel)) || !HoldsRecord(heap, grouper, sizeof(PanelGrouper))) {
    DWarn("AdoptGrouperToSupC: invalid object");
    return kAdoptNoMemory;
  }
  return AdoptGrouperWithin(heap, panel, grouper, position, nullptr);
}

int32 SupCAdopt(ObjHeap heap, int32 panel, int32 object, int32 position, int32 mask) {
  if (!HoldsRecord(heap, panel, sizeof(PanelFrontPanel)) || !HoldsRecord(heap, object, kOwnedRecord)) {
    DWarn("SupCMeth::Adopt: object 0x%lx is no object of the heap", long(object));
    return kAdoptUnknown;
  }
  const int32 kind = AdoptVIKind(heap);
  // Refused before any list changes.
  if ((PanelRecord<PanelPart>(heap, object)->flags & kPartGrabBit) && kind != kVIKindClipboard) {
    DWarn("SupCMeth::Adopt: mask not set, or wrong VI type");
    return kAdoptRefused;
  }
  const bool isPart = HoldsRecord(heap, object, sizeof(PanelPart));
  int32 member = object;
  if (mask & kAdoptNew) {
    if (isPart && IsPlainGrouper(heap, object)) {
      if (const int32 result = AdoptGrouperToSupC(heap, panel, object, position); result != kAdoptDone) return result;
    } else if (isPart && IsControlFamily(heap, object)) {
      const int32 former = AdoptOwnerOf(heap, object);
      int32 dco = 0;
      if (AdoptDDOToSupC(heap, panel, object, position, &dco, mask) != kAdoptDone) return kAdoptNoMemory;
      if (dco != former) PanelRecord<PanelDataController>(heap, dco)->flags |= kDCONewLink;
      member = dco;
    } else if (!(isPart && IsDecorationFamily(heap, object))) {
      DWarn("SupCMeth::Adopt: unknown class");
      return kAdoptUnknown;
    }
  } else {
    const int32 owner = OwnerHolding(heap, object, sizeof(PanelDataController));
    if (owner != 0 && IsDataController(heap, owner)) member = owner;
  }
  if (mask & kAdoptInsert) {
    AdoptSetOwner(heap, member, panel);
    const int32 at = (mask & kAdoptNew) ? 0 : position;
    if (AdoptListInsert(heap, panel, offsetof(PanelCluster, members), member, at)) return kAdoptNoMemory;
  }
  if (!isPart) return kAdoptDone;
  PanelPart *p = PanelPartOf(heap, object);
  if (kind != kVIKindPanelOnly) p->flags &= ~kPartHidden;
  p->flags &= ~kPartGrabBit;
  p->partId = 0;
  p->partIndex = 0;
  p->delegatePartId = 0;
  p->resizeMode = 0;
  return kAdoptDone;
}

int32 SupCMethAdopt(ObjHeap heap, int32 panel, ObjArg object, ObjArg position, ObjArg mask, ObjArg, ObjArg) {
  return SupCAdopt(heap, panel, int32(object), int32(position), int32(mask));
}
