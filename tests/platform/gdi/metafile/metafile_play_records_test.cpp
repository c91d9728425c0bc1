// Metafiles of each family of records, written by the test writer, played
// at the frame's size and at twice it, against pictures drawn by hand.
// At twice the size every coordinate doubles: thin pens stay one pixel,
// wider pens and bitmaps double, brush patterns stay aligned to the
// target's pixels.
#include <functional>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"

namespace metafile_play_records_test {
using namespace platform;
using gdi_test_kit::Canvas;
using metafile_play_kit::kBlueRef;
using metafile_play_kit::kGreenRef;
using metafile_play_kit::kRedRef;
using metafile_play_kit::PlayBytes;
using metafile_play_kit::Shows;
using MetafilePlayRecordsTest = gdi_test_kit::GdiTest;
namespace ew = emf_writer;

// A 2 x 2 image of 32 bits (pixels B, G, R, 0), bottom-up: red and green
// over blue and black.
ew::Dib Colours() {
  ew::Dib d{dib_bytes::InfoHeader(dib_bytes::Fields{2, 2, 1, 32}), {}};
  // The rows run from the bottom, so the first two pixels are blue and black of the lower row. A
  // row of two 32-bit pixels fills 8 bytes and needs no padding.
  for (uint32_t p : {0x000000FFu, 0x00000000u, 0x00FF0000u, 0x0000FF00u}) dib_bytes::Put32(d.bits, p);
  return d;
}

// The same with alpha: opaque red and blue in the left column, the right
// one wholly transparent.
ew::Dib WithAlpha() {
  ew::Dib d{dib_bytes::InfoHeader(dib_bytes::Fields{2, 2, 1, 32}), {}};
  // The top byte is the alpha: 0xFF0000FF is opaque blue, lower left, and 0xFFFF0000 opaque red
  // above it. The zero pixels would show black if alpha were ignored.
  for (uint32_t p : {0xFF0000FFu, 0u, 0xFFFF0000u, 0u}) dib_bytes::Put32(d.bits, p);
  return d;
}

// A one-bit 2 x 2 mask, bottom-up: white and black over black and white.
ew::Dib Mask() {
  ew::Dib d{dib_bytes::InfoHeader(dib_bytes::Fields{2, 2, 1, 1}), {}};
  dib_bytes::PutTable(d.info, {0x000000, 0xFFFFFF});
  // Each row is padded to four bytes and its leftmost pixel is the highest bit: 0x40 is 01, black
  // then white, for the bottom row, and 0x80 is 10 for the top one.
  d.bits = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
  return d;
}

// A one-bit 8 x 8 pattern, top-down: rows of four 1 bits then four 0 bits,
// and the other way round, in turn.
ew::Dib Stripes() {
  // The negative height marks the rows as top-down, so row 0 of the loop is the pattern's top.
  ew::Dib d{dib_bytes::InfoHeader(dib_bytes::Fields{8, -8, 1, 1}), {}};
  dib_bytes::PutTable(d.info, {0xFFFFFF, 0x000000});  // a mono brush reads its bits, not its table
  // The low byte is stored first, so the eight pixels land in the row's first byte and the three
  // zero bytes after it are padding.
  for (int y = 0; y < 8; ++y) dib_bytes::Put32(d.bits, y % 2 ? 0x0F : 0xF0);
  return d;
}

// One metafile and the pictures it must give. In a picture each character is a pixel: a dot is
// white, # black, and r, g and b are the colours.
struct Family {
  const char *name;
  int width, height;
  // Adds only the drawing records; the test makes the writer before the call and finishes it
  // after. Each family has its own writer, so object slots start afresh and slot 1 can be used
  // again.
  std::function<void(ew::EmfWriter &)> draw;
  const char *once;
  // Null where only the frame's own size is checked.
  const char *twice;
};

const Family kFamilies[] = {
    {"lines of 32 and 16 bits and from the current position", 10, 6,
     [](ew::EmfWriter &w) {
       // A line leaves out its last point: from 1 to 8 it paints x 1 to 7, and doubled, from 2 to
       // 16, it paints x 2 to 15.
       w.Poly(ew::kPolyline, {{1, 1}, {8, 1}});
       w.Poly(ew::kPolyline16, {{1, 3}, {1, 5}});
       w.Pair(ew::kMoveTo, 4, 3);
       // The current position (4, 3) is the first vertex, so two points give two segments. The
       // corner (8, 3), left out by the first, is painted as the start of the second.
       w.Poly(ew::kPolylineTo16, {{8, 3}, {8, 5}});
     },
     R"(
        ..........
        .#######..
        ..........
        .#..#####.
        .#......#.
        ..........
     )",
     R"(
        ....................
        ....................
        ..##############....
        ....................
        ....................
        ....................
        ..#.....#########...
        ..#.............#...
        ..#.............#...
        ..#.............#...
        ....................
        ....................
     )"},
    {"a rectangle and a polygon with a hole", 12, 6,
     [](ew::EmfWriter &w) {
       // Without a pen the shapes show their fill alone, which stops before the right and bottom
       // edges: x from 1 to 5 paints 1 to 4.
       w.CreateBrush(1, BS_SOLID, kBlueRef).SelectObject(1).SelectObject(ew::Stock(NULL_PEN));
       w.Box(ew::kRectangle, {1, 1, 5, 4});
       // Both rings run the same way round, so the hole depends on the default alternate fill
       // mode; a winding fill would paint it blue.
       w.PolyPoly(ew::kPolyPolygon16, {{{6, 1}, {10, 1}, {10, 5}, {6, 5}}, {{7, 2}, {9, 2}, {9, 4}, {7, 4}}});
     },
     R"(
        ............
        .bbbb.bbbb..
        .bbbb.b..b..
        .bbbb.b..b..
        ......bbbb..
        ............
     )",
     R"(
        ........................
        ........................
        ..bbbbbbbb..bbbbbbbb....
        ..bbbbbbbb..bbbbbbbb....
        ..bbbbbbbb..bb....bb....
        ..bbbbbbbb..bb....bb....
        ..bbbbbbbb..bb....bb....
        ..bbbbbbbb..bb....bb....
        ............bbbbbbbb....
        ............bbbbbbbb....
        ........................
        ........................
     )"},
    {"polygons of 32 bits, filled and outlined", 10, 5,
     [](ew::EmfWriter &w) {
       w.CreateBrush(1, BS_SOLID, kRedRef).SelectObject(1);
       // No pen is selected, so the default black one draws the outline. It includes the far
       // edges: 0 to 4 covers five pixels, with red in the inner three.
       w.Poly(ew::kPolygon, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
       w.PolyPoly(ew::kPolyPolygon, {{{6, 0}, {9, 0}, {9, 4}, {6, 4}}});
     },
     R"(
        #####.####
        #rrr#.#rr#
        #rrr#.#rr#
        #rrr#.#rr#
        #####.####
     )",
     nullptr},
    {"Beziers flattened into lines", 11, 9,
     [](ew::EmfWriter &w) {
       w.Poly(ew::kPolyBezier, {{1, 1}, {3, 1}, {6, 1}, {9, 1}});
       // The control points are evenly spaced on a diagonal, so the curve is a straight line. It
       // paints (1, 3) to (6, 8); its end (7, 9) is left out.
       w.Poly(ew::kPolyBezier16, {{1, 3}, {3, 5}, {5, 7}, {7, 9}});
       w.Pair(ew::kMoveTo, 9, 3);
       // Three points make a whole curve here, because the current position supplies the first.
       w.Poly(ew::kPolyBezierTo, {{9, 4}, {9, 6}, {9, 7}});
     },
     R"(
        ...........
        .########..
        ...........
        .#.......#.
        ..#......#.
        ...#.....#.
        ....#....#.
        .....#.....
        ......#....
     )",
     R"(
        ......................
        ......................
        ..################....
        ......................
        ......................
        ......................
        ..#...............#...
        ...#..............#...
        ....#.............#...
        .....#............#...
        ......#...........#...
        .......#..........#...
        ........#.........#...
        .........#........#...
        ..........#...........
        ...........#..........
        ............#.........
        .............#........
     )"},
    {"a pixel, lines to and the current position", 8, 5,
     [](ew::EmfWriter &w) {
       // A pixel has a place but no extent, so at twice the size it is still one pixel.
       w.SetPixel({0, 0}, kRedRef);
       w.Pair(ew::kMoveTo, 2, 1).Pair(ew::kLineTo, 6, 1).Pair(ew::kLineTo, 6, 4);
     },
     R"(
        r.......
        ..#####.
        ......#.
        ......#.
        ........
     )",
     R"(
        r...............
        ................
        ....#########...
        ............#...
        ............#...
        ............#...
        ............#...
        ............#...
        ................
        ................
     )"},
    {"pens: a wide one scales, thin ones stay thin", 9, 6,
     [](ew::EmfWriter &w) {
       // Width 2 about y = 2 covers rows 1 and 2; doubled, width 4 about y = 4 covers rows 2 to 5.
       // Flat caps keep the ends from growing past the line.
       w.ExtCreatePen(1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_SOLID, 2, kGreenRef).SelectObject(1);
       w.Poly(ew::kPolyline, {{1, 2}, {7, 2}});
       w.CreatePen(2, PS_SOLID, 1, kRedRef).SelectObject(2);
       w.Poly(ew::kPolyline, {{1, 3}, {7, 3}});
       w.CreatePen(3, PS_SOLID, 0, kBlueRef).SelectObject(3);
       w.Poly(ew::kPolyline, {{1, 5}, {7, 5}});
     },
     R"(
        .........
        .gggggg..
        .gggggg..
        .rrrrrr..
        .........
        .bbbbbb..
     )",
     R"(
        ..................
        ..................
        ..gggggggggggg....
        ..gggggggggggg....
        ..gggggggggggg....
        ..gggggggggggg....
        ..rrrrrrrrrrrr....
        ..................
        ..................
        ..................
        ..bbbbbbbbbbbb....
        ..................
     )"},
    {"pattern brushes of one bit and of an image", 8, 4,
     [](ew::EmfWriter &w) {
       // The one-bit brush takes its colours from the context: 1 bits the background's blue, 0
       // bits the text's red. Row 0 of the stripes, 0xF0, thus paints bbbbrrrr.
       w.Value(ew::kSetTextColor, kRedRef).Value(ew::kSetBkColor, kBlueRef).SelectObject(ew::Stock(NULL_PEN));
       w.CreatePatternBrush(ew::kCreateMonoBrush, 1, Stripes()).SelectObject(1);
       w.Box(ew::kRectangle, {0, 0, 8, 2});
       ew::Dib tile{dib_bytes::InfoHeader(dib_bytes::Fields{2, 2, 1, 32}), {}};
       for (uint32_t p : {0x000000FFu, 0x00FFFFFFu, 0x00FF0000u, 0x0000FF00u}) dib_bytes::Put32(tile.bits, p);
       w.CreatePatternBrush(ew::kCreateDibPatternBrush, 2, tile).SelectObject(2);
       // Both starting rows, 2 and the doubled 4, are multiples of the tile's height, so each
       // picture begins with the tile's top row, red and green.
       w.Box(ew::kRectangle, {0, 2, 8, 4});
     },
     R"(
        bbbbrrrr
        rrrrbbbb
        rgrgrgrg
        b.b.b.b.
     )",
     R"(
        bbbbrrrrbbbbrrrr
        rrrrbbbbrrrrbbbb
        bbbbrrrrbbbbrrrr
        rrrrbbbbrrrrbbbb
        rgrgrgrgrgrgrgrg
        b.b.b.b.b.b.b.b.
        rgrgrgrgrgrgrgrg
        b.b.b.b.b.b.b.b.
     )"},
    {"blits with and without a source, masks and alpha", 8, 4,
     [](ew::EmfWriter &w) {
       w.CreateBrush(1, BS_SOLID, kGreenRef).SelectObject(1);
       // PATCOPY reads only the brush, so the empty image stands for no source.
       w.BitBlt({0, 0, 2, 2}, PATCOPY, {0, 0}, ew::Dib{});
       w.StretchDiBits({2, 0, 2, 2}, {0, 0, 2, 2}, SRCCOPY, Colours());
       w.StretchDiBits({4, 0, 2, 2}, {1, 1, 1, 1}, SRCCOPY, Colours());  // from the bottom: the top right
       w.BitBlt({6, 0, 2, 2}, SRCCOPY, {0, 0}, Colours());
       // The record is given no destination size, yet the image scales with the frame: its 2 x 2
       // pixels cover 4 x 4 at twice.
       w.SetDiBitsToDevice({0, 2}, {0, 0, 2, 2}, 0, 2, Colours());
       // The top byte, 0xAA, is the operation where the mask is black and keeps the target; 0xCC
       // copies the source where it is white. Red and black arrive, and the other two pixels stay
       // white.
       w.MaskBlt({2, 2, 2, 2}, 0xAACC0020, {0, 0}, Colours(), {0, 0}, Mask());  // white: copy; black: keep
       // From the low byte up: source over, no flags, a constant alpha of 255, and the flag for
       // alpha in each pixel. The transparent right column leaves the target white.
       w.AlphaBlend({4, 2, 2, 2}, 0x01FF0000, {0, 0, 2, 2}, WithAlpha());
       // Here the source's rows count from the top, unlike StretchDiBits above: (0, 0) is the red
       // pixel, not the blue one.
       w.StretchBlt({6, 2, 2, 2}, SRCCOPY, {0, 0, 1, 1}, Colours());
     },
     R"(
        ggrgggrg
        ggb#ggb#
        rgr.r.rr
        b#.#b.rr
     )",
     R"(
        ggggrrggggggrrgg
        ggggrrggggggrrgg
        ggggbb##ggggbb##
        ggggbb##ggggbb##
        rrggrr..rr..rrrr
        rrggrr..rr..rrrr
        bb##..##bb..rrrr
        bb##..##bb..rrrr
     )"},
    {"regions filled, framed, painted and inverted", 10, 4,
     [](ew::EmfWriter &w) {
       w.CreateBrush(1, BS_SOLID, kRedRef).CreateBrush(2, BS_SOLID, kBlueRef).SelectObject(2);
       // The brush is named by its slot in the record, so this fills in red while the blue one
       // stays selected.
       w.RegionPaint(ew::kFillRgn, {{0, 0, 2, 2}, {1, 2, 3, 4}}, 1);
       // The frame lies inside the region and its thickness scales too: one pixel, then two.
       w.RegionPaint(ew::kFrameRgn, {{3, 0, 7, 4}}, ew::Stock(BLACK_BRUSH), 1, 1);
       w.RegionPaint(ew::kPaintRgn, {{4, 1, 6, 3}});
       w.RegionPaint(ew::kInvertRgn, {{8, 0, 10, 2}});
     },
     R"(
        rr.####.##
        rr.#bb#.##
        .rr#bb#...
        .rr####...
     )",
     R"(
        rrrr..########..####
        rrrr..########..####
        rrrr..##bbbb##..####
        rrrr..##bbbb##..####
        ..rrrr##bbbb##......
        ..rrrr##bbbb##......
        ..rrrr########......
        ..rrrr########......
     )"},
};

TEST_F(MetafilePlayRecordsTest, EachFamilyPlaysToItsPictureAtTheFramesSizeAndAtTwiceIt) {
  for (const Family &f : kFamilies) {
    SCOPED_TRACE(f.name);
    ew::EmfWriter w = ew::EmfWriter::ForPixels(f.width, f.height);
    f.draw(w);
    const std::vector<uint8_t> bytes = w.Finish();
    Canvas once(f.width, f.height);
    // A failed playback ends the whole test, since its picture would mean nothing, while a picture
    // that differs lets the later families still run.
    ASSERT_TRUE(PlayBytes(bytes, once.dc(), RECT{0, 0, f.width, f.height}));
    EXPECT_TRUE(Shows(f.name, once, f.once));
    if (!f.twice) continue;
    // A fresh canvas keeps the first playback's pixels out of the second picture; the same bytes
    // are played, so only the target rectangle differs.
    Canvas twice(2 * f.width, 2 * f.height);
    ASSERT_TRUE(PlayBytes(bytes, twice.dc(), RECT{0, 0, 2 * f.width, 2 * f.height}));
    EXPECT_TRUE(Shows(f.name, twice, f.twice));
  }
}
}  // namespace metafile_play_records_test
