// Rectangles on the screen: frames along the pen's path (sizes, a line
// style) or in patterned strips, fills in every supported transfer mode,
// the modes beyond them reported and painted as copy, empty and inverted
// rectangles, highlighting by inversion, null rectangles and recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/draw/screen_fixture.h"

namespace screen_rects_test {
using draw_fixture::Count;
using screen_fixture::kRed;
using screen_fixture::PenSpec;
using screen_fixture::ScreenTest;

class ScreenRectsTest : public ScreenTest {
 protected:
  void Frame(int16 left, int16 top, int16 right, int16 bottom) {
    const Rect r = EngineRect(left, top, right, bottom);
    DFrameRect(&r);
  }
  void Paint(int16 left, int16 top, int16 right, int16 bottom) {
    const Rect r = EngineRect(left, top, right, bottom);
    DPaintRect(&r);
  }
};

// A solid frame runs along the path (left, top), (right - t, top),
// (right - t, bottom - t), (left, bottom - t) for a pen of size t, each
// side a line of its own; a patterned one paints four strips of its size
// inside the rect.
TEST_F(ScreenRectsTest, Frames) {
  const struct {
    const char *name;
    PenSpec pen;
    int16 left, top, right, bottom;
    const char *picture;
  } kCases[] = {
      {"size 1", {}, 1, 1, 7, 5, R"(
          ...............
          grrrrrrgggggggg
          .r....r........
          grggggrgggggggg
          .rrrrrr........
          ggggggggggggggg
          ...............
      )"},
      {"size 0 draws as 1", {.size = 0}, 0, 0, 3, 3, R"(
          rrr............
          rgrgggggggggggg
          rrr............
          ggggggggggggggg
          ...............
          ggggggggggggggg
          ...............
      )"},
      {"dash-dot", {.style = 3}, 0, 0, 14, 6, R"(
          rrrrrrrrr....r.
          rggggggggggggrg
          r............r.
          rggggggggggggrg
          r............r.
          rggggrrrrrrrrrg
          ...............
      )"},
  };
  for (const auto &c : kCases) {
    PaintStripes(15, 7);
    SelectNewPen(c.pen);
    Frame(c.left, c.top, c.right, c.bottom);
    EXPECT_TRUE(Shows(c.name, 15, 7, c.picture));
  }
}

// Size 2: the path through (2, 2), (8, 2), (8, 7), (2, 7) with a band two
// pixels wide (above and left of a side going right or down, below and
// right of one going left or up) and a round end at every corner.
TEST_F(ScreenRectsTest, ASize2FrameFollowsItsPath) {
  PaintStripes(12, 10);
  SelectNewPen({.size = 2});
  Frame(2, 2, 10, 9);
  EXPECT_TRUE(Shows("size 2", 12, 10, R"(
      ............
      ggrrrrrrrggg
      .rrrrrrrrr..
      grrggggrrggg
      .rr....rr...
      grrggggrrggg
      .rrrrrrrr...
      grrrrrrrrrgg
      ..r.....r...
      gggggggggggg
  )"));
}

TEST_F(ScreenRectsTest, APatternedFramePaintsFourStrips) {
  PaintStripes(12, 9);
  SelectNewPen({.size = 3, .patterned = true});
  Frame(0, 0, 10, 8);
  EXPECT_TRUE(Shows("strips", 12, 9, R"(
      rbrbrbrbrb..
      rbrbrbrbrbgg
      rbrbrbrbrb..
      rbrggggbrbgg
      rbr....brb..
      rbrbrbrbrbgg
      rbrbrbrbrb..
      rbrbrbrbrbgg
      ............
  )"));
}

TEST_F(ScreenRectsTest, APatternedFrameWarnsOfAStyleAndOfModesItCannotPaint) {
  const struct {
    PenSpec pen;
    const char *warning;
  } kCases[] = {
      {{.style = 1, .patterned = true}, "Can't have a pen style and a pen pattern at the same time"},
      {{.mode = 5, .patterned = true}, "Copy mode 5 isn't supported for HostFrameRect"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.warning);
    PaintStripes(6, 4);
    SelectNewPen(c.pen);
    const std::string output = CaptureDebugOutput([&] { Frame(0, 0, 4, 3); });
    EXPECT_EQ(Count(output, c.warning), 1) << output;
    EXPECT_TRUE(Shows("copied strips", 6, 4, R"(
        rbrb..
        rggbgg
        rbrb..
        gggggg
    )"));
  }
}

TEST_F(ScreenRectsTest, AnEmptyFrameDrawsNothing) {
  DSelectNormPen(kRed, kRed);
  PaintStripes(4, 4);
  Frame(1, 1, 1, 3);
  Frame(3, 3, 1, 1);
  Frame(1, 2, 3, 2);
  EXPECT_TRUE(Shows("nothing", 4, 4, R"(
      ....
      gggg
      ....
      gggg
  )"));
}

// Fills in each transfer mode: copy, or (red or-ed into white stays
// white, into green makes yellow), xor (the pen is white: each pixel
// inverted); a pattern paints the fore colour in even columns and the back
// colour (black under or and xor, which change nothing) in odd ones.
TEST_F(ScreenRectsTest, FillsInEachTransferMode) {
  const struct {
    const char *name;
    PenSpec pen;
    const char *picture;
  } kCases[] = {
      {"copy", {}, R"(
          ........
          grrrrrrg
          .rrrrrr.
          grrrrrrg
          .rrrrrr.
          gggggggg
      )"},
      {"or", {.mode = 1}, R"(
          ........
          gyyyyyyg
          ........
          gyyyyyyg
          ........
          gggggggg
      )"},
      {"xor", {.mode = 2}, R"(
          ........
          gmmmmmmg
          .######.
          gmmmmmmg
          .######.
          gggggggg
      )"},
      {"patterned copy", {.patterned = true}, R"(
          ........
          gbrbrbrg
          .brbrbr.
          gbrbrbrg
          .brbrbr.
          gggggggg
      )"},
      {"patterned or", {.mode = 1, .patterned = true}, R"(
          ........
          ggygygyg
          ........
          ggygygyg
          ........
          gggggggg
      )"},
      {"patterned xor", {.mode = 2, .patterned = true}, R"(
          ........
          ggmgmgmg
          ..#.#.#.
          ggmgmgmg
          ..#.#.#.
          gggggggg
      )"},
  };
  for (const auto &c : kCases) {
    PaintStripes(8, 6);
    SelectNewPen(c.pen);
    Paint(1, 1, 7, 5);
    EXPECT_TRUE(Shows(c.name, 8, 6, c.picture));
  }
}

// A mode beyond xor, which a pen or a stored picture may carry, is
// reported and painted as copy; it does not end the process.
TEST_F(ScreenRectsTest, AFillInAnUnsupportedModeWarnsAndCopies) {
  for (int16 mode : {int16(3), int16(7)}) {
    SCOPED_TRACE(mode);
    PaintStripes(4, 3);
    SelectNewPen({.mode = mode});
    const std::string output = CaptureDebugOutput([&] { Paint(1, 1, 3, 2); });
    EXPECT_EQ(Count(output, "This copy mode isn't supported for HostPaintRect"), 1) << output;
    EXPECT_TRUE(Shows("copied", 4, 3, R"(
        ....
        grrg
        ....
    )"));
  }
}

// A rect of no size is silent; one turned inside out is reported; neither
// paints.
TEST_F(ScreenRectsTest, AFillOfNoSizeIsSilentAndAnInvertedOneWarns) {
  DSelectNormPen(kRed, kRed);
  PaintStripes(4, 4);
  std::string output = CaptureDebugOutput([&] { Paint(2, 2, 2, 2); });
  EXPECT_EQ(Count(output, "Bad rect in HostPaintRect"), 0) << output;
  output = CaptureDebugOutput([&] { Paint(3, 3, 1, 1); });
  EXPECT_EQ(Count(output, "Bad rect in HostPaintRect"), 1) << output;
  EXPECT_TRUE(Shows("nothing", 4, 4, R"(
      ....
      gggg
      ....
      gggg
  )"));
}

// Highlighting inverts the pixels and leaves the context's text and
// background colours as they were.
TEST_F(ScreenRectsTest, HighlightingInverts) {
  PaintStripes(6, 4);
  SelectNewPen({.patterned = true});
  const auto dc = platform::HDC(gPort.hdc);
  const platform::COLORREF text = platform::GetTextColor(dc), back = platform::GetBkColor(dc);
  const Rect r = EngineRect(1, 1, 5, 3);
  DHiliteRect(&r, 0, 0, 0, 0);
  EXPECT_TRUE(Shows("inverted", 6, 4, R"(
      ......
      gmmmmg
      .####.
      gggggg
  )"));
  EXPECT_EQ(platform::GetTextColor(dc), text);
  EXPECT_EQ(platform::GetBkColor(dc), back);
}

TEST_F(ScreenRectsTest, NullRectsAreBadParametersAndRecordingDrawsNothing) {
  DSelectNormPen(kRed, kRed);
  const std::string output = CaptureDebugOutput([] {
    DFrameRect(nullptr);
    DPaintRect(nullptr);
    DHiliteRect(nullptr, 0, 0, 0, 0);
    DInvertRect(nullptr, 0, 0, 0, 0);
  });
  EXPECT_EQ(Count(output, "bad parameter"), 4) << output;
  PaintStripes(4, 4);
  gPort.recording = 1;
  Frame(0, 0, 4, 4);
  Paint(0, 0, 4, 4);
  const Rect r = EngineRect(0, 0, 4, 4);
  DHiliteRect(&r, 0, 0, 0, 0);
  gPort.recording = 0;
  EXPECT_TRUE(Shows("nothing", 4, 4, R"(
      ....
      gggg
      ....
      gggg
  )"));
}

// Rects in colours of their own paint what selecting each colour and
// painting its rect paints, and leave the last colour selected: strips
// side by side in more colours than the pens keep pairs for, a strip over
// another, one on rows of its own, a colour again after others, and (in a
// second list) a transparent colour, which paints nothing. The sequential
// calls are the oracle. Guards the one-call path against a strip in the
// wrong colour, a brush given back while still wanted, and a pen left
// selected that is not the last colour's.
TEST_F(ScreenRectsTest, RectsInTheirColoursPaintAsEachSelectedAndPaintedWould) {
  std::vector<Rect> rects;
  std::vector<DColor> colours;
  for (int16 i = 0; i < 30; ++i) {
    rects.push_back(EngineRect(int16(i), 2, int16(i + 1), 20));
    colours.push_back(DColor(0x102030 + 0x030507 * i));
  }
  rects.push_back(EngineRect(3, 4, 9, 8));  // over strips already painted
  colours.push_back(0x00FF00);
  rects.push_back(EngineRect(5, 22, 35, 25));  // rows of its own
  colours.push_back(colours[4]);
  rects.push_back(EngineRect(30, 2, 36, 20));
  colours.push_back(0xFFFFFF);
  std::vector<DColor> withTransparent = colours;
  withTransparent[7] = kDTransparent;
  const Rect after = EngineRect(37, 0, 39, 2);
  for (const std::vector<DColor> *list : {&colours, &withTransparent}) {
    const bool transparent = list == &withTransparent;
    PaintStripes(40, 30);
    for (size_t k = 0; k < rects.size(); ++k) {
      DSelectNormPen((*list)[k], (*list)[k]);
      DPaintRect(&rects[k]);
    }
    DPaintRect(&after);
    const std::vector<uint32_t> expected = draw_fixture::ReadPixels(0, 0, 40, 30);
    PaintStripes(40, 30);
    DSelectNormPen(kRed, kRed);
    DPaintRectsInColours(rects.data(), list->data(), int32(rects.size()));
    DPaintRect(&after);
    EXPECT_EQ(draw_fixture::ReadPixels(0, 0, 40, 30), expected) << (transparent ? "with a transparent colour" : "");
  }
  // The oracle itself draws the colours asked.
  EXPECT_NE(draw_fixture::ReadPixels(0, 10, 1, 1)[0] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(draw_fixture::ReadPixels(38, 1, 1, 1)[0] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace screen_rects_test
