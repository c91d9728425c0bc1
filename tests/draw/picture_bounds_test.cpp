// The bounds pass: what each kind of record adds to the caller's rect,
// records 42 moving what follows them, and the records that end the walk.
#include "draw/pictures/picture_bounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/draw/picture_bitmap_golden.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"

namespace picture_bounds_test {
using namespace picture_bitmap_golden;

// Eight bytes in the order top, left, bottom, right, each big-endian through Be16, so the
// arguments read in the same order as the Rect initialisers of the expected bounds.
Bytes RectData(int16_t t, int16_t l, int16_t b, int16_t r) {
  Bytes out;
  for (int16_t v : {t, l, b, r}) Be16(&out, v);
  return out;
}
// Vertical comes before horizontal, as in a rect's top and left: PointData(25, 2) can move the
// bottom to 25 and the right only to 2.
Bytes PointData(int16_t v, int16_t h) {
  Bytes out;
  Be16(&out, v);
  Be16(&out, h);
  return out;
}
// Joins fields in the order given and adds no length or padding; Record writes the data size from
// the joined bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) Append(&out, p);
  return out;
}
Bytes I32(int32_t v) {
  Bytes out;
  Be32(&out, v);
  return out;
}

class PictureBoundsTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ScreenShapesTest::SetUp();
    window_ = MakePort(screen_shapes_fixture::kPlace);
  }
  // The images collected by Bounds are released here, before the base fixture takes down its own
  // state.
  void TearDown() override {
    for (ImageID image : images_) (void)IRelease(image);
    ScreenShapesTest::TearDown();
  }
  // Wraps the picture bytes in a handle, makes a picture image of it and returns start as the
  // bounds pass leaves it. The image stays in images_ until TearDown, so a test may call this
  // repeatedly. The creation check is an EXPECT because an ASSERT cannot be used in a function
  // that returns a value.
  Rect Bounds(const Bytes &bytes, Rect start) {
    UHandle h = AZNewHandle(int32(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ImageID image = 0;
    const Rect frame{0, 0, 10, 10};
    EXPECT_EQ(ICreatePict(window_, &frame, 0, h, kImageAZPict, &image), kErrNone);
    images_.push_back(image);
    // start goes in as the bounds so far and comes back widened by the records.
    IGetPictBounds(image, nullptr, nullptr, &start, 0, 0xFFFFFF, 0, 0xFFFFFF);
    return start;
  }
  WindHandle window_ = 0;
  std::vector<ImageID> images_;
};

TEST_F(PictureBoundsTest, WhatEachRecordAdds) {
  // Not empty, so a record has to reach outside 0..20 to show: the framed rect {10, 10, 50, 60}
  // moves only bottom and right, giving {0, 0, 50, 60}.
  const Rect zero{0, 0, 20, 20};
  // A PNG record keeps its stored rect, whatever its PNG holds.
  Bytes png = BitmapHead(-4, 5, 5, 90, 95, 8, 0, 0, 0);
  // Four bytes to match P = -4, and no real PNG; the stored rect {5, 5, 90, 95} must still count.
  Append(&png, {1, 2, 3, 4});
  struct Case {
    const char *what;
    Bytes picture;
    Rect expected;
    // Text the debug log must contain; with nullptr the log is not checked at all.
    const char *message;
  };
  // For record 42 with point (5, 10), the rect {20, 20, 30, 30} counts as {15, 10, 25, 20}, which
  // joined with the start gives {0, 0, 25, 20}. The last polyline claims 1001 points but holds
  // two, and even those two must not count.
  const Case cases[] = {
      {"an empty picture leaves the bounds", Picture({}), zero, nullptr},
      {"a framed rect {10, 10, 50, 60}", Picture({Record(9, RectData(10, 10, 50, 60))}), Rect{0, 0, 50, 60}, nullptr},
      {"an inverted painted rect adds nothing", Picture({Record(10, RectData(30, 30, 25, 40))}), zero,
       "IDrawPicture: empty or invalid rect bounds"},
      {"record 44 adds its own rect, nothing of the record after it",
       Picture({Record(44, Concat({RectData(-5, 2, 8, 30), I32(7), I32(0)})), Record(23, {})}), Rect{-5, 0, 20, 30},
       nullptr},
      {"points of 4, 6, 8 and 34; the offset of 5 and 7 as a point",
       Picture({Record(4, PointData(-3, 4)), Record(5, PointData(25, 2)), Record(6, PointData(1, 40)),
                Record(7, PointData(0, -9)), Record(34, Concat({PointData(2, 2), I32(1)}))}),
       Rect{-3, -9, 25, 40}, nullptr},
      {"every point of a polyline (n + 1 of them)",
       Picture({Record(16, Concat({I32(2), PointData(1, 1), PointData(-4, 5), PointData(30, 6)}))}),
       Rect{-4, 0, 30, 20}, nullptr},
      {"the points and the rect of record 35",
       Picture({Record(35, Concat({Bytes{1, 2, 3, 4, 5}, I32(1), PointData(-2, 3), RectData(0, 0, 4, 44)}))}),
       Rect{-2, 0, 20, 44}, nullptr},
      {"the text rect of a text box, even empty",
       Picture(
           {Record(18, Concat({I32(0), RectData(40, 50, 40, 50), I32(0), I32(-2), I32(0), I32(0), I32(0), I32(0)}))}),
       Rect{0, 0, 40, 50}, nullptr},
      {"the destination of an image record",
       Picture({Record(
           20, Concat({I32(12345), RectData(0, 0, 0, 0), RectData(3, -7, 9, 9), I32(0), I32(0), I32(0), I32(0)}))}),
       Rect{0, -7, 20, 20}, nullptr},
      {"a bitmap's stored rect, PNG or not", Picture({Record(29, png)}), Rect{0, 0, 90, 95}, nullptr},
      {"a scene's rect when it has a scene",
       Picture({Record(46, Concat({RectData(0, 0, 30, 30), I32(2), Bytes{9, 9}})),
                Record(46, Concat({RectData(0, 0, 60, 60), I32(0)}))}),
       Rect{0, 0, 30, 30}, nullptr},
      {"an inverted scene rect with a scene adds nothing",
       Picture({Record(46, Concat({RectData(30, 30, 0, 0), I32(1), Bytes{9}}))}), zero,
       "IDrawPicture: empty or invalid rect bounds"},
      {"after record 42 rects count moved by minus its point",
       Picture({Record(42, PointData(5, 10)), Record(9, RectData(20, 20, 30, 30))}), Rect{0, 0, 25, 20}, nullptr},
      {"an invalid opcode ends the walk", Picture({Record(36, {}), Record(9, RectData(0, 0, 50, 50))}), zero,
       "IDrawPicture: invalid opcode"},
      {"record 45 is passed over", Picture({Record(45, {}), Record(9, RectData(0, 0, 50, 50))}), Rect{0, 0, 50, 50},
       nullptr},
      {"a polyline whose count reaches past its data adds nothing",
       Picture({Record(16, Concat({I32(1000), PointData(99, 99), PointData(99, 99)}))}), zero, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Rect got{};
    // The capture returns the log, so the bounds come out through the captured reference.
    const std::string log = CaptureDebugOutput([&] { got = Bounds(c.picture, zero); });
    EXPECT_TRUE(got.top == c.expected.top && got.left == c.expected.left && got.bottom == c.expected.bottom &&
                got.right == c.expected.right)
        << got.top << ", " << got.left << ", " << got.bottom << ", " << got.right;
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
  }
}

// A record reaching past the picture ends the walk with the player's
// message; the bounds collected before it stay.
TEST_F(PictureBoundsTest, ARecordPastThePictureEndsTheWalk) {
  Bytes claiming = Record(9, RectData(0, 0, 90, 90));
  // Byte 5 is the low byte of the record's i32 size, after the two opcode bytes: the size turns
  // from 8 to 60 while only 8 bytes follow. Picture still counts the real bytes, so the length
  // word stays right.
  claiming[5] = 60;
  const Bytes picture = Picture({Record(9, RectData(0, 0, 30, 40)), claiming});
  Rect got{};
  const std::string log = CaptureDebugOutput([&] { got = Bounds(picture, Rect{0, 0, 1, 1}); });
  // The overrunning record's 90 x 90 must not show, only the 30 x 40 before it.
  EXPECT_TRUE(got.bottom == 30 && got.right == 40);
  EXPECT_NE(log.find("opcode's datasize larger than the picture's data"), std::string::npos) << log;
}

// Resolution records change the resolution as playback does.
TEST_F(PictureBoundsTest, ResolutionRecordsChangeTheResolution) {
  // A known starting value, which record 38 is expected to bring back at the end.
  ASSERT_EQ(DSetResolution(72, 72), kErrNone);
  (void)Bounds(Picture({Record(37, Concat({I32(300), I32(300)}))}), Rect{0, 0, 1, 1});
  int32 h = 0, v = 0;
  DGetResolution(&h, &v, 0);
  // The change outlasts the walk, which is why a second picture is needed to undo it.
  EXPECT_EQ(h, 300);
  (void)Bounds(Picture({Record(38, {})}), Rect{0, 0, 1, 1});
  DGetResolution(&h, &v, 0);
  EXPECT_EQ(h, 72);
}
}  // namespace picture_bounds_test
