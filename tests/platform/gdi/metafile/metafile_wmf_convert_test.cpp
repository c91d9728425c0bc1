// Windows metafiles written by tests/support/wmf_writer, converted with
// SetWinMetaFileBits and played onto a canvas, against pictures drawn by
// hand. The screen is declared at 254 dots an inch, so a pixel is a tenth
// of a millimetre: the frame of a picture of xExt hundredths of a
// millimetre spans xExt / 10 + 1 pixels (its edges inclusive), and played
// onto a rectangle of that size it shows its pixels one for one.
#include <functional>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_recorder.h"
#include "platform/metafile.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"
#include "tests/support/test_fonts.h"
#include "tests/support/text_picture.h"
#include "tests/support/wmf_writer.h"

namespace metafile_wmf_convert_test {
using namespace platform;
using gdi_test_kit::Canvas;
using wmf_writer::Point16;
using wmf_writer::WmfWriter;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;  // COLORREFs
constexpr uint16_t kSolid = 0, kNullPen = 5, kDibPattern = 5;
const text_picture::Legend kLegend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}};

class WmfConvertTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    GdiTest::SetUp();
    const MonitorConfig screen{{0, 0, 1024, 768}, {0, 0, 1024, 768}, 32, 254};
    ASSERT_TRUE(SetMonitors(&screen, 1));
  }
  void TearDown() override {
    SetMonitors(nullptr, 0);
    GdiTest::TearDown();
  }
};

// The metafile converted through the picture, or 0.
HENHMETAFILE Convert(const WmfWriter &w, int mode, int xExt, int yExt) {
  const wmf_writer::Bytes bytes = w.Build();
  const METAFILEPICT picture{mode, xExt, yExt, 0};
  return SetWinMetaFileBits(uint32_t(bytes.size()), bytes.data(), 0, &picture);
}

// Converts through an anisotropic picture of the canvas's size and plays
// the metafile over the whole canvas.
::testing::AssertionResult Draws(const char *name, const WmfWriter &w, Canvas &canvas, const char *picture,
                                 int mode = MM_ANISOTROPIC) {
  const HENHMETAFILE metafile = Convert(w, mode, (canvas.width() - 1) * 10, (canvas.height() - 1) * 10);
  if (!metafile) return ::testing::AssertionFailure() << "no metafile";
  const RECT rect{0, 0, canvas.width(), canvas.height()};
  const bool played = PlayEnhMetaFile(canvas.dc(), metafile, &rect);
  DeleteEnhMetaFile(metafile);
  if (!played) return ::testing::AssertionFailure() << "not played";
  const std::vector<uint32_t> pixels = canvas.Pixels();
  return text_picture::MatchesPicture(name, pixels.data(), canvas.width(), canvas.height(), canvas.width(), kLegend,
                                      picture);
}

TEST_F(WmfConvertTest, ShapesScaleFromTheWindowOntoTheFrame) {
  WmfWriter w;
  // A window of 6 x 6 units on the 12 x 12 pixels: two pixels a unit.
  w.SetMapMode(MM_ANISOTROPIC).SetWindowOrg(0, 0).SetWindowExt(6, 6);
  w.SelectObject(w.CreatePenIndirect(kSolid, 1, kRed));
  w.MoveTo(0, 0).LineTo(5, 0);
  w.SelectObject(w.CreatePenIndirect(kSolid, 1, kBlack));
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kBlue, 0));
  w.Rectangle(1, 2, 5, 5);
  Canvas canvas(12, 12);
  EXPECT_TRUE(Draws("scaled", w, canvas, R"(
      rrrrrrrrrr..
      ............
      ............
      ............
      ..########..
      ..#bbbbbb#..
      ..#bbbbbb#..
      ..#bbbbbb#..
      ..#bbbbbb#..
      ..########..
      ............
      ............
  )"));
}

