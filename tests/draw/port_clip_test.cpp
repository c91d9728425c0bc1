// The port's clip on window ports: a clip rect leaves the device to the
// window manager; a clip region becomes the device's clip, moved by the
// origin; reading the clip gives the window's own clip rect, except while
// a subpanel child is drawn; and the clip region is read as a copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"

namespace port_clip_test {
using draw_fixture::Count;
using draw_fixture::DrawTest;
using draw_fixture::IgnoreEvents;

const Rect kPlace{100, 100, 200, 300};

platform::RECT DeviceClipBox() {
  platform::RECT box{};
  (void)platform::GetClipBox(platform::HDC(gPort.hdc), &box);
  return box;
}

bool SameBox(const platform::RECT &a, const platform::RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

Rect BoxOf(Region region) {
  Rect box{};
  DGetRgnBox(region, &box);
  return box;
}

using PortClipTest = DrawTest;

TEST_F(PortClipTest, AClipRectOnAWindowPortSelectsNothing) {
  MakePort(kPlace);
  ASSERT_NE(gPort.hdc, 0u);
  const platform::RECT before = DeviceClipBox();
  const Rect small{10, 20, 30, 40};
  DSetClipRect(&small);
  EXPECT_TRUE(DEqualRect(&gPort.clipRect, &small));
  const Rect box = BoxOf(gPort.clipRgn);
  EXPECT_TRUE(DEqualRect(&box, &small));
  EXPECT_TRUE(SameBox(DeviceClipBox(), before)) << "the window manager's clip stays on the device";
}

// The clip of a window port is the window's own clip rect, which may
// reach beyond its content; the port's clip rect is cut to the content.
TEST_F(PortClipTest, ReadingTheClipGivesTheWindowsOwnClipRect) {
  const WindHandle host = MakePort(kPlace);
  const Rect beyond{-10, -10, 50, 300};
  WSetClipRect(&beyond, nullptr);
  Rect got{};
  DGetClipRect(&got);
  EXPECT_TRUE(DEqualRect(&got, &beyond));
  EXPECT_FALSE(DEqualRect(&gPort.clipRect, &beyond));

  WSetClipRect(nullptr, nullptr);
  DGetClipRect(&got);
  EXPECT_TRUE(DEqualRect(&got, &gPort.clipRect)) << "no clip rect of its own";

  // While a subpanel child is drawn, the port's clip rect is the clip.
  const Rect tiny{0, 0, 10, 10}, bounds{10, 10, 50, 60}, content{0, 0, 40, 50};
  const WindHandle child = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &tiny, 0, 0, 0);
  ASSERT_NE(child, 0);
  windows_.push_back(child);
  WMakeSubpanel(child, host, &bounds, &content, 0, 0);
  WSetupRec setup{};
  WSetup(child, &setup);
  WSetClipRect(&beyond, nullptr);
  DGetClipRect(&got);
  EXPECT_TRUE(DEqualRect(&got, &gPort.clipRect));
  EXPECT_FALSE(DEqualRect(&got, &beyond));
  WRestore(&setup);
}

// The clip region becomes the device's clip, moved by the origin: pixels
// outside it cannot be read.
TEST_F(PortClipTest, AClipRegionIsCopiedAndClipsTheDevice) {
  MakePort(kPlace);
  constexpr int16 kOriginH = 100, kOriginV = 50;
  DSetOrigin(PackedPoint(Point{kOriginV, kOriginH}));
  // An L: device (1, 1)-(7, 3) and (1, 3)-(3, 6).
  const Rect bar{1 + kOriginV, 1 + kOriginH, 3 + kOriginV, 7 + kOriginH};
  const Rect stem{3 + kOriginV, 1 + kOriginH, 6 + kOriginV, 3 + kOriginH};
  const Region shape = DRectRgn(&bar), part = DRectRgn(&stem);
  DCombineRgn(shape, shape, part, kRgnUnion);
  DDestroyRgn(part);
  DSetClipRgn(shape);
  const Rect bounds{bar.top, bar.left, stem.bottom, bar.right};
  EXPECT_TRUE(DEqualRect(&gPort.clipRect, &bounds)) << "the clip rect is the region's box";
  EXPECT_NE(gPort.clipRgn, shape);
  DDestroyRgn(shape);
  EXPECT_EQ(DPtInRgn(Point{int16(1 + kOriginV), int16(1 + kOriginH)}, gPort.clipRgn), 1) << "a copy survives";
  EXPECT_EQ(DPtInRgn(Point{int16(4 + kOriginV), int16(5 + kOriginH)}, gPort.clipRgn), 0) << "with the notch";

  std::vector<uint32_t> readable;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      readable.push_back(platform::GetPixel(platform::HDC(gPort.hdc), x, y) != platform::CLR_INVALID ? 1 : 0);
  EXPECT_TRUE(text_picture::MatchesPicture("device clip", readable.data(), 8, 7, 8, {{'.', 0}, {'#', 1}}, R"(
      ........
      .######.
      .######.
      .##.....
      .##.....
      .##.....
      ........)"));

  // A clip rect afterwards changes the port's clip but not the device's.
  const Rect other{0, 0, 1, 1};
  DSetClipRect(&other);
  EXPECT_NE(platform::GetPixel(platform::HDC(gPort.hdc), 1, 1), platform::CLR_INVALID);
}

TEST_F(PortClipTest, TheClipRegionIsReadAsACopy) {
  MakePort(kPlace);
  const Rect clip{5, 6, 25, 36};
  DSetClipRect(&clip);
  const Region region = DRectRgn(nullptr);
  DGetClipRgn(region);
  Rect box = BoxOf(region);
  EXPECT_TRUE(DEqualRect(&box, &clip));
  DOffsetRgn(region, 3, 3);
  box = BoxOf(gPort.clipRgn);
  EXPECT_TRUE(DEqualRect(&box, &clip)) << "the port's region is not the one handed out";
  DDestroyRgn(region);
  const std::string output = CaptureDebugOutput([] {
    DGetClipRgn(0);
    DSetClipRgn(0);
  });
  EXPECT_EQ(Count(output, "Bad rgn"), 2) << output;
  box = BoxOf(gPort.clipRgn);
  EXPECT_TRUE(DEqualRect(&box, &clip));
}

TEST_F(PortClipTest, AClipRegionWithoutAPortImageIsFatal) {
  WSetPort(0);
  const Region region = DRectRgn(nullptr);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(DSetClipRgn(region), testing::ExitedWithCode(1), " no image");
  DDestroyRgn(region);
}

}  // namespace port_clip_test
