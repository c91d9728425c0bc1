// New values on slides and knobs: the thumb goes to the place its value
// names on the scale and the slide is drawn again, compared with pictures
// drawn by hand. A vertical slide maps 0..4 onto the rows 6..2 of its
// housing, so a value v puts the thumb's middle row (its top row plus one,
// for a thumb two rows high) on row 6 - v; a horizontal one maps 0..4
// onto the columns 2..6. A knob maps 0..2 onto the half circle from the
// left (the minimum, at 180 degrees) over the top to the right, three
// pixels around its centre. Values beyond the scale stop at its ends.
// Pictures: blue housing, red thumb, green around.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/panel/display_val_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/panel_display.h"
#include "zr/scale_map.h"
#include "zr/slide_thumbs.h"
#include "zr/window_port.h"

namespace display_val_slides_test {
using display_val_test::CountingDraws;
using display_val_test::D;
using display_val_test::DisplayValTest;
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using text_draw_fixture::kGreen;

const text_picture::Legend kLegend{{'.', kWhite}, {'#', 0x000000}, {'g', kGreen}, {'r', kRed}, {'b', kBlue}};
constexpr double kPi = 3.14159265358979323846;
constexpr uInt32 kHorizontal = 0x200000;

class SlideDisplayTest : public DisplayValTest {
 protected:
  static constexpr int32 kScaleAt = 64;  // the scale's private data in the data space
  void SetUp() override {
    DisplayValTest::SetUp();
    ASSERT_EQ(DSSetHSzClr(ds_, 256), kErrNone);
    BindDataSpace();
    // The panel's window is the test's port.
    RootWord(kHdrExtWindow) = int32(WCurrentPortWindow());
    origin_ = Engine(D(0, 0, 1, 1));
    // The knob's points are rounded by adding a half and cutting toward
    // zero, which is rounding only for coordinates above 0.
    ASSERT_GE(origin_.top, 0);
    ASSERT_GE(origin_.left, 0);
    FillDevice(0, 0, 16, 16, kGreen);
  }
  void TearDown() override {
    RootWord(kHdrExtWindow) = 0;
    DisplayValTest::TearDown();
  }
  template <typename T>
  void Put(int32 at, const T &value) {
    std::memcpy(*ds_ + at, &value, sizeof value);
  }
  int32 Solid(int w, int h) { return OneBitTag(std::vector<std::string>(size_t(h), std::string(size_t(w), '#'))); }
  int16 Row(int16 device) const { return int16(origin_.top + device); }
  int16 Column(int16 device) const { return int16(origin_.left + device); }
  // The control's scale (part 17) with its map at kScaleAt: min and max
  // on the pixels start to end (device rows, or columns when horizontal).
  int32 Scale(int32 control, const Rect &device, double min, double max, int16 start, int16 end, bool horizontal) {
    const int32 scale = paneltest::Place(heap_, kClassScale, sizeof(PanelScale), control, kPartSlideScale);
    PanelPartOf(heap_, scale)->bounds = Engine(device);
    if (horizontal) PanelPartOf(heap_, scale)->flags |= kScaleHorizontal;
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
    Put(kScaleAt + kScaleMapMin, min);
    Put(kScaleAt + kScaleMapMax, max);
    Put(kScaleAt + kScaleMapPixelStart, horizontal ? Column(start) : Row(start));
    Put(kScaleAt + kScaleMapPixelEnd, horizontal ? Column(end) : Row(end));
    return scale;
  }
  // A slide (or knob) of doubles at the device rect, listed on the panel:
  // its thumb (part 8, red) in front of its housing (part 23, blue).
  int32 Slide(int32 classId, int32 size, const Rect &device, const Rect &housing, const Rect &thumb, int32 *thumbPart) {
    const int32 slide = Control(classId, size, 0, device);
    PanelRecord<PanelDDO>(heap_, slide)->typeId = TypeId(tdb::Scalar(TypeCode::DBL));
    *thumbPart = Deco(slide, kPartSlideThumb, thumb, Solid(thumb.right - thumb.left, thumb.bottom - thumb.top), kRed,
                      kRed);
    (void)Deco(slide, kPartSlideHousing, housing, Solid(housing.right - housing.left, housing.bottom - housing.top),
               kBlue, kBlue);
    return slide;
  }
  // The thumb's top-left in device pixels.
  std::vector<int16> Place(int32 thumb) {
    const Rect b = PanelPartOf(heap_, thumb)->bounds;
    return {int16(b.left - origin_.left), int16(b.top - origin_.top)};
  }

