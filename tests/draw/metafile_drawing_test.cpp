// Drawing metafiles through the bitmap cache: a metafile drawn twice at
// one size is rendered once, again after the port's depth changed, and at
// each new size; renderings not drawn between two sweeps go; printing and
// the cache switch off play the metafile straight onto the port; a
// metafile that does not cover its rectangle is drawn through its mask.
#include <gtest/gtest.h>

#include <vector>

#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/metafile_cache.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/emf_writer.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/regions.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
namespace ew = emf_writer;

int DrawnLiveBitmaps() { return platform::GdiLiveObjects(platform::OBJ_BITMAP); }

// Entries of the cache in use.
std::vector<MetaBitmapEntry> RenderingsInUse() {
  std::vector<MetaBitmapEntry> out;
  for (int32 i = 0; i < IMetaCacheCount(); ++i)
    if (IMetaCacheEntry(i)->metafile) out.push_back(*IMetaCacheEntry(i));
  return out;
}

class MetafileDrawTest : public image_drawing_fixture::ManagedImageDrawTest {
 protected:
  void TearDown() override {
    for (ImageID image : images_) EXPECT_EQ(IRelease(image), kErrNone);
    EXPECT_TRUE(RenderingsInUse().empty()) << "released metafiles leave no renderings";
    ManagedImageDrawTest::TearDown();
  }

  // A metafile image of the bytes, released after the test.
  ImageID MetafileImage(const ew::Bytes &bytes) {
    const ImageID image = ManagedImageDrawTest::MetafileImage(bytes);
    images_.push_back(image);
    return image;
  }
  // A w x h metafile painted all in the colour (0x00BBGGRR), released
  // after the test.
  ImageID Filled(int w, int h, uint32_t colour) {
    const ImageID image = PaintedMetafile(w, h, {0, 0, w, h}, colour);
    images_.push_back(image);
    return image;
  }
  // What the port shows in the engine rect, as 0x00RRGGBB pixels.
  static std::vector<uint32_t> Shown(const Rect &rect) {
    const Rect os = DMapRectToOS(&rect);
    return draw_fixture::ReadPixels(os.left, os.top, os.right - os.left, os.bottom - os.top);
  }
  static bool All(const std::vector<uint32_t> &pixels, uint32_t rgb) {
    for (uint32_t p : pixels)
      if (p != rgb) return false;
    return !pixels.empty();
  }

  std::vector<ImageID> images_;
};

TEST_F(MetafileDrawTest, AMetafileDrawnTwiceAtOneSizeIsRenderedOnce) {
  const ImageID image = Filled(16, 8, 0x0000FF);
  const uintptr_t metafile = IValidEntry(image)->words[0];
  const Rect dest{10, 20, 18, 36};
  const int before = DrawnLiveBitmaps();
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  std::vector<MetaBitmapEntry> cached = RenderingsInUse();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].metafile, metafile);
  EXPECT_TRUE(image_fixture::Same(cached[0].size, Rect{0, 0, 8, 16}));
  EXPECT_EQ(cached[0].depth, gPort.depth);
  EXPECT_EQ(cached[0].uses, 1);
  EXPECT_EQ(cached[0].mask, 0) << "it covers its rectangle: no mask";
  const platform::HBITMAP rendering = cached[0].bitmap;
  const int afterFirst = DrawnLiveBitmaps();
  EXPECT_GE(afterFirst, before + 1);
  EXPECT_TRUE(All(Shown(dest), 0xFF0000));
  // The second draw at the same size, elsewhere: the same rendering.
  draw_fixture::FillDevice(0, 0, 200, 100, 0xFFFFFF);
  const Rect moved{40, 50, 48, 66};
  IDrawMetafile(image, nullptr, &moved, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  cached = RenderingsInUse();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].bitmap, rendering);
  EXPECT_EQ(cached[0].uses, 2);
  EXPECT_EQ(DrawnLiveBitmaps(), afterFirst) << "nothing rendered again";
  EXPECT_TRUE(All(Shown(moved), 0xFF0000));
  // Another size is another rendering.
  const Rect larger{0, 0, 16, 32};
  IDrawMetafile(image, nullptr, &larger, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_EQ(RenderingsInUse().size(), 2u);
  EXPECT_TRUE(All(Shown(larger), 0xFF0000));
}

