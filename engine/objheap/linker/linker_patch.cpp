// Patching a bound reference: the target's item is written into the owner
// at each of the reference's offsets, by the reference's class and the
// owner's class. Offsets come from files, so each is checked against the
// place it is written to: a data-space slot lies in 336 .. size - 4 (a
// subVI data-space slot also at 208). A bad offset is never written; the
// reference and its owner are marked bad, so that the owner cannot run
// with an empty slot.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/ext_func.h"
#include "zr/extcode.h"
#include "zr/memory.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {

void StoreWord(UHandle ds, int32 offset, uInt32 word) { std::memcpy(*ds + offset, &word, 4); }

// The function address of an 'XFun' record: its second word.
uInt32 FunctionAddress(UHandle function) {
  uInt32 word = 0;
  if (function && *function && DSGetHandleSize(function) >= 8) std::memcpy(&word, *function + 4, 4);
  return word;
}

// Stores word at every offset of the reference (or offset number index)
// in a data space; what bad writes: the name of the patch in the warning.
template <class WordFor>
void PatchDataSpace(LinkRef *ref, int32 index, UHandle ds, bool subVISlot, const char *what, WordFor wordFor) {
  if (!ds || !*ds || DSField<uInt8>(*ds, ZR_DS_MISMATCH)) return;  // a mismatched data space is never written
  const int32 count = LinkRefOffsetCount(ref);
  for (int32 i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1) && i < count; ++i) {
    const int32 offset = LinkRefOffsetAt(ref, i);
    if (!objheap::LinkDSSlotValid(ds, offset, subVISlot)) {
      OH_WARN("%s", what);
      objheap::LinkMarkBad(ref);
      continue;
    }
    StoreWord(ds, offset, wordFor(ds));
  }
}

void PatchVIDS(LinkRef *ref, LinkObj *target, int32 index, void *ownerValue) {
  UHandle callerDS = objheap::LinkOwnerDS(ref, ownerValue);
  UHandle calleeDS = static_cast<UHandle>(target->value);
  VI *callee = calleeDS && *calleeDS ? DSField<VI *>(*calleeDS, ZR_DS_VI) : nullptr;
  const bool reentrant = callee && (callee->viFlags & kVIReentrant) && callee->code;
  PatchDataSpace(ref, index, callerDS, true, "patching DS with subVI DS at bad offset", [&](UHandle ds) -> uInt32 {
    // The slot holds the block address: the callee's code addresses its
    // data space directly, as EBP does for its own.
    if (!reentrant) return uInt32(uintptr_t(*calleeDS));
    UHandle clone = objheap::LinkMakeClone(target);
    if (!clone) {
      // Two callers never share one data space of a reentrant VI: the
      // caller stays unbound here and cannot run.
      objheap::LinkMarkBad(ref);
      return 0;
    }
    DSField<UHandle>(*clone, ZR_DS_CLONE_CALLER) = ds;
    return uInt32(uintptr_t(*clone));
  });
}

// The function part of an external function's linker name as a C
// string: false when the name has none (a malformed name is reported by
// the parse).
bool ExtFuncNameFromLinkerName(ConstPStr name, char out[256]) {
  uInt8 function[kLinkerNamePartBytes];
  (void)ParseLinkerName(name, nullptr, function, nullptr);
  if (function[0] == 0) return false;
  std::memcpy(out, function + 1, size_t(function[0]) + 1);
  return true;
}

// 'XLib' held by an 'XFun' public: the function's address is looked up in
// the library and every client of the function is patched again.
void BindFunction(LinkRef *ref, LinkObj *library, void *ownerValue) {
  LinkObj *function = ref->owner;
  UHandle record = static_cast<UHandle>(ownerValue ? ownerValue : function->value);
  if (!record || DSGetHandleSize(record) < 8) return;
  if (!objheap::LinkSetPath(&function->path, library->path)) OH_WARN("function path not copied");
  void *address = nullptr;
  char functionName[256];
  if (!objheap::LinkLibraryPasses(library) || !ExtFuncNameFromLinkerName(function->name->name, functionName)) {
    objheap::LinkMarkBad(ref);
  } else {
    auto *module = static_cast<ExtLibModule *>(static_cast<void *>(*static_cast<UHandle>(library->value)));
    if (LoadExternalFunc(functionName, module, &address) != kErrNone) address = nullptr;
  }
  const uInt32 word = uInt32(uintptr_t(address));
  std::memcpy(*record + 4, &word, 4);
  for (int32 i = 0; i < function->clients.Count(); ++i) {
    LinkRef *client = *function->clients.At(i);
    client->Patch(function, kLinkAllOffsets);
  }
}

}  // namespace