TEST_F(WmfConvertTest, TheWindowOriginMovesThePicture) {
  WmfWriter w;
  w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(8, 4).SetWindowOrg(10, 20).OffsetWindowOrg(-2, 1);
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  // The window's origin is (8, 21): the block lands at (1, 1).
  w.PatBlt(9, 22, 3, 2, PATCOPY);
  w.SetPixel(15, 24, kBlue);
  Canvas canvas(8, 4);
  EXPECT_TRUE(Draws("moved", w, canvas, R"(
      ........
      .rrr....
      .rrr....
      .......b
  )"));
}

// Pictures of the same shapes drawn straight onto a canvas by the layer's
// own tests: a red pen of one pixel, a blue brush.
TEST_F(WmfConvertTest, CurvedShapes) {
  const struct {
    const char *what;
    std::function<void(WmfWriter &)> draw;
    int width, height;
    const char *picture;
  } cases[] = {
      {"ellipse", [](WmfWriter &w) { w.Ellipse(0, 0, 8, 8); }, 8, 8, R"(
          ..rrrr..
          .rbbbbr.
          rbbbbbbr
          rbbbbbbr
          rbbbbbbr
          rbbbbbbr
          .rbbbbr.
          ..rrrr..
      )"},
      {"round rectangle", [](WmfWriter &w) { w.RoundRect(0, 0, 10, 8, 4, 4); }, 10, 8, R"(
          .rrrrrrrr.
          rbbbbbbbbr
          rbbbbbbbbr
          rbbbbbbbbr
          rbbbbbbbbr
          rbbbbbbbbr
          rbbbbbbbbr
          .rrrrrrrr.
      )"},
      // From three o'clock to twelve, counter-clockwise.
      {"arc", [](WmfWriter &w) { w.Arc(0, 0, 9, 9, 20, 4, 4, -20); }, 9, 9, R"(
          ....rrr..
          .......r.
          ........r
          ........r
          ........r
          .........
          .........
          .........
          .........
      )"},
      {"pie", [](WmfWriter &w) { w.Pie(0, 0, 9, 9, 20, 4, 4, -20); }, 9, 9, R"(
          ....rrr..
          ....rbbr.
          ....rbbbr
          ....rbbbr
          ....rrrrr
          .........
          .........
          .........
          .........
      )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WmfWriter w;
    w.SelectObject(w.CreatePenIndirect(kSolid, 1, kRed));
    w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kBlue, 0));
    c.draw(w);
    Canvas canvas(c.width, c.height);
    EXPECT_TRUE(Draws(c.what, w, canvas, c.picture));
  }
}

TEST_F(WmfConvertTest, ObjectsTakeTheLowestFreeSlot) {
  WmfWriter w;
  EXPECT_EQ(w.CreatePenIndirect(kSolid, 1, kRed), 0);
  EXPECT_EQ(w.CreateBrushIndirect(BS_SOLID, kGreen, 0), 1);
  w.DeleteObject(0);
  // The blue pen takes the slot the red one left.
  EXPECT_EQ(w.CreatePenIndirect(kSolid, 1, kBlue), 0);
  w.SelectObject(0).SelectObject(1);
  // Slots of no object change nothing.
  w.SelectObject(5).DeleteObject(7).SelectObject(40000);
  w.Rectangle(0, 0, 4, 3);
  Canvas canvas(6, 4);
  EXPECT_TRUE(Draws("slots", w, canvas, R"(
      bbbb..
      bggb..
      bbbb..
      ......
  )"));
}

TEST_F(WmfConvertTest, ClipRectanglesAndSavedStates) {
  WmfWriter w;
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  w.SaveDC().IntersectClipRect(1, 1, 7, 5).ExcludeClipRect(3, 2, 5, 4);
  w.PatBlt(0, 0, 8, 6, PATCOPY);
  // Restoring takes the clip away again.
  w.RestoreDC(-1);
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kBlue, 0));
  w.PatBlt(0, 5, 8, 1, PATCOPY);
  Canvas canvas(8, 6);
  EXPECT_TRUE(Draws("clipped", w, canvas, R"(
      ........
      .rrrrrr.
      .rr..rr.
      .rr..rr.
      .rrrrrr.
      bbbbbbbb
  )"));
}