  Rect origin_{};
};

const char *const kThumbOnRows12 = R"(
    ggggggg
    grrrrgg
    grrrrgg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    ggggggg
)";
const char *const kThumbOnRows34 = R"(
    ggggggg
    gbbbbgg
    gbbbbgg
    grrrrgg
    grrrrgg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    ggggggg
)";
const char *const kThumbOnRows45 = R"(
    ggggggg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    grrrrgg
    grrrrgg
    gbbbbgg
    gbbbbgg
    ggggggg
)";
const char *const kThumbOnRows56 = R"(
    ggggggg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    gbbbbgg
    grrrrgg
    grrrrgg
    gbbbbgg
    ggggggg
)";

// A vertical slide shown value after value through its data controller:
// the thumb stands on the row its value maps to, the housing covering the
// place it left; beyond the maximum it stops at the top, below the
// minimum and for NaN (the larger pixel end) at the bottom.
TEST_F(SlideDisplayTest, AVerticalSlidesThumbStandsWhereItsValueMaps) {
  int32 thumb = 0;
  const int32 slide = Slide(kClassSlide, sizeof(PanelSlide), D(0, 0, 6, 9), D(1, 1, 4, 7), D(1, 5, 4, 2), &thumb);
  (void)Scale(slide, D(1, 1, 4, 7), 0, 4, 6, 2, false);
  const int32 dco = OnPanel(slide);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    double value;
    int16 top;
    const char *picture;
  } cases[] = {
      {"1, shown first", 1, 4, kThumbOnRows45},
      {"4, the maximum, at the top", 4, 1, kThumbOnRows12},
      {"9, beyond the maximum, stops at the top", 9, 1, kThumbOnRows12},
      {"NaN at the larger pixel end", nan, 5, kThumbOnRows56},
      {"2 in the middle", 2, 3, kThumbOnRows34},
      {"-2, below the minimum, stops at the bottom", -2, 5, kThumbOnRows56},
  };
  const double *old = nullptr;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(old), ObjArg(&c.value)), 0);
    EXPECT_EQ(Place(thumb), (std::vector<int16>{1, c.top}));
    EXPECT_TRUE(Matches(c.what, 7, 9, kLegend, c.picture));
    old = &c.value;
  }
  // The same value again draws nothing.
  CountingDraws counting;
  const double again = -2;
  EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(old), ObjArg(&again)), 0);
  EXPECT_EQ(counting.count.calls, 0);
}