void LinkRef::Patch(LinkObj *targetPublic, int32 index, void *ownerValue) {
  if (!targetPublic || !owner) return;
  const uInt32 ownerClass = owner->linkClass;
  if (objheap::LinkIsVIClass(linkClass)) {
    if (ownerClass == kLinkVI || ownerClass == kLinkControl)
      objheap::LinkCheckCall(this, static_cast<VI *>(owner->value), static_cast<VI *>(targetPublic->value));
    else if (ownerClass == kLinkPanelHeap)
      objheap::LinkBindPanelObjects(this, targetPublic, index);
    else
      OH_WARN("bad ext class referencing VI");
    return;
  }
  switch (linkClass) {
    case kLinkDataSpace:
      if (ownerClass == kLinkDataSpace)
        PatchVIDS(this, targetPublic, index, ownerValue);
      else
        OH_WARN("bad ext class referencing VIDS");
      return;
    case kLinkSubroutine:
      if (ownerClass == kLinkDataSpace) {
        PatchDataSpace(this, index, objheap::LinkOwnerDS(this, ownerValue), false, "patching DS with ZRSB at bad offset",
                       [&](UHandle) { return uInt32(uintptr_t(targetPublic->value)); });
        // A subroutine VI shows whether its subroutine runs one clump at a time.
        VI *vi = objheap::LinkOwnerVI(owner);
        const auto *record = static_cast<const SubrRecord *>(targetPublic->value);
        if (vi && (vi->viFlags & kVISubroutine) && record && record->unitAccess) VIRefreshStateDisplay(vi);
      } else if (ownerClass == kLinkSubroutine) {
        objheap::LinkPatchSubrIntoSubr(this, targetPublic, index, ownerValue);
      } else {
        OH_WARN("bad ext class referencing ZRSB");
      }
      return;
    case kLinkFunction:
      if (ownerClass == kLinkDataSpace) {
        const uInt32 address = FunctionAddress(static_cast<UHandle>(targetPublic->value));
        if (!address) objheap::LinkSetUnboundFunction();
        PatchDataSpace(this, index, objheap::LinkOwnerDS(this, ownerValue), false, "patching DS with XFun at bad offset",
                       [&](UHandle) { return address; });
      } else {
        OH_WARN("bad ext class referencing ExtFunc");
      }
      return;
    case kLinkLibrary:
      if (ownerClass == kLinkFunction)
        BindFunction(this, targetPublic, ownerValue);
      else
        OH_WARN("bad ext class referencing ExtLib");
      return;
    case kLinkScriptTable:
      if (ownerClass == kLinkDataSpace)
        PatchDataSpace(this, index, objheap::LinkOwnerDS(this, ownerValue), false, "patching DS with Script Node at bad offset",
                       [&](UHandle) { return uInt32(uintptr_t(targetPublic->value)); });
      else
        OH_WARN("bad ext class referencing ScriptNode");
      return;
    case kLinkPanelHeap:
      return;
    default: {
      char text[5];
      objheap::LinkClassText(linkClass, text);
      OH_WARN("unknown class(%s) in LinkRef::Patch", text);
    }
  }
}

namespace objheap {

bool LinkDSSlotValid(UHandle ds, int32 offset, bool subVISlot) {
  if (subVISlot && offset == kLinkSubVISlot) return true;
  return offset >= kLinkDSFirstOffset && offset <= DSGetHandleSize(ds) - 4;
}

void LinkMarkBad(LinkRef *ref) {
  ref->flags |= kLinkBad;
  if (!ref->owner) return;
  ref->owner->flags |= kLinkBad;
  if (VI *vi = LinkOwnerVI(ref->owner)) vi->viFlags |= kVIBadSubVI;
}

}  // namespace objheap

#undef OH_SOURCE