TEST_F(WmfConvertTest, SavedMappingComesBackWithRestoreDC) {
  WmfWriter w;
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(8, 4);
  w.SaveDC().SaveDC().SetWindowExt(4, 2).RestoreDC(1);
  // One unit a pixel again.
  w.PatBlt(0, 0, 2, 1, PATCOPY);
  Canvas canvas(8, 4);
  EXPECT_TRUE(Draws("restored", w, canvas, R"(
      rr......
      ........
      ........
      ........
  )"));
}

TEST_F(WmfConvertTest, RegionsAreFilledInvertedAndClipped) {
  WmfWriter w;
  // Rows 1 and 2: columns 1 to 3 and 6 to 8; rows 3 and 4: columns 1 to 8.
  const int region = w.CreateRegion({{1, 3, {{1, 4}, {6, 9}}}, {3, 5, {{1, 9}}}});
  const int corner = w.CreateRegion({{5, 6, {{0, 2}}}});
  const int blue = w.CreateBrushIndirect(BS_SOLID, kBlue, 0);
  w.FillRegion(region, blue).InvertRegion(corner);
  w.SelectClipRegion(region);
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  w.PatBlt(0, 0, 10, 3, PATCOPY);
  Canvas canvas(10, 6);
  EXPECT_TRUE(Draws("regions", w, canvas, R"(
      ..........
      .rrr..rrr.
      .rrr..rrr.
      .bbbbbbbb.
      .bbbbbbbb.
      ##........
  )"));
}

TEST_F(WmfConvertTest, RegionsFollowTheMapping) {
  WmfWriter w;
  w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(4, 3);  // two pixels a unit
  const int region = w.CreateRegion({{0, 1, {{1, 3}}}});
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kGreen, 0));
  w.PaintRegion(region);
  w.FrameRegion(region, w.CreateBrushIndirect(BS_SOLID, kBlack, 0), 1, 1);
  Canvas canvas(8, 6);
  // The region covers pixels 2 to 5 of rows 0 and 1; a frame of one unit
  // is two pixels wide: all of it.
  EXPECT_TRUE(Draws("mapped region", w, canvas, R"(
      ..####..
      ..####..
      ........
      ........
      ........
      ........
  )"));
}

TEST_F(WmfConvertTest, PolyPolygonsFillByTheFillMode) {
  struct Case {
    int mode;
    const char *picture;
  } cases[] = {
      {ALTERNATE, R"(
          bbbbbbbb
          bbbbbbbb
          bb....bb
          bb....bb
          bb....bb
          bb....bb
          bbbbbbbb
          bbbbbbbb
      )"},
      {WINDING, R"(
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
          bbbbbbbb
      )"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    WmfWriter w;
    w.SelectObject(w.CreatePenIndirect(kNullPen, 0, 0));
    w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kBlue, 0));
    w.SetPolyFillMode(c.mode);
    w.PolyPolygon({{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{2, 2}, {6, 2}, {6, 6}, {2, 6}}});
    Canvas canvas(8, 8);
    EXPECT_TRUE(Draws("parts", w, canvas, c.picture));
  }
}

TEST_F(WmfConvertTest, PolygonsAndPolylines) {
  WmfWriter w;
  w.SelectObject(w.CreatePenIndirect(kSolid, 1, kRed));
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kGreen, 0));
  w.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  w.Polyline({{5, 0}, {5, 3}, {7, 3}});
  Canvas canvas(8, 5);
  // The polygon's pen follows its closed path through all four corners;
  // the brush fills the pixels whose points lie inside, less the pen's.
  // The polyline leaves out its last pixel.
  EXPECT_TRUE(Draws("polys", w, canvas, R"(
      rrrrrr..
      rgggrr..
      rgggrr..
      rgggrrr.
      rrrrr...
  )"));
}

// A 2 x 1 image, red then blue, at 24 bits.
dib_bytes::Bytes RedBlue() {
  dib_bytes::Fields f;
  f.width = 2;
  f.height = 1;
  f.bitCount = 24;
  dib_bytes::Bytes dib = dib_bytes::InfoHeader(f);
  for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}) dib.push_back(b);
  return dib;
}

