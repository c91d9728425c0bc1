// Reading a VI's heap from its file: the stored image is checked, converted
// to machine order and linked; its objects' Load methods run; the VI's
// types are registered. A failure tears down what was built so far and
// leaves the VI without the heap.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/editor.h"
#include "zr/font_map.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_load.h"
#include "zr/panel_observers.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"
#include "zr/vi_tags.h"

#define OH_SOURCE "oheapmgr"

namespace {

// The language/region code of the engine's own resources: the signed
// 16-bit word after the four version bytes of 'vers' 5; 0 without one.
int16 EngineRegion() {
  UHandle vers = nullptr;
  const ResRefnum chain = EngineResChain();
  if (chain == 0 || RGet(chain, kResVersionType, 5, &vers) != kErrNone) return 0;
  if (AZGetHandleSize(vers) < 6) return 0;
  return int16((uInt16((*vers)[4]) << 8) | (*vers)[5]);
}

// The configuration key checkFontSize, read once per run.
bool CheckFontSizeKey() {
  static int32 value = -1;
  if (value < 0) {
    int32 read = 0;
    static const uInt8 kKey[] = "\015checkFontSize";
    (void)CfgGetDefault(kCfgBool, kKey, &read);  // missing or malformed: the default stands
    value = read != 0;
  }
  return value != 0;
}

// Whether the file changed after the loader recorded its date.
bool FileChangedSince(const VI *vi, ResRefnum file) {
  if (vi->fileModDate == 0) return false;
  uInt32 now = 0;
  if (RGetModDate(nullptr, file, &now, nullptr) != kErrNone) return false;
  return now > vi->fileModDate;
}

void HeapLoadHook() { gZRLoadErrorCode = viload::kLoadErrHeapHook; }

bool IsRemoteCopyOrDialog(const VI *vi) { return VIIsRemoteCopy(vi) || vi->kind == kVIKindPanelOnly; }

int32 UnloadObject(ObjHeap heap, int32 object) {
  (void)oUnload(heap, object);
  return 0;
}

void DisposeRootBlock(ObjHeap heap) {
  const int32 root = (*heap)->root;
  if (root == 0 || !ObjIsKindOf(heap, root, kClassObjHeapHdrExtension)) return;
  uInt32 &word = objheap::Word(heap, root + kHdrExtBlock256);
  if (word) (void)AZDisposeHandle(reinterpret_cast<UHandle>(uintptr_t(word)));
  word = 0;
}

// How far a load got, for the teardown.
struct HeapLoad {
  VI *vi;
  ObjHeap heap = nullptr;  // read and detached
  bool listed = false;     // on the global heap list, in machine order
  bool loaded = false;     // every object's Load ran
};

// Undoes a load by how far it got: objects whose Load ran are unloaded,
// the heap is marked failed, its public removed, its root's block freed
// and the heap disposed; the VI is left without it.
void TearDown(const HeapLoad &load) {
  ObjHeap heap = load.heap;
  if (!heap) return;
  if (load.vi->fpHeap == heap) load.vi->fpHeap = nullptr;
  if (!load.listed) {
    (void)AZDisposeHandle(reinterpret_cast<UHandle>(heap));
    return;
  }
  if (load.loaded) (void)CompactObjHeap(heap, &UnloadObject);
  // Tags read for the panel go with it.
  ObjTagsRemoveHeap(load.vi->objTags, heap);
  (*heap)->flags |= kPanelHeapLoadFailed;
  LinkUnpublishValue(heap, kLinkPanelHeap);
  DisposeRootBlock(heap);
  (void)DisposeObjHeap(heap);
}

// Steps up to the broadcast: the heap read, converted and linked. 0, or
// the error with the load error set where a specific one applies.
MgErr ReadHeap(HeapLoad *load, uInt32 heapType, int32 rsrcId, ResRefnum file, int32 errorBase, int32 *status) {
  VI *vi = load->vi;
  const bool regionDiffers = vi->savedRegion == -1 || vi->savedRegion != EngineRegion();
  UHandle image = nullptr;
  if (const MgErr err = RGet(file, heapType, rsrcId, &image)) return err;
  if (FileChangedSince(vi, file)) {
    gZRLoadErrorCode = viload::kLoadErrFileChanged;
    return kErrGeneric;
  }
  if (const MgErr err = RDetach(image)) return err;
  load->heap = reinterpret_cast<ObjHeap>(image);

  UHandle links = nullptr;
  if (const MgErr err = RGet(file, kLinkInfoPanelType, rsrcId, &links)) {
    gZRLoadErrorCode = errorBase;
    return err;
  }
  if (const MgErr err = RDetach(links)) return err;
  struct LinksOwner {
    UHandle h;
    ~LinksOwner() { (void)AZDisposeHandle(h); }
  } owned{links};

  ObjHeap heap = load->heap;
  if (const MgErr err = ObjHeapLoadImage(heap, &oStandardize)) return err;
  load->listed = true;
  // The root record holds the file for the objects' sub-resources.
  if ((*heap)->root == 0 || !ObjIsKindOf(heap, (*heap)->root, kClassObjHeapHdrExtension)) {
    OH_PRINTF("heap without its root record");
    return kErrBadData;
  }
  if (vi->name && vi->name->name) {
    if (const MgErr err = LinkInfoSetOwnerName(links, vi->name->name)) return err;
  }

  Bool32 substituted = 0;
  const MgErr fonts = LoadFontTable(file, &substituted);
  if (fonts != kErrNone && fonts != kErrNoSuchRes) return fonts;
  if (substituted || CheckFontSizeKey() || regionDiffers) (*heap)->flags |= kPanelHeapCheckFontSizes;
  (*heap)->flags = ((*heap)->flags | kPanelHeapLoading) & ~kPanelHeapUnfixed;

  if (heapType == kObjHeapFrontPanel) {
    vi->fpHeap = heap;
    if (const MgErr err = FPInitPanelRoot(heap, vi)) return err;
    SetVIWindowMenuBar(vi);
  }
  if (!IsRemoteCopyOrDialog(vi)) {
    const int32 linked = AddLinkInfo(heap, kLinkPanelHeap, links, vi->path, 0);
    if (linked == kLoadStatusStop || linked == kLoadStatusGoOn) *status = linked;
  }
  return kErrNone;
}

// The broadcast and the types, with the heap-load hook armed.
MgErr LoadObjectsAndTypes(HeapLoad *load, int32 rsrcId, ResRefnum file) {
  if (ReserveErrorMethod(&HeapLoadHook)) return kErrArg;
  VI *vi = load->vi;
  ObjHeap heap = load->heap;
  int32 fence = 0;
  MgErr err = LoadHeapObjects(heap, file, &fence);
  if (err == kErrNone) {
    load->loaded = true;
    objheap::Word(heap, (*heap)->root + kHdrExtLoadingFile) = 0;
    (*heap)->flags &= ~kPanelHeapLoading;
    if (!HasInstrTypeRec(vi)) {
      if ((err = RegisterVI(vi)) != kErrNone) {
        OH_PRINTF("error calling RegisterVI in LoadInstrument");
      } else if ((err = LoadVITypes(vi, rsrcId, file)) != kErrNone) {
        OH_PRINTF("error loading VI's data types in LoadVIHeap");
      }
      if (err) gZRLoadErrorCode = err == kErrMemFull ? viload::kLoadErrMemory : viload::kLoadErrPanelTypes;
    }
  }
  ReleaseErrorMethod();
  return err;
}
}  // namespace

