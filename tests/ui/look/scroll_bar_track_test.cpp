// Redrawing only what changed (UpdateSBar) and following presses on a
// bar (TrackSBarEvent with the test's own events, TrackSBar with events
// sent to the tracking window), checked against the hand-drawn pictures
// of scroll_bar_fixture.h and against a drawing table that counts the
// drawing calls.
//
// The vertical bar is 16 x 64 at the device origin with page 10 of 40:
// up arrow rows 0 to 15, track 16 to 47 (the thumb 16 long, at rows 21 to
// 36 for value 10), down arrow 48 to 63; a thumb step of 16 / 30 pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/ui/look/scroll_bar_fixture.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/scroll_bar.h"
#include "zr/ui_loop.h"
#include "zr/window_port.h"

namespace scroll_bar_track_test {
using namespace scroll_bar_fixture;

// A drawing table that counts every drawing call before passing it on.
DrawFuncTable gForwardTo;
int gDrawCalls = 0;

template <int Slot, typename... Args>
void CountedCall(Args... args) {
  ++gDrawCalls;
  reinterpret_cast<void (*)(Args...)>(gForwardTo.slots[Slot])(args...);
}
int32 CountedImage(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor bwFore,
                   DColor bwBack, ImageID mask) {
  ++gDrawCalls;
  return reinterpret_cast<int32 (*)(ImageID, const Rect *, const Rect *, DColor, DColor, DColor, DColor, ImageID)>(
      gForwardTo.slots[kDrawDrawImage])(image, source, dest, fore, back, bwFore, bwBack, mask);
}

class ScrollBarTrackTest : public ScrollBarTest {
 protected:
  void TearDown() override {
    // A track a failed test left open: an inactive bar drops it.
    Point nowhere{0, 0};
    (void)TrackSBarEvent(&bar_, nowhere, kEvtMouseDown, 0, 40, 40, nullptr, nullptr, 1, kSBarSystemLook, 0);
    if (WIsTracking()) (void)WEndTrack();
    ScrollBarTest::TearDown();
  }
  // Draws through the counting table while the action runs.
  template <typename Action>
  int CountDrawing(Action action) {
    DrawFuncTable *real = DCurrentDrawFuncTable();
    gForwardTo = *real;
    DrawFuncTable counting = *real;
    counting.slots[kDrawSetPixel] = reinterpret_cast<void *>(&CountedCall<kDrawSetPixel, int32, int32>);
    counting.slots[kDrawLine] = reinterpret_cast<void *>(&CountedCall<kDrawLine, int32, int32>);
    counting.slots[kDrawLineTo] = reinterpret_cast<void *>(&CountedCall<kDrawLineTo, int32, int32>);
    counting.slots[kDrawMHLine] = reinterpret_cast<void *>(&CountedCall<kDrawMHLine, int32, int32, int32>);
    counting.slots[kDrawMHLineTo] = reinterpret_cast<void *>(&CountedCall<kDrawMHLineTo, int32, int32, int32>);
    counting.slots[kDrawPolyLine] = reinterpret_cast<void *>(&CountedCall<kDrawPolyLine, const Point *, int32>);
    counting.slots[kDrawPaintPoly] =
        reinterpret_cast<void *>(&CountedCall<kDrawPaintPoly, const Point *, int32, int32>);
    counting.slots[kDrawFrameRect] = reinterpret_cast<void *>(&CountedCall<kDrawFrameRect, const Rect *>);
    counting.slots[kDrawPaintRect] = reinterpret_cast<void *>(&CountedCall<kDrawPaintRect, const Rect *>);
    counting.slots[kDrawDrawImage] = reinterpret_cast<void *>(&CountedImage);
    gDrawCalls = 0;
    DSelectDrawFuncTable(&counting);
    action();
    DSelectDrawFuncTable(real);
    return gDrawCalls;
  }
  std::vector<uint32_t> Capture() const { return draw_fixture::ReadPixels(0, 0, 16, 64); }
  void DrawBar(int32 value, int32 page = 10, int32 total = 40) {
    ClearArea(64, 64);
    DrawSBar(&bar_, value, page, total, nullptr, nullptr, 1, kSBarSystemLook);
  }
  int32 Step(int32 v, int32 kind, int32 value, int32 draw = 1) {
    return TrackSBarEvent(&bar_, Point{int16(v + gPort.originV), int16(8 + gPort.originH)}, kind, value, 10, 40,
                          nullptr, nullptr, 1, kSBarSystemLook, draw);
  }
  ::testing::AssertionResult Shows(const char *name, const char *picture) const {
    return Matches(name, 16, 64, picture);
  }

