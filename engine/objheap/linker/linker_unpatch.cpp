// Unpatching a reference: the slots Patch wrote are cleared, a clone made
// for the slot is disposed, and a subVI call is undone (or, for a
// reference that was never bound, its caller is marked broken). Offsets
// are checked as Patch checks them; a bad one is left as it was.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {

// Calls fn(slot) for every checked offset of the reference (or offset
// number index) in a data space.
template <class Fn>
void ForEachSlot(LinkRef *ref, int32 index, UHandle ds, bool subVISlot, const char *what, Fn fn) {
  if (!ds || !*ds || DSField<uInt8>(*ds, ZR_DS_MISMATCH)) return;
  const int32 count = LinkRefOffsetCount(ref);
  for (int32 i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1) && i < count; ++i) {
    const int32 offset = LinkRefOffsetAt(ref, i);
    if (!objheap::LinkDSSlotValid(ds, offset, subVISlot)) {
      OH_WARN("%s", what);
      continue;
    }
    fn(ds, offset);
  }
}

void ClearSlot(UHandle ds, int32 offset) { std::memset(*ds + offset, 0, 4); }

// A subVI data-space slot holds a block address: a clone stored there is
// disposed, a shared data space loses its parent link. A word that is
// neither (never patched, or read from a file) is only cleared.
void UnPatchVIDS(LinkRef *ref, int32 index, void *ownerValue) {
  LinkObj *target = ref->target;
  ForEachSlot(ref, index, objheap::LinkOwnerDS(ref, ownerValue), true, "UnPatching DS with subVI DS at bad offset",
              [&](UHandle ds, int32 offset) {
                UPtr stored;
                std::memcpy(&stored, *ds + offset, sizeof stored);
                ClearSlot(ds, offset);
                if (!target || !stored) return;
                for (int32 i = 0; i < LinkObjCloneCount(target); ++i) {
                  UHandle clone = LinkObjCloneAt(target, i);
                  if (*clone == stored) {
                    objheap::LinkDisposeClone(target, clone);
                    return;
                  }
                }
                UHandle callee = static_cast<UHandle>(target->value);
                if (callee && *callee == stored) DSField<UHandle>(*callee, ZR_DS_CLONE_CALLER) = nullptr;
              });
}

void UnbindFunction(LinkRef *ref, void *ownerValue) {
  LinkObj *function = ref->owner;
  UHandle record = static_cast<UHandle>(ownerValue ? ownerValue : function->value);
  if (record && DSGetHandleSize(record) >= 8) std::memset(*record + 4, 0, 4);
  for (int32 i = 0; i < function->clients.Count(); ++i) (*function->clients.At(i))->UnPatch(kLinkAllOffsets);
}

}  // namespace

void LinkRef::UnPatch(int32 index, void *ownerValue) {
  if (!owner) return;
  const uInt32 ownerClass = owner->linkClass;
  if (objheap::LinkIsVIClass(linkClass)) {
    if (ownerClass == kLinkVI || ownerClass == kLinkControl || ownerClass == kLinkProxy)
      objheap::LinkUncheckCall(this, static_cast<VI *>(owner->value));
    else if (ownerClass == kLinkPanelHeap)
      objheap::LinkUnbindPanelObjects(this, index);
    else
      OH_WARN("bad ext class UnPatching VI");
    return;
  }
  const auto clearIn = [&](const char *what) {
    ForEachSlot(this, index, objheap::LinkOwnerDS(this, ownerValue), false, what, ClearSlot);
  };
  switch (linkClass) {
    case kLinkDataSpace:
      if (ownerClass == kLinkDataSpace)
        UnPatchVIDS(this, index, ownerValue);
      else
        OH_WARN("bad ext class UnPatching DS");
      return;
    case kLinkSubroutine:
      if (ownerClass == kLinkDataSpace)
        clearIn("UnPatching DS with ZRSB at bad offset");
      else if (ownerClass == kLinkSubroutine)
        objheap::LinkUnPatchSubrFromSubr(this, index, ownerValue);
      else if (ownerClass != kLinkPanelHeap)  // nothing is written into a panel heap
        OH_WARN("bad ext class UnPatching ZRSB");
      return;
    case kLinkFunction:
      if (ownerClass == kLinkDataSpace)
        clearIn("UnPatching DS with XFun at bad offset");
      else
        OH_WARN("bad ext class unpatching XFun");
      return;
    case kLinkLibrary:
      if (ownerClass == kLinkFunction)
        UnbindFunction(this, ownerValue);
      else
        OH_WARN("bad ext class unpatching XFun");
      return;
    case kLinkScriptTable:
      if (ownerClass == kLinkDataSpace)
        clearIn("UnPatching DS with ScriptNode Table at bad offset");
      else
        OH_WARN("bad ext class unpatching ScriptNode Func Table");
      return;
    case kLinkPanelHeap:
      return;
    default: {
      char text[5];
      objheap::LinkClassText(linkClass, text);
      OH_WARN("unknown class(%s) in LinkRef::UnPatch", text);
    }
  }
}

#undef OH_SOURCE