// A horizontal slide (flag 0x200000) moves its thumb along x: 3 puts the
// thumb's middle column (its left plus one) on column 5.
TEST_F(SlideDisplayTest, AHorizontalSlidesThumbMovesAlongX) {
  int32 thumb = 0;
  const int32 slide = Slide(kClassSlide, sizeof(PanelSlide), D(0, 0, 9, 6), D(1, 1, 7, 4), D(1, 1, 2, 4), &thumb);
  PanelPartOf(heap_, slide)->flags |= kHorizontal;
  (void)Scale(slide, D(1, 1, 7, 4), 0, 4, 2, 6, true);
  const double three = 3;
  EXPECT_EQ(oDisplayVal(heap_, OnPanel(slide), 0, ObjArg(&three)), 0);
  EXPECT_EQ(Place(thumb), (std::vector<int16>{4, 1}));
  EXPECT_TRUE(Matches("3", 9, 6, kLegend, R"(
      ggggggggg
      gbbbrrbbg
      gbbbrrbbg
      gbbbrrbbg
      gbbbrrbbg
      ggggggggg
  )"));
}

// A knob's thumb goes round its scale's centre (5, 5) at the distance it
// stands from it (3): 0 at the left, 1 at the top, 2 at the right, 0.5
// and 1.5 half-way between, rounded; beyond the maximum it stops at the
// right, NaN counts as the minimum.
TEST_F(SlideDisplayTest, AKnobsThumbGoesRoundTheCentre) {
  int32 thumb = 0;
  const int32 knob = Slide(kClassKnob, sizeof(PanelKnob), D(0, 0, 11, 11), D(1, 1, 9, 9), D(2, 5, 1, 1), &thumb);
  const int32 scale = Scale(knob, D(1, 1, 9, 9), 0, 2, 0, 0, false);
  PanelPartOf(heap_, scale)->flags |= kScaleRotary;
  Put(kScaleAt + kScaleMapStartAngle, kPi);
  Put(kScaleAt + kScaleMapSweep, kPi);
  Put(kScaleAt + kScaleMapCentre, Point{Row(5), Column(5)});
  const int32 dco = OnPanel(knob);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    double value;
    int16 x, y;
    const char *picture;
  } cases[] = {
      {"1 at the top", 1, 5, 2, nullptr},
      {"2 at the right", 2, 8, 5, nullptr},
      {"0.5 up to the left", 0.5, 3, 3, R"(
          ggggggggggg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbrbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          ggggggggggg
      )"},
      {"7 beyond the maximum at the right", 7, 8, 5, R"(
          ggggggggggg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbrbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          gbbbbbbbbbg
          ggggggggggg
      )"},
      {"1.5 up to the right", 1.5, 7, 3, nullptr},
      {"NaN at the minimum", nan, 2, 5, nullptr},
  };
  const double *old = nullptr;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(oDisplayVal(heap_, dco, ObjArg(old), ObjArg(&c.value)), 0);
    EXPECT_EQ(Place(thumb), (std::vector<int16>{c.x, c.y}));
    if (c.picture) {
      EXPECT_TRUE(Matches(c.what, 11, 11, kLegend, c.picture));
    }
    old = &c.value;
  }
}

// A greyed slide, or any while drawing is deferred, is only invalidated;
// the window update then draws it with its value, and its Draw puts the
// thumb in the value's place first.
TEST_F(SlideDisplayTest, AnInvalidatedSlideIsDrawnWithItsThumbInPlace) {
  int32 thumb = 0;
  const int32 slide = Slide(kClassSlide, sizeof(PanelSlide), D(0, 0, 6, 9), D(1, 1, 4, 7), D(1, 5, 4, 2), &thumb);
  (void)Scale(slide, D(1, 1, 4, 7), 0, 4, 6, 2, false);
  const int32 dco = OnPanel(slide);
  const double one = 1, four = 4;
  {
    CountingDraws counting;
    PanelPartOf(heap_, slide)->flags |= kPartGreyed;
    EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&four)), kDisplayInvalidated);
    PanelPartOf(heap_, slide)->flags &= ~kPartGreyed;
    gDeferDisplayDraw = 1;
    EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&one)), kDisplayInvalidated);
    gDeferDisplayDraw = 0;
    EXPECT_EQ(counting.count.calls, 0);
  }
  (void)oDraw(heap_, slide, ObjArg(&four), 0, kDrawNormal);
  EXPECT_EQ(Place(thumb), (std::vector<int16>{1, 1}));
  EXPECT_TRUE(Matches("drawn with 4", 7, 9, kLegend, kThumbOnRows12));
}

