// Mapping between engine and device coordinates by the port's origin:
// points cut to 16 bits and packed, rects clamped side by side (also for
// origins beyond 16 bits, which must not be cut first), regions copied and
// moved, round trips back to where they started, and null arguments.
#include <gtest/gtest.h>

#include "tests/draw/draw_fixture.h"
#include "zr/draw_port.h"
#include "zr/regions.h"

namespace coordinate_mapping_test {

// Mapping to the device (OS) subtracts the origin held in the global gPort, and mapping back (ZR)
// adds it again. The tests therefore set an origin first and then call the mapping functions,
// which take no port of their own. Point coordinates that wrap at 16 bits still come back, while a
// rect side that was clamped has lost its distance and may not. Mapped regions are new handles
// that the tests destroy.
struct Origin {
  int32 h, v;
};

// The whole port is saved by value and put back in TearDown, which runs even after a failed
// ASSERT, so no origin leaks into the next test.
class CoordinateMappingTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = gPort; }
  void TearDown() override { gPort = saved_; }
  static void SetOrigin(Origin o) {
    gPort.originH = o.h;
    gPort.originV = o.v;
  }
  GPort saved_{};
};

bool SameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Takes h first, like the mapping calls, whereas Point is laid out {v, h}; the swap is needed.
int32 Packed(int16 h, int16 v) { return PackedPoint(Point{v, h}); }

TEST_F(CoordinateMappingTest, PointsAreMovedByTheOriginAndCutTo16Bits) {
  const struct {
    Origin origin;
    int32 h, v;
    int16 deviceH, deviceV;
  } kCases[] = {
      {{10, 20}, 15, 25, 5, 5},
      {{0, 0}, -7, 32767, -7, 32767},
      {{-300, 450}, 100, -100, 400, -550},
      {{32767, -32768}, -32768, 32767, 1, -1},  // -65535 and 65535 cut to 16 bits
      {{70000, 0}, 70000, 3, 0, 3},             // an origin beyond 16 bits
  };
  for (const auto &c : kCases) {
    SetOrigin(c.origin);
    const int32 device = DMapPtCoordsToOS(c.h, c.v);
    EXPECT_EQ(device, Packed(c.deviceH, c.deviceV)) << c.h << "," << c.v;
    // Cutting before the subtraction gives the same device point as cutting after it: 70000
    // becomes 4464, and 4464 - 70000 = -65536 is again 0 in 16 bits.
    const Point asPoint{int16(c.v), int16(c.h)};
    EXPECT_EQ(DMapPtToOS(&asPoint), device);
    const Point back = PointOfPacked(DMapPtCoordsToZR(c.deviceH, c.deviceV));
    EXPECT_EQ(back.h, int16(c.h));
    EXPECT_EQ(back.v, int16(c.v));
    const Point onDevice{c.deviceV, c.deviceH};
    EXPECT_EQ(DMapPtToZR(&onDevice), PackedPoint(back));
  }
}

TEST_F(CoordinateMappingTest, RectSidesAreClamped) {
  const struct {
    Origin origin;
    Rect engine, device;
    bool roundTrips;
  } kCases[] = {
      {{10, 20}, {25, 15, 45, 35}, {5, 5, 25, 25}, true},
      {{0, 0}, {-3, -4, 5, 6}, {-3, -4, 5, 6}, true},
      {{-300, 450}, {0, 0, 10, 10}, {-450, 300, -440, 310}, true},
      {{0, 100}, {-32700, 0, 0, 1}, {-32768, 0, -100, 1}, false},
      {{-32768, 0}, {0, 0, 1, 1}, {0, 32767, 1, 32767}, false},
      // -40000 cut to 16 bits first would be 25536 and move the rect left.
      {{-40000, 0}, {0, -10000, 1, 0}, {0, 30000, 1, 32767}, false},
  };
  for (const auto &c : kCases) {
    SetOrigin(c.origin);
    const Rect device = DMapRectToOS(&c.engine);
    EXPECT_TRUE(SameRect(device, c.device))
        << c.engine.left << " -> " << device.top << "," << device.left << "," << device.bottom << "," << device.right;
    const Rect back = DMapRectToZR(&device);
    // The false cases must really differ. With origin h -32768, left 0 and right 1 both clamp to
    // 32767, and mapping back gives -1 for both.
    EXPECT_EQ(SameRect(back, c.engine), c.roundTrips) << c.engine.left;
  }
  SetOrigin({-40000, 0});
  const Rect device{0, 0, 1, 1};
  EXPECT_TRUE(SameRect(DMapRectToZR(&device), Rect{0, -32768, 1, -32768})) << "clamped the other way too";
}

TEST_F(CoordinateMappingTest, MappedRegionsAreMovedCopies) {
  const Origin kOrigins[] = {{10, 20}, {-300, 450}, {0, 0}};
  const Rect engine{25, 15, 45, 35};
  const Region region = DRectRgn(&engine);
  for (const Origin o : kOrigins) {
    SetOrigin(o);
    const Region device = DMapRegionToOS(region);
    // Even at origin {0, 0} the handle must be a new one, since device is destroyed in each round
    // and region is needed until the end.
    ASSERT_NE(device, region);
    Rect box{};
    DGetRgnBox(device, &box);
    EXPECT_TRUE(SameRect(box, DMapRectToOS(&engine))) << o.h;
    const Region back = DMapRegionToZR(device);
    DGetRgnBox(back, &box);
    EXPECT_TRUE(SameRect(box, engine)) << o.h;
    DDestroyRgn(back);
    DDestroyRgn(device);
  }
  Rect box{};
  DGetRgnBox(region, &box);
  EXPECT_TRUE(SameRect(box, engine)) << "the region itself stays";
  DDestroyRgn(region);
}

TEST_F(CoordinateMappingTest, NullArgumentsGiveNeutralResults) {
  SetOrigin({10, 20});
  // The starting values differ from the expected results, so a result that was never assigned
  // shows up.
  Rect rect{1, 1, 1, 1};
  int32 fromPoint = -1;
  Region region = 0;
  const std::string output = CaptureDebugOutput([&] {
    rect = DMapRectToOS(nullptr);
    EXPECT_TRUE(SameRect(DMapRectToZR(nullptr), Rect{0, 0, 0, 0}));
    // The OR is 0 only if both results are 0, and unlike || it makes both calls.
    fromPoint = DMapPtToOS(nullptr) | DMapPtToZR(nullptr);
    region = DMapRegionToOS(0);
    DDestroyRgn(DMapRegionToZR(0));
  });
  EXPECT_TRUE(SameRect(rect, Rect{0, 0, 0, 0}));
  EXPECT_EQ(fromPoint, 0);
  ASSERT_NE(region, 0u) << "a new region even so";
  EXPECT_EQ(DEmptyRgn(region), 1);
  DDestroyRgn(region);
  // Two calls each for rects, points and regions, with one message per call.
  EXPECT_EQ(draw_fixture::Count(output, "bad parameter"), 6) << output;
}

}  // namespace coordinate_mapping_test