  Rect bar_ = At(0, 0, 64, 16);
};

// The same description draws nothing; neither does a value that moves the
// thumb by less than a pixel. A moved thumb redraws the body.
TEST_P(ScrollBarTrackTest, UpdateDrawsNothingWhenNothingMoves) {
  DrawBar(10);
  const std::vector<uint32_t> before = Capture();
  EXPECT_EQ(CountDrawing([&] { UpdateSBar(&bar_, 10, 10, 40, 10, 10, 40, nullptr, nullptr, 1, 0); }), 0);
  EXPECT_EQ(Capture(), before);
  // Values kept to 0 .. total - page compare after keeping.
  DrawBar(30);
  const std::vector<uint32_t> atEnd = Capture();
  EXPECT_EQ(CountDrawing([&] { UpdateSBar(&bar_, 99, 10, 40, 30, 10, 40, nullptr, nullptr, 1, 0); }), 0);
  EXPECT_EQ(Capture(), atEnd);

  // Page 10 of 1000: the thumb is the thickness and steps 16 / 990 pixels a
  // value, so 1 and 2 put it at the same pixel.
  DrawBar(1, 10, 1000);
  const std::vector<uint32_t> small = Capture();
  EXPECT_EQ(CountDrawing([&] { UpdateSBar(&bar_, 2, 10, 1000, 1, 10, 1000, nullptr, nullptr, 1, 0); }), 0);
  EXPECT_EQ(Capture(), small);

  DrawBar(10);
  EXPECT_GT(CountDrawing([&] { UpdateSBar(&bar_, 20, 10, 40, 10, 10, 40, nullptr, nullptr, 1, 0); }), 0);
  EXPECT_TRUE(Shows("moved to 20", kVerticalValue20));
}

// A bar that became inactive has its arrows' insides painted in the box
// colour and its track in the track colour, nothing more; one that became
// active gets its arrows and its body back.
TEST_P(ScrollBarTrackTest, UpdateAcrossActivity) {
  DrawBar(10);
  UpdateSBar(&bar_, 0, 40, 40, 10, 10, 40, nullptr, nullptr, 1, 0);
  std::string inactive;
  for (int row = 0; row < 64; ++row) inactive += std::string(16, row < 16 || row >= 48 ? 'F' : 's') + "\n";
  EXPECT_TRUE(Shows("became inactive", inactive.c_str()));

  DrawBar(0, 40, 40);
  EXPECT_TRUE(Shows("drawn inactive", kVerticalInactive));
  UpdateSBar(&bar_, 10, 10, 40, 0, 40, 40, nullptr, nullptr, 1, 0);
  EXPECT_TRUE(Shows("became active", kVerticalActive));
}

// An arrow is drawn pressed while the mouse is on it and reported as its
// part; off it the step answers 1 and the arrow is normal again. A release
// over the arrow ends the track and redraws it unpressed. While the track
// runs, drawing the same bar shows the arrow pressed.
TEST_P(ScrollBarTrackTest, ArrowsPressedAndReleased) {
  DrawBar(10);
  EXPECT_EQ(Step(56, kEvtMouseDown, 10), kSBarDownArrow);
  EXPECT_TRUE(Shows("pressed", kVerticalActiveDownPressed));
  EXPECT_EQ(Step(60, kEvtMouseIdle, 10), kSBarDownArrow) << "held: the caller scrolls again";
  EXPECT_EQ(Step(30, kEvtMouseMoved, 10), kSBarTrackGoingOn);
  EXPECT_TRUE(Shows("slid off", kVerticalActive));
  EXPECT_EQ(Step(50, kEvtMouseLeft, 10), kSBarDownArrow);
  EXPECT_TRUE(Shows("back on", kVerticalActiveDownPressed));
  DrawBar(10);
  EXPECT_TRUE(Shows("redrawn during the track", kVerticalActiveDownPressed));
  EXPECT_EQ(Step(50, kEvtKeyDown, 10), kSBarTrackGoingOn);
  EXPECT_EQ(Step(52, kEvtMouseUp, 10), kSBarTrackEnded);
  EXPECT_TRUE(Shows("released over the arrow", kVerticalActive));
  DrawBar(10);
  EXPECT_TRUE(Shows("redrawn after the track", kVerticalActive));

  EXPECT_EQ(Step(3, kEvtMouseDown, 10), kSBarUpArrow);
  EXPECT_EQ(Step(3, kEvtMouseUp, 10), kSBarTrackEnded);
  EXPECT_TRUE(Shows("up released", kVerticalActive));
}

// Page parts answer while the mouse stays in the track on their side of
// the thumb, which follows the value the caller scrolled to.
TEST_P(ScrollBarTrackTest, PageParts) {
  DrawBar(10);
  EXPECT_EQ(Step(18, kEvtMouseDown, 10), kSBarPageUp);
  EXPECT_EQ(Step(19, kEvtMouseIdle, 10), kSBarPageUp);
  EXPECT_EQ(Step(40, kEvtMouseMoved, 10), kSBarTrackGoingOn) << "past the thumb";
  EXPECT_EQ(Step(5, kEvtMouseMoved, 10), kSBarTrackGoingOn) << "on the arrow, out of the track";
  EXPECT_EQ(Step(18, kEvtMouseMoved, 0), kSBarTrackGoingOn) << "the thumb came up to the mouse";
  EXPECT_TRUE(Shows("scrolled to 0", kVerticalValue0));
  EXPECT_EQ(Step(18, kEvtMouseUp, 0), kSBarTrackEnded);

  EXPECT_EQ(Step(40, kEvtMouseDown, 0), kSBarPageDown);
  EXPECT_EQ(Step(45, kEvtMouseIdle, 20), kSBarPageDown) << "the thumb moved to rows 26 to 41";
  EXPECT_TRUE(Shows("scrolled to 20", kVerticalValue20));
  EXPECT_EQ(Step(45, kEvtMouseIdle, 30), kSBarTrackGoingOn) << "the thumb reached the mouse";
  EXPECT_TRUE(Shows("scrolled to 30", kVerticalValue30));
  EXPECT_EQ(Step(45, kEvtMouseUp, 30), kSBarTrackEnded);
}

// The thumb follows the mouse within the track: dragged past the end it
// gives total - page, before the start 0; an unmoved thumb with the same
// value gives 1.
TEST_P(ScrollBarTrackTest, ThumbDraggedPastBothEnds) {
  // Value 15 puts the thumb at rows 24 to 39 (15 x 16 / 30 = 8 in).
  DrawBar(15);
  EXPECT_EQ(Step(31, kEvtMouseDown, 15), kSBarTrackGoingOn) << "7 pixels into the thumb";
  EXPECT_EQ(Step(31, kEvtMouseMoved, 15), kSBarTrackGoingOn) << "unmoved, the same value";
  int32 result = Step(500, kEvtMouseMoved, 15);
  EXPECT_TRUE(SBarResultIsValue(result));
  EXPECT_EQ(uInt32(result), kSBarVerticalValue | 30u);
  EXPECT_TRUE(Shows("dragged past the end", kVerticalValue30));
  EXPECT_EQ(Step(600, kEvtMouseIdle, 30), kSBarTrackGoingOn);
  result = Step(-100, kEvtMouseMoved, 30);
  EXPECT_EQ(uInt32(result), kSBarVerticalValue | 0u) << "value 0 is still a value";
  EXPECT_TRUE(Shows("dragged past the start", kVerticalValue0));
  // The thumb's start at row 26 is value 10 x 30 / 16 + 0.5 = 19.25 -> 19,
  // whose thumb lies 19 x 16 / 30 = 10.1 -> 10 into the track: row 26.
  result = Step(33, kEvtMouseMoved, 0);
  EXPECT_EQ(uInt32(result), kSBarVerticalValue | 19u);
  EXPECT_EQ(Step(33, kEvtMouseUp, 19), kSBarTrackEnded);
}

// A horizontal thumb's value carries the other marker.
TEST_P(ScrollBarTrackTest, HorizontalThumbValues) {
  ClearArea(64, 64);
  const Rect bar = At(0, 0, 16, 64);
  DrawSBar(&bar, 0, 10, 40, nullptr, nullptr, 0, kSBarSystemLook);
  const auto at = [](int h) { return Point{int16(8 + gPort.originV), int16(h + gPort.originH)}; };
  EXPECT_EQ(TrackSBarEvent(&bar, at(20), kEvtMouseDown, 0, 10, 40, nullptr, nullptr, 0, 0, 1), kSBarTrackGoingOn);
  const int32 result = TrackSBarEvent(&bar, at(300), kEvtMouseMoved, 0, 10, 40, nullptr, nullptr, 0, 0, 1);
  EXPECT_EQ(uInt32(result), kSBarHorizontalValue | 30u);
  EXPECT_EQ(SBarResultValue(result), 30);
  EXPECT_EQ(TrackSBarEvent(&bar, at(300), kEvtMouseUp, 30, 10, 40, nullptr, nullptr, 0, 0, 1), kSBarTrackEnded);
  EXPECT_TRUE(Matches("horizontal at 30", 64, 16, kHorizontalActive));
}

// The caller moved the bar 10 rows down during the drag: the pieces move
// with its top edge, so the mouse the same distance into the thumb leaves
// the value as it was.
TEST_P(ScrollBarTrackTest, ABarThatMovesDuringTheTrack) {
  DrawBar(15);
  EXPECT_EQ(Step(34, kEvtMouseDown, 15), kSBarTrackGoingOn) << "10 pixels into the thumb at rows 24 to 39";
  bar_ = At(10, 0, 74, 16);
  ClearArea(16, 80);
  DrawSBar(&bar_, 15, 10, 40, nullptr, nullptr, 1, kSBarSystemLook);
  // Left where it was, the track would make row 34 value 34 -> 30.
  EXPECT_EQ(Step(44, kEvtMouseMoved, 15), kSBarTrackGoingOn);
  EXPECT_EQ(uInt32(Step(500, kEvtMouseMoved, 15)), kSBarVerticalValue | 30u);
  std::string moved;
  for (int row = 0; row < 10; ++row) moved += "    ................\n";
  moved += std::string(kVerticalValue30).substr(1);
  EXPECT_TRUE(Matches("moved down 10", 16, 74, moved.c_str()));
  EXPECT_EQ(Step(500, kEvtMouseUp, 30), kSBarTrackEnded);
}

// Without drawing the steps leave the port alone.
TEST_P(ScrollBarTrackTest, StepsThatMayNotDrawDrawNothing) {
  DrawBar(10);
  const std::vector<uint32_t> before = Capture();
  EXPECT_EQ(CountDrawing([&] {
              EXPECT_EQ(Step(56, kEvtMouseDown, 10, 0), kSBarDownArrow);
              EXPECT_EQ(Step(30, kEvtMouseMoved, 10, 0), kSBarTrackGoingOn);
              EXPECT_EQ(Step(30, kEvtMouseUp, 10, 0), kSBarTrackEnded);
              EXPECT_EQ(Step(28, kEvtMouseDown, 10, 0), kSBarTrackGoingOn);
              EXPECT_EQ(uInt32(Step(500, kEvtMouseMoved, 10, 0)), kSBarVerticalValue | 30u);
              EXPECT_EQ(Step(500, kEvtMouseUp, 30, 0), kSBarTrackEnded);
            }),
            0);
  EXPECT_EQ(Capture(), before);
}

// A bar without length has a thumb as long as its track: the step after
// the press reports it and ends the track.
TEST_P(ScrollBarTrackTest, AThumbAsLongAsTheTrackEndsTheTrack) {
  const Rect flat = At(0, 0, 0, 16);
  const Point at{int16(gPort.originV), int16(8 + gPort.originH)};
  EXPECT_EQ(TrackSBarEvent(&flat, at, kEvtMouseDown, 0, 10, 40, nullptr, nullptr, 1, 0, 0), kSBarDownArrow);
  int32 result = -1;
  const std::string log = CaptureDebugOutput(
      [&] { result = TrackSBarEvent(&flat, at, kEvtMouseMoved, 0, 10, 40, nullptr, nullptr, 1, 0, 0); });
  EXPECT_EQ(result, kSBarTrackEnded);
  EXPECT_NE(log.find("Insane scrollbar -- thumb is same size as page?!"), std::string::npos) << log;
  EXPECT_EQ(TrackSBarEvent(&flat, at, kEvtMouseMoved, 0, 10, 40, nullptr, nullptr, 1, 0, 0), kSBarDownArrow)
      << "the next event starts afresh";
}

// TrackSBar starts the window's track itself and then takes the events
// sent to the tracking window.
TEST_P(ScrollBarTrackTest, TrackSBarFollowsTheTrackingQueue) {
  DrawBar(10);
  const WindHandle window = WCurrentPortWindow();
  const auto send = [&](int32 kind, int v) {
    WEventRec event{};
    event.kind = kind;
    event.window = window;
    event.SetI16(16, int16(v + gPort.originV));
    event.SetI16(18, int16(8 + gPort.originH));
    EXPECT_EQ(WSendEvent(&event), 0);
  };
  const auto track = [&](int32 value) {
    return TrackSBar(&bar_, Point{int16(56 + gPort.originV), int16(8 + gPort.originH)}, value, 10, 40, nullptr, nullptr,
                     1, kSBarSystemLook, 1);
  };
  EXPECT_EQ(track(10), kSBarDownArrow);
  EXPECT_TRUE(WIsTracking());
  EXPECT_TRUE(Shows("pressed", kVerticalActiveDownPressed));
  send(kEvtMouseMoved, 30);
  send(kEvtMouseMoved, 60);
  send(kEvtMouseUp, 60);
  EXPECT_EQ(track(10), kSBarTrackGoingOn);
  EXPECT_TRUE(Shows("slid off", kVerticalActive));
  EXPECT_EQ(track(10), kSBarDownArrow);
  EXPECT_EQ(track(11), kSBarTrackEnded);
  EXPECT_FALSE(WIsTracking());
  EXPECT_TRUE(Shows("released", kVerticalActive));
}

// An inactive bar, or a page below 1, is not tracked.
TEST_P(ScrollBarTrackTest, InactiveBarsAreNotTracked) {
  const Point at{int16(56 + gPort.originV), int16(8 + gPort.originH)};
  EXPECT_EQ(TrackSBar(&bar_, at, 0, 40, 40, nullptr, nullptr, 1, 0, 1), kSBarTrackEnded);
  EXPECT_EQ(TrackSBar(&bar_, at, 0, 0, 40, nullptr, nullptr, 1, 0, 1), kSBarTrackEnded);
  EXPECT_EQ(TrackSBarEvent(&bar_, at, kEvtMouseDown, 0, 50, 40, nullptr, nullptr, 1, 0, 1), kSBarTrackEnded);
  EXPECT_FALSE(WIsTracking());
}

INSTANTIATE_TEST_SUITE_P(Looks, ScrollBarTrackTest, ::testing::Bool(), LookName);

}  // namespace scroll_bar_track_test