// The updater's own rows, without drawing: of a cluster of two values
// only the thumb whose value changed moves, unless the slide stands in an
// array's cells (its thumbs then show another cell's values); without old
// data every thumb moves; the digital displays (parts 8001) show their
// elements when asked; a flag beyond the three is reported.
TEST_F(SlideDisplayTest, OnlyTheThumbsOfChangedValuesMove) {
  const int32 slide = Control(kClassSlide, sizeof(PanelSlide), 0, D(0, 0, 12, 9));
  PanelRecord<PanelDDO>(heap_, slide)->typeId =
      TypeId(tdb::Cluster({tdb::Scalar(TypeCode::I32), tdb::Scalar(TypeCode::I32)}));
  int32 thumbs[2], texts[2];
  for (int16 i = 0; i < 2; ++i) {
    thumbs[i] = Deco(slide, kPartSlideThumb, D(int16(1 + 6 * i), 1, 4, 2), Solid(4, 2), kRed, kRed);
    PanelPartOf(heap_, thumbs[i])->partIndex = i;
    const int32 display =
        Numeric(slide, tdb::Scalar(TypeCode::I32), D(int16(6 * i), 10, 6, 10), "%d", &texts[i]);
    PanelPartOf(heap_, display)->partId = kPartSlideNumericText;
    PanelPartOf(heap_, display)->partIndex = i;
  }
  (void)Scale(slide, D(1, 1, 10, 7), 0, 4, 6, 2, false);
  // 0 puts a thumb's top on row 5, 3 on row 2.
  const auto top = [&](int32 i) { return Place(thumbs[i])[1]; };
  const int32 before[2] = {0, 0}, after[2] = {0, 3};
  const struct {
    const char *what;
    const int32 *oldData;
    int32 inArray;
    int16 top0, top1;
  } cases[] = {
      {"only the second value changed", before, 0, 0, 2},
      {"in an array's cells both move", before, 1, 5, 2},
      {"without old data both move", nullptr, 0, 5, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Both thumbs start on row 0, where no value of the scale puts them.
    for (int32 i = 0; i < 2; ++i) PanelPartOf(heap_, thumbs[i])->bounds = Engine(D(int16(1 + 6 * i), 0, 4, 2));
    gInArrayElement = c.inArray;
    CountingDraws counting;
    EXPECT_EQ(MoveSlideThumbs(heap_, slide, c.oldData, after, 0), 0);
    gInArrayElement = 0;
    EXPECT_EQ(counting.count.calls, 0) << "nothing is drawn without flag 1";
    EXPECT_EQ(top(0), c.top0);
    EXPECT_EQ(top(1), c.top1);
  }
  // The digital displays show their elements; the thumbs move as ever.
  EXPECT_EQ(TextOf(texts[1]), "");
  EXPECT_EQ(MoveSlideThumbs(heap_, slide, nullptr, after, kSlideThumbsDisplays), 0);
  EXPECT_EQ(TextOf(texts[0]), "0");
  EXPECT_EQ(TextOf(texts[1]), "3");
  const int32 later[2] = {4, 3};
  std::string said =
      CaptureDebugOutput([&] { (void)MoveSlideThumbs(heap_, slide, after, later, kSlideThumbsDisplays | 8); });
  EXPECT_NE(said.find("Moving thumbs when we shouldn't"), std::string::npos) << said;
  EXPECT_EQ(TextOf(texts[0]), "4");
  EXPECT_EQ(top(0), 1);
}

// Shown through DisplayVal, a slide's digital display takes its value from
// the slide's redraw; a slide without a scale keeps its thumb where it
// stands, and an object that is no slide is left alone.
TEST_F(SlideDisplayTest, TheDigitalDisplayFollowsAndASlideWithoutScaleKeepsItsThumb) {
  int32 thumb = 0;
  const int32 slide = Slide(kClassSlide, sizeof(PanelSlide), D(0, 0, 6, 9), D(1, 1, 4, 7), D(1, 5, 4, 2), &thumb);
  int32 text = 0;
  const int32 display = Numeric(slide, tdb::Scalar(TypeCode::DBL), D(7, 0, 8, 10), "%.0f", &text);
  PanelPartOf(heap_, display)->partId = kPartSlideNumericText;
  const int32 dco = OnPanel(slide);
  const double three = 3;
  EXPECT_EQ(oDisplayVal(heap_, dco, 0, ObjArg(&three)), 0);
  EXPECT_EQ(TextOf(text), "3");
  EXPECT_EQ(Place(thumb), (std::vector<int16>{1, 5})) << "no scale: the thumb stays";
  int32 numberText = 0;
  const int32 number = Numeric(0, tdb::Scalar(TypeCode::DBL), D(0, 12, 8, 10), "%.0f", &numberText);
  CountingDraws counting;
  EXPECT_EQ(MoveSlideThumbs(heap_, number, nullptr, &three, kSlideThumbsDraw), 0);
  EXPECT_EQ(MoveSlideThumbs(nullptr, slide, nullptr, &three, kSlideThumbsDraw), 0);
  EXPECT_EQ(counting.count.calls, 0);
}

// A slide from a stored VI whose scale cannot place the thumb: a scale
// whose pixels lie past panel coordinates leaves the thumb where it
// stands; a scale of one value, or with a NaN end, puts it at the larger
// pixel end; a knob whose sweep is NaN puts it at its start angle.
TEST_F(SlideDisplayTest, AScaleThatCannotPlaceTheThumbKeepsItInPanelCoordinates) {
  int32 thumb = 0;
  const int32 slide = Slide(kClassSlide, sizeof(PanelSlide), D(0, 0, 6, 9), D(1, 1, 4, 7), D(1, 5, 4, 2), &thumb);
  (void)Scale(slide, D(1, 1, 4, 7), 0, 4, 6, 2, false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *what;
    double min, max;
    int16 start, end;  // engine pixels
    int16 top;         // the thumb's top after, device
  } cases[] = {
      {"pixels past panel coordinates", 0, 4, -32768, -32768, 5},
      {"a scale of one value", 5, 5, Row(6), Row(2), 5},
      {"a NaN end", nan, 4, Row(6), Row(2), 5},
  };
  const double three = 3;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PanelPartOf(heap_, thumb)->bounds = Engine(D(1, 5, 4, 2));
    Put(kScaleAt + kScaleMapMin, c.min);
    Put(kScaleAt + kScaleMapMax, c.max);
    Put(kScaleAt + kScaleMapPixelStart, c.start);
    Put(kScaleAt + kScaleMapPixelEnd, c.end);
    EXPECT_EQ(MoveSlideThumbs(heap_, slide, nullptr, &three, 0), 0);
    EXPECT_EQ(Place(thumb), (std::vector<int16>{1, c.top}));
  }
  int32 needle = 0;
  const int32 knob = Slide(kClassKnob, sizeof(PanelKnob), D(0, 0, 11, 11), D(1, 1, 9, 9), D(5, 2, 1, 1), &needle);
  const int32 scale = Scale(knob, D(1, 1, 9, 9), 0, 2, 0, 0, false);
  PanelPartOf(heap_, scale)->flags |= kScaleRotary;
  Put(kScaleAt + kScaleMapStartAngle, kPi);
  Put(kScaleAt + kScaleMapSweep, nan);
  Put(kScaleAt + kScaleMapCentre, Point{Row(5), Column(5)});
  const double one = 1;
  EXPECT_EQ(MoveSlideThumbs(heap_, knob, nullptr, &one, 0), 0);
  EXPECT_EQ(Place(needle), (std::vector<int16>{2, 5})) << "at the start angle, the left";
}

