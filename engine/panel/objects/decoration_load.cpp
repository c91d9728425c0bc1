// Load and Unload of decorations: pictures (one, a list, or a list of
// entries with their own rectangles), the annex of a control and the
// wizard data part.
#include "panel/objects/ctrl_image.h"
#include "panel/objects/panel_load_internal.h"
#include "zr/memory.h"

using namespace panelload;

namespace {

// The picture list of a MultiCosmetic or BigMultiCosmetic: a count, the
// current index and entries of entrySize bytes, the image tag at tagAt of
// each.
struct PictureList {
  int32 entrySize;
  int32 tagAt;
};
constexpr PictureList kMultiPictures = {sizeof(int32), 0};
constexpr PictureList kBigMultiPictures = {sizeof(PanelBigPicture), offsetof(PanelBigPicture, image)};
constexpr int32 kPictureCountAt = offsetof(PanelMultiCosmetic, count);
constexpr int32 kPictureIndexAt = offsetof(PanelMultiCosmetic, current);
constexpr int32 kPicturesAt = offsetof(PanelMultiCosmetic, images);
static_assert(offsetof(PanelBigMultiCosmetic, pictures) == kPicturesAt);

// The number of entries the object holds: its count, bounded by its length.
int32 PictureCount(ObjHeap heap, int32 object, const PictureList &list) {
  if (!Holds(heap, object, kPicturesAt)) return 0;
  const int32 stored = *PanelRecord<int16>(heap, object + kPictureCountAt);
  const int32 room = (GetObjSize(heap, object) - kPicturesAt) / list.entrySize;
  return stored < 0 ? 0 : stored < room ? stored : room;
}

int32 *PictureTag(ObjHeap heap, int32 object, const PictureList &list, int32 i) {
  return PanelRecord<int32>(heap, object + kPicturesAt + i * list.entrySize + list.tagAt);
}

MgErr LoadPictures(ObjHeap heap, int32 object, const PictureList &list) {
  const int32 count = PictureCount(heap, object, list);
  const ResRefnum file = LoadingFile(heap);
  const Rect bounds = PanelPartOf(heap, object)->bounds;
  MgErr err = kErrNone;
  for (int32 i = 0; i < count; ++i) {
    // After a failure the remaining pictures are none.
    if (err)
      *PictureTag(heap, object, list, i) = 0;
    else
      err = LoadCtrlImage(file, PictureTag(heap, object, list, i), &bounds, LoadingVersion());
  }
  const int32 current = *PanelRecord<int16>(heap, object + kPictureIndexAt);
  PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, object);
  c->imageTag = current >= 0 && current < count ? *PictureTag(heap, object, list, current) : 0;
  return err;
}

MgErr UnloadPictures(ObjHeap heap, int32 object, const PictureList &list) {
  const int32 count = PictureCount(heap, object, list);
  for (int32 i = 0; i < count; ++i) {
    ZRDisposeImage(*PictureTag(heap, object, list, i));
    *PictureTag(heap, object, list, i) = 0;
  }
  PanelRecord<PanelCosmetic>(heap, object)->imageTag = 0;
  return kErrNone;
}

// The annex's 16-bit state word (objects of older VIs end before it).
constexpr int32 kAnnexStateEnd = 43;
// The wizard data's string list.
constexpr int32 kWizardStringsAt = 40;

}  // namespace

MgErr CosmeticLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelCosmetic))) return kErrNone;
  PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, object);
  int32 tag = c->imageTag;
  const Rect bounds = c->part.bounds;
  const MgErr err = LoadCtrlImage(LoadingFile(heap), &tag, &bounds, LoadingVersion());
  PanelRecord<PanelCosmetic>(heap, object)->imageTag = err ? 0 : tag;
  return err;
}

MgErr CosmeticUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelCosmetic))) return kErrNone;
  ZRDisposeImage(PanelRecord<PanelCosmetic>(heap, object)->imageTag);
  PanelRecord<PanelCosmetic>(heap, object)->imageTag = 0;
  return kErrNone;
}

void ForgetStoredPictureTags(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelCosmetic)) || !ObjIsKindOf(heap, object, kClassCosmetic)) return;
  const PictureList *list = ObjIsKindOf(heap, object, kClassBigMultiCosmetic) ? &kBigMultiPictures
                            : ObjIsKindOf(heap, object, kClassMultiCosmetic)  ? &kMultiPictures
                                                                              : nullptr;
  if (list) {
    const int32 count = PictureCount(heap, object, *list);
    for (int32 i = 0; i < count; ++i) {
      int32 *tag = PictureTag(heap, object, *list, i);
      *tag = StoredImageTag(*tag);
    }
  }
  int32 &tag = PanelRecord<PanelCosmetic>(heap, object)->imageTag;
  tag = StoredImageTag(tag);
}

MgErr MultiCosmeticLoad(ObjHeap heap, int32 object) { return LoadPictures(heap, object, kMultiPictures); }
MgErr MultiCosmeticUnload(ObjHeap heap, int32 object) { return UnloadPictures(heap, object, kMultiPictures); }
MgErr BigMultiCosmeticLoad(ObjHeap heap, int32 object) { return LoadPictures(heap, object, kBigMultiPictures); }
MgErr BigMultiCosmeticUnload(ObjHeap heap, int32 object) { return UnloadPictures(heap, object, kBigMultiPictures); }

MgErr AnnexLoad(ObjHeap heap, int32 object) {
  if (GetObjSize(heap, object) > kAnnexStateEnd) PanelRecord<PanelAnnex>(heap, object)->state = 0;
  return kErrNone;
}

MgErr WizardDataLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kWizardStringsAt + 4)) return kErrNone;
  // The stored word says whether strings were saved; in memory it holds them.
  const bool stored = *PanelRecord<int32>(heap, object + kWizardStringsAt) != 0;
  *PanelRecord<UHandle>(heap, object + kWizardStringsAt) = nullptr;
  if (!stored) return kErrNone;
  UHandle strings = nullptr;
  if (const MgErr err = ReadLongString(heap, &strings)) return err;
  *PanelRecord<UHandle>(heap, object + kWizardStringsAt) = strings;
  return kErrNone;
}

MgErr WizardDataUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kWizardStringsAt + 4)) return kErrNone;
  AZDisposeHandle(*PanelRecord<UHandle>(heap, object + kWizardStringsAt));
  *PanelRecord<UHandle>(heap, object + kWizardStringsAt) = nullptr;
  return kErrNone;
}