MgErr LoadVIHeap(VI *vi, uInt32 heapType, int32 rsrcId, ResRefnum file, int32 errorBase, int32 *status) {
  *status = 0;
  HeapLoad load{vi};
  MgErr err = ReadHeap(&load, heapType, rsrcId, file, errorBase, status);
  if (err == kErrNone) err = LoadObjectsAndTypes(&load, rsrcId, file);
  if (err == kErrNone && heapType == kObjHeapFrontPanel) err = LoadFPHeapResources(load.heap);
  if (err == kErrNone && heapType == kObjHeapFrontPanel && vi->fpHeap && !VIIsRemoteCopy(vi))
    err = VIGiveRemotePanelController(vi);
  if (err == kErrNone && heapType == kObjHeapFrontPanel && !vi->fpHeap) {
    *status = kLoadStatusGoOn;
    return kErrGeneric;
  }
  if (err == kErrNone && heapType != kObjHeapFrontPanel) {
    // Nothing holds a heap of another type: it was read for its checks.
    TearDown(load);
    return kErrNone;
  }
  if (err != kErrNone) {
    TearDown(load);
    SetLoadErrorUnlessSet(errorBase + 1);
  }
  return err;
}

MgErr LinkInfoSetOwnerName(UHandle block, ConstPStr name) {
  constexpr int32 kNameAt = 6;
  const int32 size = AZGetHandleSize(block);
  if (size < kNameAt + 1 || (*block)[0] != 0 || (*block)[1] != 1) return kErrNone;
  const uInt8 *stored = *block + kNameAt;
  const int32 oldField = (stored[0] + 2) & ~1;
  if (kNameAt + oldField > size) return kErrNone;
  if (PStrCaseCmp(stored, name) == 0) return kErrNone;
  const int32 newField = (name[0] + 2) & ~1;
  const int32 tail = size - kNameAt - oldField;
  if (newField > oldField) {
    if (const MgErr err = AZSetHandleSize(block, size + newField - oldField)) return err;
  }
  uInt8 *at = *block + kNameAt;
  std::memmove(at + newField, at + oldField, size_t(tail));
  std::memset(at, 0, size_t(newField));
  std::memcpy(at, name, size_t(name[0]) + 1);
  if (newField < oldField) (void)AZSetHandleSize(block, size + newField - oldField);
  return kErrNone;
}

#undef OH_SOURCE