// The fill part shows the control's number as a double; anything that is
// no number shows 0.
TEST(SlideFillValueTest, TheFillShowsTheNumberAsADouble) {
  const int32 i32 = -42;
  const uInt8 u8 = 200;
  const double dbl = 2.5;
  const float sgl = 0.25f;
  const tdb::Bytes i32Type = tdb::Scalar(TypeCode::I32).Native(), u8Type = tdb::Scalar(TypeCode::U8).Native(),
              dblType = tdb::Scalar(TypeCode::DBL).Native(), sglType = tdb::Scalar(TypeCode::SGL).Native(),
              clusterType = tdb::Cluster({tdb::Scalar(TypeCode::DBL)}).Native(),
              stringType = tdb::Str().Native();
  const struct Case {
    const char *what;
    const TypeDesc *type;
    const void *value;
    bool number;
    double fill;
  } cases[] = {
      {"an I32", i32Type.data(), &i32, true, -42},
      {"a U8", u8Type.data(), &u8, true, 200},
      {"a DBL", dblType.data(), &dbl, true, 2.5},
      {"a SGL", sglType.data(), &sgl, true, 0.25},
      {"a cluster of a DBL", clusterType.data(), &dbl, false, 0},
      {"a string", stringType.data(), &dbl, false, 0},
      {"no value", dblType.data(), nullptr, false, 0},
      {"no type", nullptr, &dbl, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double fill = 99;
    EXPECT_EQ(SlideFillValue(c.type, c.value, &fill), c.number);
    EXPECT_EQ(fill, c.fill);
  }
}

}  // namespace display_val_slides_test