TEST_F(WmfConvertTest, BitmapRecordsStretchTheirImages) {
  WmfWriter w;
  w.DibStretchBlt(0, 0, 4, 2, 0, 0, 2, 1, SRCCOPY, RedBlue());
  w.StretchDib(4, 0, 4, 1, 0, 0, 2, 1, DIB_RGB_COLORS, SRCCOPY, RedBlue());
  w.DibBitBlt(4, 2, 2, 1, 0, 0, SRCCOPY, RedBlue());
  // Without an image the record paints with the brush's operation.
  w.DibBitBltNoBitmap(6, 2, 2, 2, BLACKNESS);
  Canvas canvas(8, 4);
  EXPECT_TRUE(Draws("bitmaps", w, canvas, R"(
      rrbbrrbb
      rrbb....
      ....rb##
      ......##
  )"));
}

TEST_F(WmfConvertTest, APatternBrushComesFromItsBitmap) {
  // 8 x 8 at one bit, black and white: rows as seen alternate 0xAA and
  // 0x55, stored bottom row first, each padded to 4 bytes.
  dib_bytes::Fields f;
  f.width = 8;
  f.height = 8;
  f.bitCount = 1;
  dib_bytes::Bytes dib = dib_bytes::InfoHeader(f);
  dib_bytes::PutTable(dib, {0x000000, 0xFFFFFF});
  for (int stored = 0; stored < 8; ++stored)
    for (uint8_t b : {uint8_t((7 - stored) % 2 ? 0x55 : 0xAA), uint8_t(0), uint8_t(0), uint8_t(0)}) dib.push_back(b);
  WmfWriter w;
  w.SelectObject(w.DibCreatePatternBrush(kDibPattern, DIB_RGB_COLORS, dib));
  w.PatBlt(0, 0, 6, 2, PATCOPY);
  Canvas canvas(6, 3);
  EXPECT_TRUE(Draws("pattern", w, canvas, R"(
      .#.#.#
      #.#.#.
      ......
  )"));
}

TEST_F(WmfConvertTest, IsotropicPicturesKeepTheirUnitsSquare) {
  WmfWriter w;
  w.SetMapMode(7).SetWindowExt(6, 6);
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  w.PatBlt(0, 0, 6, 6, PATCOPY);
  // 12 x 6 pixels for 6 x 6 units: one pixel a unit on both axes.
  Canvas canvas(12, 6);
  EXPECT_TRUE(Draws("isotropic", w, canvas,
                    R"(
      rrrrrr......
      rrrrrr......
      rrrrrr......
      rrrrrr......
      rrrrrr......
      rrrrrr......
  )",
                    7));
}

TEST_F(WmfConvertTest, MetricModesGrowUpwards) {
  WmfWriter w;
  // Tenths of a millimetre: a pixel each at 254 dots an inch, y upwards.
  w.SetMapMode(2).SetWindowOrg(0, 6);
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kRed, 0));
  w.PatBlt(1, 5, 3, -2, PATCOPY);
  // Window and viewport extents do not count in a metric mode.
  w.SetWindowExt(1, 1).SetPixel(5, 1, kBlue);
  Canvas canvas(6, 6);
  EXPECT_TRUE(Draws("metric", w, canvas, R"(
      ......
      .rrr..
      .rrr..
      ......
      ......
      .....b
  )"));
}

TEST_F(WmfConvertTest, TheFrameIsThePictures) {
  WmfWriter w;
  w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(8, 4).SetPixel(1, 1, kRed);
  struct Case {
    const char *what;
    int mode, xExt, yExt;
    RECT frame;
  } cases[] = {
      {"the picture's extents", MM_ANISOTROPIC, 300, 120, {0, 0, 300, 120}},
      {"isotropic", 7, 3000, 3000, {0, 0, 3000, 3000}},
      // No size: the window's extent in reference pixels, 8 x 4 of them
      // from 0 to 0.7 and 0.3 millimetres.
      {"no size", MM_ANISOTROPIC, 0, 0, {0, 0, 70, 30}},
      {"a negative size", MM_ANISOTROPIC, -5, 100, {0, 0, 70, 30}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const HENHMETAFILE metafile = Convert(w, c.mode, c.xExt, c.yExt);
    ASSERT_NE(metafile, 0u);
    ENHMETAHEADER header{};
    ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclFrame.left, c.frame.left);
    EXPECT_EQ(header.rclFrame.top, c.frame.top);
    EXPECT_EQ(header.rclFrame.right, c.frame.right);
    EXPECT_EQ(header.rclFrame.bottom, c.frame.bottom);
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  }
}

