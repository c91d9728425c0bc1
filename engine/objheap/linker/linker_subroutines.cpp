// Subroutine records and the links between them: a subroutine that calls
// another has the callee's entry written into its own block at each
// offset of its reference, and a subroutine whose public goes is unloaded
// (a code interface node is told first) and freed.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/extcode.h"
#include "zr/memory.h"
#include "zr/unit_access.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
// An offset in a subroutine block lies past its header and leaves room
// for a word; 0 means none and is not checked.
bool SubrSlotValid(const SubrRecord *record, int32 offset) {
  return offset >= kSubrHeaderSize && offset <= record->size - 4;
}

// The word a caller stores for the callee: its entry point, or the first
// entry of its entry table.
uInt32 EntryWord(const SubrRecord *callee) {
  if (!callee || !callee->entry) return 0;
  if (callee->version <= 3) return uInt32(uintptr_t(callee->entry));
  uInt32 first = 0;
  std::memcpy(&first, callee->entry, 4);
  return first;
}

template <class Fn>
void ForEachSubrSlot(LinkRef *ref, int32 index, SubrRecord *caller, const char *what, bool markBad, Fn fn) {
  if (!caller) return;
  const int32 count = LinkRefOffsetCount(ref);
  for (int32 i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1) && i < count; ++i) {
    const int32 offset = LinkRefOffsetAt(ref, i);
    if (offset == 0) continue;
    if (!SubrSlotValid(caller, offset)) {
      OH_WARN("%s", what);
      if (markBad) objheap::LinkMarkBad(ref);
      continue;
    }
    fn(reinterpret_cast<uInt8 *>(caller) + offset);
  }
}

SubrRecord *CallerRecord(const LinkRef *ref, void *ownerValue) {
  return static_cast<SubrRecord *>(ownerValue ? ownerValue : ref->owner->value);
}

// The unload call of a code interface node: versions 1 to 3 through the
// entry point with the unload message, later versions through the unload
// entry of their table.
void CallUnload(SubrRecord *record) {
  SubrEntryProc entry = nullptr;
  if (record->version <= 3) {
    record->callWords[0] = 0;
    record->callWords[1] = kSubrMsgUnload;
    record->callWords[2] = 0;
    entry = reinterpret_cast<SubrEntryProc>(record->entry);
  } else if (record->entry) {
    std::memcpy(&entry, static_cast<uInt8 *>(record->entry) + kSubrTableUnload, sizeof entry);
  }
  if (entry) (void)entry(record);
}
// What a subroutine holds outside its block: a code interface node is
// told it goes, its unit-access record and its copy in the temporary
// resource file go.
void ReleaseSubrRecord(SubrRecord *record, Bool32 hasBadRefs) {
  if (record->kind == kSubrKindCIN && !hasBadRefs) CallUnload(record);
  if (record->unitAccess) DisposeUnitAccess(record->unitAccess);
  record->unitAccess = nullptr;
  if (record->tempResId && record->tempResFile) {
    for (const uInt32 type : {kLinkSubroutine, kResPlatformType}) {
      if (const MgErr err = RemoveResource(record->tempResFile, type, record->tempResId))
        OH_WARN("subroutine copy %d not removed (err=%d)", int(record->tempResId), int(err));
    }
  }
  record->tempResId = 0;
  UnloadExternalCode(record->code);
  record->code = nullptr;
}
// True when a public other than pub names pub's subroutine.
bool HeldByAnother(const LinkObj *pub) {
  for (int32 b = 0; b < kLinkerNameChains; ++b) {
    const objheap::LinkBucket *bucket = objheap::LinkBucketAt(b);
    for (int32 i = 0; bucket && i < bucket->publics.Count(); ++i) {
      const LinkObj *other = *bucket->publics.At(i);
      if (other != pub && other->linkClass == kLinkSubroutine && other->value == pub->value) return true;
    }
  }
  return false;
}
}  // namespace

SubrRecord *NewSubrRecord(int32 codeSize) {
  if (codeSize < 0 || codeSize > 0x7FFFFFFF - kSubrHeaderSize) return nullptr;
  auto *record = reinterpret_cast<SubrRecord *>(DSNewPClr(size_t(kSubrHeaderSize + codeSize)));
  if (record) record->size = kSubrHeaderSize + codeSize;
  return record;
}

void DisposeSubrRecord(SubrRecord *record, Bool32 hasBadRefs) {
  if (!record) return;
  ReleaseSubrRecord(record, hasBadRefs);
  DSDisposePtr(reinterpret_cast<UPtr>(record));
}

namespace objheap {

void LinkPatchSubrIntoSubr(LinkRef *ref, LinkObj *target, int32 index, void *ownerValue) {
  const uInt32 word = EntryWord(static_cast<const SubrRecord *>(target->value));
  ForEachSubrSlot(ref, index, CallerRecord(ref, ownerValue), "patching ZRSB with ZRSB at bad offset", true,
                  [&](uInt8 *slot) { std::memcpy(slot, &word, 4); });
}

void LinkUnPatchSubrFromSubr(LinkRef *ref, int32 index, void *ownerValue) {
  ForEachSubrSlot(ref, index, CallerRecord(ref, ownerValue), "UnPatching ZRSB with ZRSB at bad offset", false,
                  [](uInt8 *slot) { std::memset(slot, 0, 4); });
}

void LinkReleaseSubroutine(LinkObj *pub) {
  // Released before its references go, freed after: they may write into
  // its block as they are unpatched. A block that another public names
  // too (a second section of its link info) stays until that one goes.
  auto *record = HeldByAnother(pub) ? nullptr : static_cast<SubrRecord *>(pub->value);
  if (record) ReleaseSubrRecord(record, (pub->flags & kLinkBad) ? 1 : 0);
  LinkDisposePublic(pub);
  if (record) DSDisposePtr(reinterpret_cast<UPtr>(record));
}

}  // namespace objheap

#undef OH_SOURCE