TEST_F(MetafileDrawTest, AMetafileIsRenderedAgainAfterTheDepthChanged) {
  const ImageID image = Filled(8, 8, 0xFF0000);
  const Rect dest{0, 0, 8, 8};
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  ASSERT_EQ(RenderingsInUse().size(), 1u);
  const MetaBitmapEntry first = RenderingsInUse()[0];
  const int32 depth = gPort.depth;
  // The port's window is now on a screen of 16 bits.
  WSetPort(0);
  WDropLazyPort();
  UseScreenPalette(16);
  ASSERT_EQ(WRecalcColorDepth(window_), 1);
  WSetPort(window_);
  ASSERT_EQ(gPort.depth, 16);
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  std::vector<MetaBitmapEntry> cached = RenderingsInUse();
  ASSERT_EQ(cached.size(), 1u) << "the old rendering discarded";
  EXPECT_EQ(cached[0].depth, 16);
  EXPECT_EQ(cached[0].uses, 1);
  EXPECT_EQ(platform::GetObjectType(first.bitmap), 0u) << "the old bitmap deleted";
  const platform::HBITMAP second = cached[0].bitmap;
  EXPECT_TRUE(All(Shown(dest), 0x0000FF));
  // Drawn again at that depth: kept.
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  ASSERT_EQ(RenderingsInUse().size(), 1u);
  EXPECT_EQ(RenderingsInUse()[0].bitmap, second);
  EXPECT_EQ(RenderingsInUse()[0].uses, 2);
  WSetPort(0);
  WDropLazyPort();
  UseScreenPalette(32);
  ASSERT_EQ(WRecalcColorDepth(window_), 1);
  WSetPort(window_);
  ASSERT_EQ(gPort.depth, depth);
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  ASSERT_EQ(RenderingsInUse().size(), 1u);
  EXPECT_EQ(RenderingsInUse()[0].depth, depth);
}

TEST_F(MetafileDrawTest, RenderingsNotDrawnSinceTheLastSweepGo) {
  const ImageID once = Filled(4, 4, 0x00FF00), often = Filled(6, 6, 0x0000FF);
  const Rect a{0, 0, 4, 4}, b{10, 10, 16, 16};
  const int before = DrawnLiveBitmaps();
  IDrawMetafile(once, nullptr, &a, kImageBlack, kImageWhite, kImageBlack, kImageWhite);  // draw 1
  const int withOne = DrawnLiveBitmaps();
  for (int32 i = 0; i < 101; ++i)  // draws 2 to 102: the 102nd sweeps
    IDrawMetafile(often, nullptr, &b, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_EQ(IMetaDrawCounter(), 0);
  ASSERT_EQ(RenderingsInUse().size(), 2u) << "drawn since the start, the first rendering stays";
  for (const MetaBitmapEntry &e : RenderingsInUse()) EXPECT_EQ(e.uses, 0);
  for (int32 i = 0; i < 102; ++i) IDrawMetafile(often, nullptr, &b, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  std::vector<MetaBitmapEntry> cached = RenderingsInUse();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].metafile, IValidEntry(often)->words[0]);
  EXPECT_EQ(DrawnLiveBitmaps(), before + (withOne - before)) << "one rendering's bitmaps went, the other's came";
}

