// Creating a VI record (NewVICore): its name, its panel heap with the
// panel's top object and lists, its icon, the window settings of its kind,
// its publics, its place on the VI list and its instrument type record.
// Any failure disposes whatever was made and answers NULL.
#include <cstring>
#include <new>

#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"

#define OH_SOURCE "instr"

namespace {
constexpr int32 kPanelHeapSize = 2000;
constexpr int32 kPanelAuxSize = 56;
constexpr int32 kPanelBlockSize = 256;
constexpr int32 kTopLevelRecordSize = 18;
constexpr int32 kTopLevelFileRecordSize = 28;
constexpr int32 kIconClipboard = 5468;
constexpr int32 kIconOther = 5500;
const uInt8 kFrontPanelClass[] = "\x0B" "Front Panel";
const uInt8 kListClass[] = "\x04" "List";

bool HasPanelHeap(int32 kind) { return kind != kVIKindProxyCaller && kind != kVIKindProxy; }
bool IsTopLevel(int32 kind) { return kind == kVIKindTopLevel || kind == kVIKindTopLevelAlt; }
bool IsListedKind(int32 kind) {
  return kind != kVIKindPanelOnly && kind != kVIKindUnlisted && kind != kVIKindClipboard &&
         kind != kVIKindPanelOnlyOwnDS;
}

// A word of the panel heap's root record (kHdrExt*).
int32 &RootWord(ObjHeap heap, int32 field) {
  return *reinterpret_cast<int32 *>(objheap::Bytes(heap) + (*heap)->root + field);
}

// A new VI record holding a reference to its name; NULL without memory.
VI *NewRecord(ConstPStr name) {
  LinkerName *record = FindOrCreateLinkerName(name, nullptr);
  if (!record) return nullptr;
  void *memory = AZNewPClr(sizeof(VI));
  if (!memory) {
    ++record->count;  // taken and dropped, so that an unheld record goes
    ReleaseLinkerName(record);
    return nullptr;
  }
  VI *vi = new (memory) VI();
  vi->name = record;
  ++record->count;
  return vi;
}

// The panel heap with its top object and lists: false on a failure.
bool MakePanelHeap(VI *vi) {
  ObjHeap heap = NewObjHeap(kPanelHeapSize, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!heap) return false;
  vi->fpHeap = heap;
  UHandle block = AZNewHClr(kPanelBlockSize);
  if (!block) return false;
  RootWord(heap, kHdrExtBlock256) = int32(uintptr_t(block));
  RootWord(heap, kHdrExtOwnerVI) = int32(uintptr_t(vi));
  const int32 top = NewObjectByClassName(heap, kFrontPanelClass);
  if (!top) {
    OH_PRINTF("Could not create supercluster");
    return false;
  }
  // The panel's own set-up step; the heap keeps the top object whatever
  // the step answers.
  (void)oMsg45(heap, top);
  RootWord(heap, kHdrExtTopObject) = top;
  if (!(vi->panelList = NewObjectByClassName(heap, kListClass))) {
    OH_PRINTF("Could not create list");
    return false;
  }
  if (IsTopLevel(vi->kind)) {
    if (!(vi->blinkList = NewObjectByClassName(heap, kListClass))) {
      OH_PRINTF("Could not create blink timer");
      return false;
    }
  }
  switch (vi->kind) {
    case kVIKindTopLevel: case kVIKindClipboard: case kVIKindSubVI: case kVIKindControl: case kVIKindOther:
      return (vi->panelAux = AZNewHClr(kPanelAuxSize)) != nullptr;
    default:
      return true;
  }
}

// Window attributes and window kind of a kind's panel; the attributes
// are kept in the panel's root record too.
void SetWindowSettings(VI *vi) {
  switch (vi->kind) {
    case kVIKindPanelOnly: vi->windowAttributes = 0, vi->windowKind = 13; break;
    case kVIKindUnlisted: vi->windowAttributes = 0, vi->windowKind = 14; break;
    case kVIKindClipboard: vi->windowAttributes = 3, vi->windowKind = 60; break;
    case kVIKindPanelOnlyOwnDS: vi->windowAttributes = 27, vi->windowKind = 60; break;
    default: vi->windowAttributes = 31, vi->windowKind = 60; break;
  }
  std::memcpy(objheap::Bytes(vi->fpHeap) + (*vi->fpHeap)->root + kHdrExtWindowAttributes, &vi->windowAttributes,
              sizeof vi->windowAttributes);
  SetVIWindowMenuBar(vi);
}

// The records of a top-level VI: false without memory.
bool MakeTopLevelRecords(VI *vi) {
  if (!(vi->topLevel = AZNewHClr(kTopLevelRecordSize))) return false;
  if (!(vi->topLevelFile = AZNewHClr(kTopLevelFileRecordSize))) return false;
  Path path = FEmptyPath(nullptr);
  if (!path) return false;
  reinterpret_cast<VITopLevelFileRecord *>(*vi->topLevelFile)->path = path;
  return true;
}

int16 KindCode(int32 kind) {
  switch (kind) {
    case kVIKindSubVI: case kVIKindControl: return 188;
    case kVIKindPanelOnlyOwnDS: return 189;
    case kVIKindTopLevelAlt: return 1;
    default: return 0;
  }
}

// Steps that can fail; false at the first failure.
bool Build(VI *vi, ConstPStr name, int32 iconId, Bool32 poly) {
  const int32 kind = vi->kind;
  if (HasPanelHeap(kind) && !MakePanelHeap(vi)) return false;
  if (iconId != -1) {
    const MgErr err = IGet(EngineResChain(), kIconFamilyImage, kind == kVIKindClipboard ? kIconClipboard : kIconOther,
                           &vi->icon, 0);
    if (err == kErrMemFull) return false;  // an engine without the icon makes VIs without one
  }
  if (vi->fpHeap) SetWindowSettings(vi);
  SetVIExecState(vi, kExecStateIdle);
  if (kind != kVIKindPanelOnly && kind != kVIKindPanelOnlyOwnDS) {
    if (!(vi->stateHandle = AZNewHClr(4))) return false;
    vi->execSystem = -1;
    if (IsTopLevel(kind) && !MakeTopLevelRecords(vi)) return false;
    vi->instrState = kInstrDebugging;
    if (LinkPublishVI(vi) != kErrNone) return false;
    if (IsListedKind(kind)) {
      if (!name) OH_PRINTF("NewVICore: name was NULL... You wanted the window opened??");
      AddToTestSet(vi);
    }
  }
  if (PrefNewVIFlag2Switch()) vi->viFlags2 |= kVI2CreationSwitch;
  if (PrefPanelScaling()) vi->viFlags |= kVIPanelScaling;
  switch (kind) {
    case kVIKindPanelOnly: case kVIKindClipboard: case kVIKindPanelOnlyOwnDS:
      // A data space of their own, the header alone: they have no code.
      vi->execSystem = 0;
      if (NewVIDataSpace(vi) != kErrNone || InitDataSpace(vi->dataSpace) != kErrNone) return false;
      break;
    case kVIKindProxyCaller:
      vi->viFlags |= kVIReentrant;
      break;
    case kVIKindProxy:
      vi->execSystem = 0;
      break;
    default:
      vi->instrState |= kInstrNoOwnDataSpace | kInstrCompileNeeded;
      if (poly) vi->viFlags2 |= kVI2Polymorphic | kVI2PolyCompanion;
      if (vi->fpHeap) RootWord(vi->fpHeap, kHdrExtDataSpace) = 0;
      break;
  }
  vi->kindCode = KindCode(kind);
  return RegisterVI(vi) == kErrNone;
}
}  // namespace

VI *NewVICore(int32 kind, ConstPStr name, int32 iconId, Bool32 poly) {
  if (kind < 0 || kind > kVIKindLast) {
    OH_INTERNAL("Bad VI type passed to NewVICore");
    return nullptr;
  }
  VI *vi = NewRecord(name);
  if (vi && vi->callers.Valid() && vi->subVIs.Valid() && vi->proxyCallers.Valid()) {
    vi->priority = 1;
    vi->kind = int16(kind);
    if (Build(vi, name, iconId, poly)) return vi;
  }
  OH_PRINTF("NewVICore Failed");
  if (vi) DisposeInstrument(vi, 1);
  return nullptr;
}

ObjHeap NewPanelOnlyHeap(void) {
  VI *vi = NewVICore(kVIKindPanelOnly, nullptr, -1, 0);
  return vi ? vi->fpHeap : nullptr;
}

#undef OH_SOURCE