TEST_F(WmfConvertTest, AMetafileInPixelsDrawsInPixels) {
  WmfWriter w;
  w.SelectObject(w.CreateBrushIndirect(BS_SOLID, kGreen, 0));
  w.PatBlt(1, 1, 2, 2, PATCOPY).SetPixel(4, 3, kRed);
  Canvas canvas(5, 4);
  // No frame: the bounds of what was drawn, mapped onto the rectangle.
  const HENHMETAFILE metafile = Convert(w, MM_TEXT, 0, 0);
  ASSERT_NE(metafile, 0u);
  const RECT rect{1, 1, 5, 4};
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &rect));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  const std::vector<uint32_t> pixels = canvas.Pixels();
  EXPECT_TRUE(text_picture::MatchesPicture("pixels", pixels.data(), 5, 4, 5, kLegend, R"(
      .....
      .gg..
      .gg..
      ....r
  )"));
}

// "ZrTest" is the hand-made bitmap face of the tests (tests/support/fonts):
// A, i and W advance 6, 2 and 6 pixels; capitals are seven rows on the
// baseline of a 10-pixel cell.
TEST_F(WmfConvertTest, TextIsDrawnInTheSelectedFont) {
  const struct {
    const char *what;
    std::vector<int16_t> dx;
    bool opaque;
    const char *picture;
  } cases[] = {
      {"its own advances", {}, false, R"(
          ........................
          ........................
          ...#...#.#...#..........
          ..#.#....#...#..........
          .#...#.#.#...#..........
          .#...#.#.#.#.#..........
          .#####.#.#.#.#..........
          .#...#.#.##.##..........
          .#...#.#.#...#..........
          ........................
          ........................
          ........................
      )"},
      {"advances given", {7, 3, 6}, false, R"(
          ........................
          ........................
          ...#....#..#...#........
          ..#.#......#...#........
          .#...#..#..#...#........
          .#...#..#..#.#.#........
          .#####..#..#.#.#........
          .#...#..#..##.##........
          .#...#..#..#...#........
          ........................
          ........................
          ........................
      )"},
      // The text colour on the background colour, which fills the cell of
      // 14 x 10 pixels.
      {"opaque, in colour", {}, true, R"(
          ........................
          .bbbbbbbbbbbbbb.........
          .bbrbbbrbrbbbrb.........
          .brbrbbbbrbbbrb.........
          .rbbbrbrbrbbbrb.........
          .rbbbrbrbrbrbrb.........
          .rrrrrbrbrbrbrb.........
          .rbbbrbrbrrbrrb.........
          .rbbbrbrbrbbbrb.........
          .bbbbbbbbbbbbbb.........
          .bbbbbbbbbbbbbb.........
          ........................
      )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WmfWriter w;
    w.SelectObject(w.CreateFontIndirect(10, FW_NORMAL, 0, "ZrTest"));
    if (c.opaque)
      w.SetBkMode(OPAQUE).SetBkColor(kBlue).SetTextColor(kRed);
    else
      w.SetBkMode(TRANSPARENT);
    if (c.dx.empty())
      w.TextOut(1, 1, "AiW");
    else
      w.ExtTextOut(1, 1, 0, nullptr, "AiW", c.dx);
    Canvas canvas(24, 12);
    EXPECT_TRUE(Draws("text", w, canvas, c.picture));
  }
}

TEST_F(WmfConvertTest, ThePaletteGoesIntoTheMetafile) {
  WmfWriter w;
  const int palette = w.CreatePalette({0xFF0000, 0x00FF00});
  w.SelectPalette(palette).RealizePalette();
  // Entry 1 of the selected palette.
  w.SetPixel(0, 0, PALETTEINDEX(1));
  Canvas canvas(2, 1);
  EXPECT_TRUE(Draws("palette", w, canvas, "g."));
}