TEST_F(MetafileDrawTest, WithTheCacheOffOrPrintingTheMetafileIsPlayedStraight) {
  const ImageID image = Filled(8, 4, 0x0000FF);
  const Rect dest{0, 0, 4, 8};
  const int before = DrawnLiveBitmaps();
  const int32 was = ISetMetaCacheSwitch(0);
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  (void)ISetMetaCacheSwitch(was);
  EXPECT_TRUE(RenderingsInUse().empty());
  EXPECT_EQ(DrawnLiveBitmaps(), before);
  EXPECT_EQ(IMetaDrawCounter(), 0) << "only draws through the cache age it";
  EXPECT_TRUE(All(Shown(dest), 0xFF0000));
  // A source rect: the metafile's bounds (those of its header, 7 x 3 for
  // this one) moved to the origin and mapped from it onto the destination:
  // from its left 3 x 3 onto 3 x 3, the rest cut by the destination.
  Rect bounds{};
  ASSERT_EQ(IGetRect(image, &bounds), 1);
  ASSERT_TRUE(image_fixture::Same(bounds, Rect{0, 0, 3, 7}));
  draw_fixture::FillDevice(0, 0, 200, 100, 0xFFFFFF);
  const Rect left{0, 0, 3, 3}, onto{20, 20, 23, 23};
  (void)ISetMetaCacheSwitch(0);
  IDrawMetafile(image, &left, &onto, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  (void)ISetMetaCacheSwitch(was);
  EXPECT_TRUE(All(Shown(onto), 0xFF0000));
  EXPECT_TRUE(All(Shown(Rect{20, 23, 23, 28}), 0xFFFFFF)) << "the clip is limited to the destination";
  // Printing: played onto the page, nothing cached.
  gPort.printing = 1;
  IDrawMetafile(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  gPort.printing = 0;
  EXPECT_TRUE(RenderingsInUse().empty());
  EXPECT_EQ(DrawnLiveBitmaps(), before);
}

}  // namespace

namespace {
// A metafile that covers only part of its rectangle is drawn through the
// mask of what it covers: the rest of the destination is left alone.
TEST_F(MetafileDrawTest, APartlyCoveringMetafileLeavesTheRestOfTheDestination) {
  ew::EmfWriter writer = ew::EmfWriter::ForPixels(16, 8);
  writer.CreatePen(1, platform::PS_SOLID, 1, 0x0000FF);
  writer.CreateBrush(2, platform::BS_SOLID, 0x0000FF);
  writer.SelectObject(1);
  writer.SelectObject(2);
  writer.Box(ew::kRectangle, {0, 0, 8, 8});
  const ImageID image = MetafileImage(writer.Finish());
  const Rect dest{10, 10, 18, 26};
  for (int32 round = 0; round < 2; ++round) {  // rendered, then from the cache
    SCOPED_TRACE(round);
    draw_fixture::FillDevice(0, 0, 200, 100, 0x00FF00);
    (void)IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
    EXPECT_TRUE(All(Shown(Rect{10, 10, 18, 18}), 0xFF0000));
    EXPECT_TRUE(All(Shown(Rect{10, 18, 18, 26}), 0x00FF00)) << "outside the mask the destination stays";
  }
  const std::vector<MetaBitmapEntry> cached = RenderingsInUse();
  ASSERT_EQ(cached.size(), 1u);
  ASSERT_NE(cached[0].mask, 0);
  EXPECT_EQ(IGetType(cached[0].mask), kPixmapImage);
  EXPECT_EQ(IGetDepth(cached[0].mask), 1);
  EXPECT_EQ(cached[0].uses, 2);
}

// Icons drawn through the image slot: their host bitmaps are made on the
// first draw and kept to about 80; the draw that makes the 81st frees 20.
TEST_F(MetafileDrawTest, AHundredIconsDrawnLeaveAtMostEightyHostBitmaps) {
  ASSERT_EQ(IIconHostBitmapCount(), 0);
  const int before = DrawnLiveBitmaps();
  std::vector<ImageID> icons;
  for (int32 i = 0; i < 101; ++i) icons.push_back(FillIconSlot(kIconImage, OneBitIcon({uInt32(i) << 8})));
  int32 most = 0;
  const Rect at{0, 0, 32, 32};
  for (int32 i = 0; i < 100; ++i) {
    (void)IDraw(icons[size_t(i)], nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
    most = std::max(most, IIconHostBitmapCount());
  }
  EXPECT_LE(most, 80);
  EXPECT_EQ(IIconHostBitmapCount(), 80);
  EXPECT_EQ(DrawnLiveBitmaps() - before, 80);
  // Drawn again, a kept icon makes nothing.
  (void)IDraw(icons[99], nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_EQ(IIconHostBitmapCount(), 80);
  (void)IDraw(icons[100], nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_EQ(IIconHostBitmapCount(), 61) << "the next draw freed 20";
  EXPECT_EQ(DrawnLiveBitmaps() - before, 61);
  // A purged icon draws again, its bitmap made anew.
  (void)IDraw(icons[0], nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_NE(IValidEntry(icons[0])->words[1], 0u);
  EXPECT_EQ(IIconHostBitmapCount(), 62);
  for (ImageID icon : icons) EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IIconHostBitmapCount(), 0);
}
}  // namespace

namespace {
// A window moved onto a screen of another depth drops the host bitmaps
// made for the old one: every icon's, and those of purgeable pixmaps.
TEST_F(MetafileDrawTest, MovingAWindowToAnotherDepthReleasesHostBitmaps) {
  const platform::MonitorConfig monitors[] = {{{0, 0, 400, 300}, {0, 0, 400, 300}, 32, 96},
                                              {{400, 0, 800, 300}, {400, 0, 800, 300}, 16, 96}};
  ASSERT_TRUE(platform::SetMonitors(monitors, 2));
  const ImageID icon = FillIconSlot(kIconImage, OneBitIcon({0xF0F0F0F0u}));
  const Rect at{0, 0, 32, 32};
  (void)IDraw(icon, nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  ASSERT_NE(IValidEntry(icon)->words[1], 0u);
  ASSERT_EQ(IIconHostBitmapCount(), 1);
  // Moved on the same screen: kept.
  platform::SetWindowPos(WGetHWND(window_), 0, 150, 120, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
  EXPECT_NE(IValidEntry(icon)->words[1], 0u);
  // Onto the 16-bit screen: dropped, and made again on the next draw.
  platform::SetWindowPos(WGetHWND(window_), 0, 500, 100, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
  ASSERT_EQ(WGetDepth(window_), 16);
  EXPECT_EQ(IValidEntry(icon)->words[1], 0u);
  EXPECT_EQ(IIconHostBitmapCount(), 0);
  (void)IDraw(icon, nullptr, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  EXPECT_NE(IValidEntry(icon)->words[1], 0u);
  EXPECT_EQ(IRelease(icon), kErrNone);
  ASSERT_TRUE(platform::SetMonitors(nullptr, 0));
}
}  // namespace
