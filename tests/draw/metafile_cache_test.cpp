// The cache of metafiles rendered into bitmaps: its entries, growth by 10,
// the sweep of the draw counter after 101 draws, the discarding of one
// entry (with its warning for a bad index) and of every rendering of a
// released metafile.
#include "draw/images/metafile_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using image_fixture::ImageTest;

int CacheLiveBitmaps() { return platform::GdiLiveObjects(platform::OBJ_BITMAP); }

// A rendering of the metafile at the size: a bitmap and (when asked) a
// one-bit mask pixmap.
MetaBitmapEntry CacheRendering(uintptr_t metafile, int16 size, bool withMask = false, int32 depth = 32) {
  const Rect rect{0, 0, size, size};
  ImageID mask = 0;
  if (withMask) {
    EXPECT_EQ(ICreatePixmap(0, &rect, 1, &mask, 0), kErrNone);
  }
  return MetaBitmapEntry{metafile, platform::CreateBitmap(size, size, 1, 32, nullptr), mask, rect, depth, 1};
}

// Frees every entry (what a test leaves would be counted against it).
void FreeAllRenderings() {
  for (int32 i = 0; i < IMetaCacheCount(); ++i)
    if (IMetaCacheEntry(i)->metafile) IFreeMetaBitmap(i);
}

TEST_F(ImageTest, TheCacheStartsEmptyAndGrowsByTen) {
  EXPECT_EQ(IMetaCacheCount(), 0);
  EXPECT_EQ(IMetaCacheSwitch(), 1);
  EXPECT_EQ(IMetaDrawCounter(), 0);
  const int before = CacheLiveBitmaps();
  for (int32 i = 0; i < 11; ++i) EXPECT_EQ(IMetaCacheStore(CacheRendering(0x100 + uintptr_t(i), int16(i + 1))), i);
  EXPECT_EQ(IMetaCacheCount(), 20);
  EXPECT_EQ(CacheLiveBitmaps(), before + 11);
  // Found by metafile and size.
  EXPECT_EQ(IMetaCacheFind(0x103, Rect{0, 0, 4, 4}), 3);
  EXPECT_EQ(IMetaCacheFind(0x103, Rect{0, 0, 5, 5}), -1);
  // A freed entry is the first reused.
  IFreeMetaBitmap(2);
  EXPECT_EQ(IMetaCacheEntry(2)->metafile, 0u);
  EXPECT_EQ(CacheLiveBitmaps(), before + 10);
  EXPECT_EQ(IMetaCacheStore(CacheRendering(0x200, 3)), 2);
  EXPECT_EQ(IMetaCacheCount(), 20);
  FreeAllRenderings();
  EXPECT_EQ(CacheLiveBitmaps(), before);
}

TEST_F(ImageTest, FreeingAnEntryOutsideTheCacheWarns) {
  ASSERT_EQ(IMetaCacheStore(CacheRendering(0x100, 4, true)), 0);
  for (int32 index : {-1, 10, 99}) {
    const std::string out = CaptureDebugOutput([&] { IFreeMetaBitmap(index); });
    EXPECT_NE(out.find("no gMetaBitmapHdl or index out of range!"), std::string::npos) << index << out;
  }
  // A free entry inside the cache is no fault.
  const std::string out = CaptureDebugOutput([] { IFreeMetaBitmap(5); });
  EXPECT_EQ(out.find("out of range"), std::string::npos) << out;
  // An entry in use gives up its bitmap and releases its mask.
  const int bitmaps = CacheLiveBitmaps();
  const ImageID mask = IMetaCacheEntry(0)->mask;
  ASSERT_NE(mask, 0);
  IFreeMetaBitmap(0);
  EXPECT_EQ(CacheLiveBitmaps(), bitmaps - 2);
  EXPECT_EQ(IEntryOf(mask), nullptr);
  // Without a cache (between shutdown and start-up).
  IDisposeMetaBitmapCache();
  const std::string none = CaptureDebugOutput([] { IFreeMetaBitmap(0); });
  EXPECT_NE(none.find("no gMetaBitmapHdl or index out of range!"), std::string::npos) << none;
  IInitMetaBitmapCache();
}

TEST_F(ImageTest, RenderingsNotDrawnBetweenTwoSweepsGo) {
  ASSERT_EQ(IMetaCacheStore(CacheRendering(0x100, 4, true)), 0);  // drawn once (use count 1)
  ASSERT_EQ(IMetaCacheStore(CacheRendering(0x200, 4)), 1);
  const int bitmaps = CacheLiveBitmaps();
  // 101 draws raise the counter; the 102nd sweeps: counts go to 0.
  for (int32 i = 0; i < 101; ++i) {
    IMetaCacheUse(1);
    IMetaCacheAge();
  }
  EXPECT_EQ(IMetaDrawCounter(), 101);
  IMetaCacheUse(1);
  IMetaCacheAge();
  EXPECT_EQ(IMetaDrawCounter(), 0);
  EXPECT_EQ(IMetaCacheEntry(0)->metafile, 0x100u) << "drawn since the last sweep (its rendering)";
  EXPECT_EQ(IMetaCacheEntry(0)->uses, 0);
  EXPECT_EQ(IMetaCacheEntry(1)->uses, 0);
  EXPECT_EQ(CacheLiveBitmaps(), bitmaps);
  // The next sweep drops the one not drawn since.
  const ImageID mask = IMetaCacheEntry(0)->mask;
  for (int32 i = 0; i < 102; ++i) {
    IMetaCacheUse(1);
    IMetaCacheAge();
  }
  EXPECT_EQ(IMetaCacheEntry(0)->metafile, 0u);
  EXPECT_EQ(IEntryOf(mask), nullptr) << "its mask released";
  EXPECT_EQ(IMetaCacheEntry(1)->metafile, 0x200u);
  EXPECT_EQ(CacheLiveBitmaps(), bitmaps - 2);
  FreeAllRenderings();
}

TEST_F(ImageTest, ReleasingAMetafileFreesItsRenderings) {
  const uintptr_t metafile = image_fixture::MakeMetafile(0, 0, 9, 9);
  ImageID image = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 32, metafile, &image, nullptr), kErrNone);
  const int bitmaps = CacheLiveBitmaps();
  ASSERT_EQ(IMetaCacheStore(CacheRendering(metafile, 4, true)), 0);
  ASSERT_EQ(IMetaCacheStore(CacheRendering(0x999, 4)), 1);
  ASSERT_EQ(IMetaCacheStore(CacheRendering(metafile, 8)), 2);
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(IMetaCacheEntry(0)->metafile, 0u);
  EXPECT_EQ(IMetaCacheEntry(1)->metafile, 0x999u);
  EXPECT_EQ(IMetaCacheEntry(2)->metafile, 0u);
  EXPECT_EQ(CacheLiveBitmaps(), bitmaps + 1);
  FreeAllRenderings();
}

}  // namespace