// A comb of `teeth` parts over `rows` rows from (-32000, -32000): bars one
// pixel wide two pixels apart, the last widening by a pixel a row, so that
// every row holds a span of each part and no two rows are alike. The
// region of its fill has teeth x rows rects.
std::vector<std::vector<Point16>> Comb(int teeth, int rows) {
  constexpr int kAt = -32000;
  std::vector<std::vector<Point16>> parts;
  auto at = [](int x, int y) { return Point16{int16_t(kAt + x), int16_t(kAt + y)}; };
  for (int i = 0; i < teeth; ++i) {
    const int widening = i == teeth - 1 ? rows : 0;
    parts.push_back({at(2 * i, 0), at(2 * i + 1, 0), at(2 * i + 1 + widening, rows), at(2 * i, rows)});
  }
  return parts;
}

// The rects of the first region fill record of a metafile, or none.
std::vector<RECT> FilledRects(const std::vector<uint8_t> &bytes) {
  using metafile_test_kit::WordAt;
  for (size_t at = 0; at + 8 <= bytes.size(); at += WordAt(bytes.data() + at + 4)) {
    if (WordAt(bytes.data() + at) != gdi_detail::EMR_FILLRGN) continue;
    const uint8_t *data = bytes.data() + at + 32;  // type, size, bounds, data size, brush
    std::vector<RECT> rects(WordAt(data + 8));
    for (size_t i = 0; i < rects.size(); ++i) {
      const uint8_t *r = data + gdi_detail::kRgnDataHeaderBytes + gdi_detail::kRgnDataRectBytes * i;
      rects[i] = {int(WordAt(r)), int(WordAt(r + 4)), int(WordAt(r + 8)), int(WordAt(r + 12))};
    }
    return rects;
  }
  return {};
}

std::vector<uint8_t> Converted(const WmfWriter &w) {
  const HENHMETAFILE metafile = Convert(w, MM_ANISOTROPIC, 100, 100);
  EXPECT_NE(metafile, 0u);
  if (!metafile) return {};
  std::vector<uint8_t> bytes = metafile_test_kit::BitsOf(metafile);
  DeleteEnhMetaFile(metafile);
  return bytes;
}

// The region of a polygon's parts goes into one record: a region of more
// rects than a record can hold is refused by the recording, so the fill is
// passed over (the metafile is that of the parts' outlines alone), and one
// of fewer is recorded whole.
TEST_F(WmfConvertTest, APolygonFillOfMoreRectsThanARecordHoldsIsPassedOver) {
  constexpr int kTeeth = 65;
  const int over = int(gdi_detail::kMaxRecordedRegionRects / kTeeth) + 1;
  WmfWriter tooMany, outlines;
  tooMany.PolyPolygon(Comb(kTeeth, over));
  for (std::vector<Point16> part : Comb(kTeeth, over)) {
    part.push_back(part[0]);
    outlines.Polyline(part);
  }
  EXPECT_EQ(Converted(tooMany), Converted(outlines));

  // A few rows fewer leave room for the rest of the metafile.
  const int under = over - 200;
  WmfWriter fits;
  fits.PolyPolygon(Comb(kTeeth, under));
  const std::vector<RECT> rects = FilledRects(Converted(fits));
  ASSERT_EQ(rects.size(), size_t(kTeeth) * size_t(under));
  for (int y = 0; y < under; y += under / 7) {
    SCOPED_TRACE(y);
    for (int i = 0; i < kTeeth; ++i) {
      const RECT &r = rects[size_t(y) * kTeeth + size_t(i)];
      const int right = 2 * i + 1 + (i == kTeeth - 1 ? y : 0);
      EXPECT_EQ(r.left, -32000 + 2 * i);
      EXPECT_EQ(r.right, -32000 + right);
      EXPECT_EQ(r.top, -32000 + y);
      EXPECT_EQ(r.bottom, -32000 + y + 1);
    }
  }
}
}  // namespace metafile_wmf_convert_test
