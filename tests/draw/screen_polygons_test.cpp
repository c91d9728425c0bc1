// Polylines and polygons on the screen: their pixels for thin, styled and
// wide styled pens, fills with the normal pen's outline or a private
// pen's brush alone, and the shared point buffer: refused growth (an
// allocation that fails, a count too large for a handle) draws nothing,
// and the drawing manager's shutdown frees the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "draw/point_buffer.h"
#include "manager/memory/memory_fault.h"
#include "tests/draw/screen_fixture.h"
#include "tests/support/live_memory.h"

namespace screen_polygons_test {
using draw_fixture::Count;
using screen_fixture::kRed;
using screen_fixture::PenSpec;
using screen_fixture::ScreenTest;

// The alert line of the debug output (a headless message box repeats the
// text on standard error).
constexpr const char *kRefused = "WAlert: WPoint memory allocation failed";

class ScreenPolygonsTest : public ScreenTest {};

// A polyline is one path through all its points, so a style runs on from
// one segment into the next; its end pixel is drawn on its own. A styled
// wide pen draws line by line, with flat ends.
TEST_F(ScreenPolygonsTest, Polylines) {
  const struct {
    const char *name;
    PenSpec pen;
    std::vector<Point> points;
    const char *picture;
  } kCases[] = {
      {"thin", {}, {EnginePoint(1, 1), EnginePoint(6, 1), EnginePoint(6, 4), EnginePoint(1, 4)}, R"(
          ..............
          grrrrrrggggggg
          ......r.......
          ggggggrggggggg
          .rrrrrr.......
          gggggggggggggg
      )"},
      {"dotted", {.style = 2}, {EnginePoint(0, 1), EnginePoint(9, 1), EnginePoint(9, 4)}, R"(
          ..............
          rrrgggrrrggggg
          ..............
          gggggggggggggg
          .........r....
          gggggggggggggg
      )"},
      {"dash-dot-dot, size 2", {.size = 2, .style = 4}, {EnginePoint(1, 2), EnginePoint(12, 2)}, R"(
          ..............
          grrrrrrggrrgrg
          .rrrrrr..rr.r.
          gggggggggggggg
          ..............
          gggggggggggggg
      )"},
  };
  for (const auto &c : kCases) {
    PaintStripes(14, 6);
    SelectNewPen(c.pen);
    DPolyLine(c.points.data(), int32(c.points.size()) - 1);
    EXPECT_TRUE(Shows(c.name, 14, 6, c.picture));
    int32 packed = 0;
    DGetPenPos(&packed);
    EXPECT_EQ(packed, PackedPoint(c.points.back())) << c.name;
  }
}

// The normal pen outlines its fill in its own colour, through the points;
// a private pen fills with its brush alone (the pixels whose points lie
// inside the polygon, those on its right and bottom edges left out: on row
// y of the triangle below, columns 1 to 7 - y).
TEST_F(ScreenPolygonsTest, Polygons) {
  PaintStripes(9, 7);
  DSelectNormPen(kRed, kRed);
  const Point box[4] = {EnginePoint(1, 1), EnginePoint(7, 1), EnginePoint(7, 5), EnginePoint(1, 5)};
  DPaintPoly(box, 3, 0);
  EXPECT_TRUE(Shows("outlined", 9, 7, R"(
      .........
      grrrrrrrg
      .rrrrrrr.
      grrrrrrrg
      .rrrrrrr.
      grrrrrrrg
      .........
  )"));

  PaintStripes(9, 7);
  const int32 pen = SelectNewPen({.patterned = true});
  const int livePens = platform::GdiLiveObjects(platform::OBJ_PEN);
  const Point triangle[3] = {EnginePoint(1, 1), EnginePoint(7, 1), EnginePoint(1, 7)};
  DPaintPoly(triangle, 2, 0);
  EXPECT_TRUE(Shows("brush only", 9, 7, R"(
      .........
      gbrbrbrgg
      .brbrb...
      gbrbrgggg
      .brb.....
      gbrgggggg
      .b.......
  )"));
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_PEN), livePens) << "the outline's stand-in is deleted";
  EXPECT_EQ(platform::GetCurrentObject(platform::HDC(gPort.hdc), platform::OBJ_PEN), Pen(pen).gdiPen);
}

TEST_F(ScreenPolygonsTest, NothingForNoSegmentsNullPointsOrRecording) {
  DSelectNormPen(kRed, kRed);
  PaintStripes(4, 4);
  DMoveTo(H(3), V(3));
  const Point points[2] = {EnginePoint(0, 0), EnginePoint(2, 2)};
  DPolyLine(points, 0);
  DPaintPoly(points, 0, 0);
  gPort.recording = 1;
  DPolyLine(points, 1);
  DPaintPoly(points, 1, 0);
  gPort.recording = 0;
  const std::string output = CaptureDebugOutput([] {
    DPolyLine(nullptr, 2);
    DPaintPoly(nullptr, 2, 0);
  });
  EXPECT_EQ(Count(output, "bad parameter"), 2) << output;
  int32 packed = 0;
  DGetPenPos(&packed);
  EXPECT_EQ(packed, PackedPoint(EnginePoint(3, 3)));
  EXPECT_TRUE(Shows("nothing", 4, 4, R"(
      ....
      gggg
      ....
      gggg
  )"));
}

// A buffer that cannot grow is reported in an alert, and the call draws
// nothing and leaves the pen: whether the allocation fails or the count's
// bytes would not fit a handle (never a buffer allocated short).
TEST_F(ScreenPolygonsTest, ABufferThatCannotGrowDrawsNothing) {
  DSelectNormPen(kRed, kRed);
  const Point points[3] = {EnginePoint(0, 0), EnginePoint(3, 0), EnginePoint(3, 3)};
  const struct {
    const char *name;
    int32 n;
    bool failAllocation;
  } kCases[] = {
      {"allocation fails", 2, true},
      {"more bytes than a handle holds", int32(INT32_MAX / 8), false},
      {"count past 32 bits of bytes", 0x20000000, false},
      {"largest count", INT32_MAX, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    PaintStripes(4, 4);
    DMoveTo(H(1), V(1));
    const std::string output = CaptureDebugOutput([&] {
      if (c.failAllocation) MemFaultArm(1);
      DPolyLine(points, c.n);
      if (c.failAllocation) MemFaultDisarm();
      if (c.failAllocation) MemFaultArm(1);
      DPaintPoly(points, c.n, 0);
      if (c.failAllocation) MemFaultDisarm();
    });
    EXPECT_EQ(Count(output, kRefused), 2) << output;
    int32 packed = 0;
    DGetPenPos(&packed);
    EXPECT_EQ(packed, PackedPoint(EnginePoint(1, 1)));
    EXPECT_TRUE(Shows("nothing", 4, 4, R"(
        ....
        gggg
        ....
        gggg
    )"));
  }
  // The refusals left the buffer usable.
  DPolyLine(points, 2);
  EXPECT_EQ(draw_fixture::ReadPixels(3, 3, 1, 1)[0], kRed);
}

TEST_F(ScreenPolygonsTest, TheBufferIsSizedToEachCallAndFreedAtShutdown) {
  DSelectNormPen(kRed, kRed);
  const LiveMemory before = ReadLiveMemory();
  const Point points[4] = {EnginePoint(0, 0), EnginePoint(3, 0), EnginePoint(3, 3), EnginePoint(0, 3)};
  DPolyLine(points, 3);
  DPaintPoly(points, 2, 0);
  DPolyLine(points, 1);
  EXPECT_EQ(ReadLiveMemory().azHandles, before.azHandles + 1) << "one buffer for every call";
  EXPECT_EQ(DSizePointBuffer(0), kErrNone);
  EXPECT_EQ(ReadLiveMemory().azHandles, before.azHandles);
  DPolyLine(points, 3);
  WSetPort(0);
  DDisposeDrawMgr();
  EXPECT_EQ(ReadLiveMemory().azHandles, before.azHandles - 1) << "the pen table goes, and the buffer with it";
  ASSERT_EQ(DInitDrawMgr(), kErrNone);
}

}  // namespace screen_polygons_test
