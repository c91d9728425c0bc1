// The cache of metafiles rendered into bitmaps: each entry names the
// metafile, the bitmap it was rendered into at one size and port depth,
// the one-bit mask of the rendering (0 when it covers its rectangle), and
// a use count. Drawing a metafile (metafile_drawing.cpp) reuses a
// rendering of the same size and depth; renderings not drawn between two
// sweeps of the draw counter are discarded. The entries grow by 10 at a
// time and are freed when their metafile is released.
#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/metafile_cache.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kMetaGrowBy = 10;
constexpr int32 kMetaSweepAfter = 101;  // draws between two sweeps

UHandle gMetaBitmaps;
int32 gMetaCount;
int32 gCacheSwitch = 1;
int32 gDrawCounter;

MetaBitmapEntry *MetaEntries() { return reinterpret_cast<MetaBitmapEntry *>(*gMetaBitmaps); }

// Frees what an entry in use holds; the entry becomes free.
void DiscardMetaEntry(MetaBitmapEntry *entry) {
  const platform::HBITMAP bitmap = entry->bitmap;
  const ImageID mask = entry->mask;
  *entry = MetaBitmapEntry{};
  if (bitmap) (void)platform::DeleteObject(bitmap);
  // At shutdown the table releases every image itself.
  if (mask && !IShuttingDown()) (void)IRelease(mask);
}
}  // namespace

void IInitMetaBitmapCache(void) {
  IDisposeMetaBitmapCache();
  gMetaBitmaps = AZNewHClr(0);
  gMetaCount = 0;
  gCacheSwitch = 1;
  gDrawCounter = 0;
}

void IDisposeMetaBitmapCache(void) {
  if (gMetaBitmaps) {
    for (int32 i = 0; i < gMetaCount; ++i) {
      MetaBitmapEntry &entry = MetaEntries()[i];
      if (!entry.metafile) continue;
      // The masks went with the table.
      if (entry.bitmap) (void)platform::DeleteObject(entry.bitmap);
      entry = MetaBitmapEntry{};
    }
    AZDisposeHandle(gMetaBitmaps);
  }
  gMetaBitmaps = nullptr;
  gMetaCount = 0;
}

void IFreeMetaBitmap(int32 index) {
  if (!gMetaBitmaps || index < 0 || index >= gMetaCount) {
    DWarn("no gMetaBitmapHdl or index out of range!");
    return;
  }
  MetaBitmapEntry *entry = &MetaEntries()[index];
  if (entry->metafile) DiscardMetaEntry(entry);
}

void IFreeMetaBitmapsOf(uintptr_t metafile) {
  if (!gMetaBitmaps || !metafile) return;
  for (int32 i = 0; i < gMetaCount; ++i)
    if (MetaEntries()[i].metafile == metafile) IFreeMetaBitmap(i);
}

int32 IMetaCacheCount(void) { return gMetaBitmaps ? gMetaCount : 0; }

const MetaBitmapEntry *IMetaCacheEntry(int32 index) {
  return gMetaBitmaps && index >= 0 && index < gMetaCount ? &MetaEntries()[index] : nullptr;
}

int32 IMetaCacheFind(uintptr_t metafile, const Rect &size) {
  for (int32 i = 0; i < IMetaCacheCount(); ++i) {
    const MetaBitmapEntry &entry = MetaEntries()[i];
    if (entry.metafile == metafile && DEqualRect(&entry.size, &size)) return i;
  }
  return -1;
}

void IMetaCacheUse(int32 index) {
  if (IMetaCacheEntry(index)) ++MetaEntries()[index].uses;
}

int32 IMetaCacheStore(const MetaBitmapEntry &made) {
  if (!gMetaBitmaps) return -1;
  for (int32 i = 0; i < gMetaCount; ++i) {
    if (!MetaEntries()[i].metafile) {
      MetaEntries()[i] = made;
      return i;
    }
  }
  const int32 index = gMetaCount;
  if (AZSetHSzClr(gMetaBitmaps, int32(size_t(gMetaCount + kMetaGrowBy) * sizeof(MetaBitmapEntry))) != kErrNone)
    return -1;
  gMetaCount += kMetaGrowBy;
  MetaEntries()[index] = made;
  return index;
}

void IMetaCacheAge(void) {
  if (gDrawCounter < kMetaSweepAfter) {
    ++gDrawCounter;
    return;
  }
  for (int32 i = 0; i < IMetaCacheCount(); ++i) {
    MetaBitmapEntry *entry = &MetaEntries()[i];
    if (!entry->metafile) continue;
    if (entry->uses == 0)
      DiscardMetaEntry(entry);
    else
      entry->uses = 0;
  }
  gDrawCounter = 0;
}

int32 IMetaCacheSwitch(void) { return gCacheSwitch; }
int32 ISetMetaCacheSwitch(int32 on) {
  const int32 before = gCacheSwitch;
  gCacheSwitch = on;
  return before;
}
int32 IMetaDrawCounter(void) { return gDrawCounter; }
